/*
 * Gathers JSON fields as text in one string, without the braces, which are added only at printing.
 * The common figure fields are put together first and returned as an open line, so a caller can
 * chain further fields before printing it. Neither keys nor values are escaped, so they must hold
 * no quotes or backslashes.
 */
#include "bench/support/bench_figures.h"

#include <cstdio>

namespace Bench {

TJsonLine& TJsonLine::Key(std::string_view key) {
  fields_ += fields_.empty() ? "\"" : ",\"";
  fields_ += key;
  fields_ += "\":";
  return *this;
}

TJsonLine& TJsonLine::Text(std::string_view key, std::string_view value) {
  Key(key);
  fields_ += '"';
  fields_ += value;
  fields_ += '"';
  return *this;
}

TJsonLine& TJsonLine::Number(std::string_view key, double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  Key(key);
  fields_ += text;
  return *this;
}

void TJsonLine::Print() const {
  std::printf("{%s}\n", fields_.c_str());
  std::fflush(stdout);
}

TJsonLine FigureLine(const TFigure& figure) {
  TJsonLine line;
  line.Text("bench", figure.bench).Text("figure", figure.name).Number("value", figure.value);
  if (!figure.unit.empty()) line.Text("unit", figure.unit);
  // A value of 50 against a limit of 200 gives the ratio 0.250.
  line.Text("limit_name", figure.limitName)
      .Number("limit", figure.limit)
      .Number("ratio", figure.limit > 0 ? figure.value / figure.limit : 0.0, 3);
  return line;
}

void PrintFigure(const TFigure& figure, TAim aim) {
  FigureLine(figure).Text("aim", aim == TAim::AtLeast ? "at least" : "at most").Print();
}

}  // namespace Bench
