#pragma once
// The in-memory form of an XDR string list: name/value lines in their order. Names are plain
// text; values may be secrets and may hold any byte, NUL and "=" included.
#include <string>
#include <string_view>
#include <vector>

#include "keystore/secure_bytes.h"

namespace Xdr {

struct TStringLine {
  std::string Name;
  SecureBytes Value;
};

class TStringList {
 public:
  void Add(std::string name, SecureBytes value) { lines_.push_back({std::move(name), std::move(value)}); }

  // The value of the first line with that name, or null when no line has it.
  const SecureBytes* Find(std::string_view name) const {
    for (const auto& line : lines_)
      if (line.Name == name) return &line.Value;
    return nullptr;
  }
  SecureBytes* Find(std::string_view name) {
    return const_cast<SecureBytes*>(static_cast<const TStringList&>(*this).Find(name));
  }

  size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  void Clear() { lines_.clear(); }
  const TStringLine& operator[](size_t i) const { return lines_[i]; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

 private:
  std::vector<TStringLine> lines_;
};

}  // namespace Xdr
