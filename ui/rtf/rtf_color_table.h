#pragma once
// The document's colours, {\colortbl;\red255\green0\blue0;...}: entry 0 and entries without
// components are "automatic".
#include <QColor>
#include <optional>
#include <vector>

namespace Rtf {

class ColorTable {
 public:
  void SetRed(int value) { SetComponent(red_, value); }
  void SetGreen(int value) { SetComponent(green_, value); }
  void SetBlue(int value) { SetComponent(blue_, value); }
  // A ';' in the table: the components given so far make the next entry.
  void EndEntry();

  // Nothing for "automatic" and for indexes the table does not have.
  std::optional<QColor> At(int index) const;

 private:
  void SetComponent(int& component, int value);

  std::vector<std::optional<QColor>> entries_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool hasComponents_ = false;
};

}  // namespace Rtf
