#pragma once
// The JSON lines the benchmarks print, one a figure, each beside the limit measured in the same
// run. Other tools read these lines: the keys and their order stay as they are.
#include <string>
#include <string_view>

namespace Bench {

// One JSON object on one line of the standard output, its fields in the order they are added.
class TJsonLine {
 public:
  TJsonLine& Text(std::string_view key, std::string_view value);
  TJsonLine& Number(std::string_view key, double value, int decimals = 1);
  // Flushed at once, so that a run cut short keeps the figures it reached.
  void Print() const;

 private:
  TJsonLine& Key(std::string_view key);

  std::string fields_;
};

struct TFigure {
  std::string_view bench;
  std::string_view name;
  double value;
  std::string_view unit;  // left out of the line where empty
  std::string_view limitName;
  double limit;
};

enum class TAim { AtLeast, AtMost };

// bench, figure, value, unit, limit_name, limit and ratio (0 without a limit); a bench adds
// what it reports beyond these before printing.
TJsonLine FigureLine(const TFigure& figure);

// The figure line ending in whether the value should reach its limit or stay below it.
void PrintFigure(const TFigure& figure, TAim aim);

}  // namespace Bench
