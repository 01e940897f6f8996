/*
 * Turns the text of a description into a DeviceDescription, or into nothing plus a reason.
 * ParseDeviceDescription cuts the text at line feeds and hands the pieces in order to one Parser,
 * which remembers the current line number and the keys it has met. The first failure ends the
 * parse and drops the half-filled device. Once the lines are used up, Finish checks what no single
 * line can show. The rule for device names stands apart from the parser.
 */
#include <charconv>
#include <set>

#include "platform/u3/dapi_records.h"
#include "platform/u3/simulator_format.h"
#include "platform/wide_string.h"

namespace U3 {

namespace {

constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  // Text of blanks alone has no first character to keep, and substr would throw on npos, so it
  // leaves here as empty. With '\r' among the blanks, lines ending in CR LF parse too, although
  // the text is cut at '\n' only.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  int base = 10;
  // A bare "0x" is too short for the prefix: it stays decimal, stops at the 'x' and fails the end
  // check below. "0x1F" gives 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  // Looking for a sign after the prefix is gone refuses "0x-5" as well as "-5".
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Both halves are needed: the error covers no digits and overflow of Number, the end pointer
  // covers trailing characters, as in "12a".
  return error == std::errc() && end == text.data() + text.size();
}

// UTF-8 that converts to UTF-16 and back unchanged, so no byte was replaced on the way.
bool ParseText(std::string_view text, std::size_t capacity, std::u16string& value) {
  // A stray byte FF becomes U+FFFD, which converts back to three other bytes, so the comparison
  // fails; a U+FFFD really present in the text passes. Capacity counts UTF-16 units, so a
  // character above U+FFFF takes two. The field is overwritten even when the check fails.
  value = Platform::FromUtf8(text);
  return Platform::ToUtf8(value) == text && value.size() <= capacity && value.find(u'\0') == std::u16string::npos;
}

class Parser {
 public:
  explicit Parser(std::string* error) : error_(error) {}

  bool Line(int number, std::string_view line, DeviceDescription& device) {
    line_ = number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') return true;
    // Only the first '=' splits the line, so a value may contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return Fail("no '=' in the line");
    const std::string key(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key != "domain" && !seen_.insert(key).second) return Fail("\"" + key + "\" is given twice");
    // The limits come from the offsets of neighbouring record fields, so they follow the record
    // layout instead of being repeated here as numbers.
    if (key == "serial") return Text(value, WideFieldCapacity(kDeviceInfoSerial, kDeviceInfoString2), device.serial);
    if (key == "string2") return Text(value, WideFieldCapacity(kDeviceInfoString2, kDeviceInfoString3), device.string2);
    if (key == "string3") return Text(value, WideFieldCapacity(kDeviceInfoString3, kDeviceInfoString4), device.string3);
    if (key == "string4") return Text(value, WideFieldCapacity(kDeviceInfoString4, kDeviceInfoValue), device.string4);
    if (key == "value") return ParseNumber(value, device.value) || Fail("the value is not a 64-bit number");
    if (key == "capabilities") return Capabilities(value, device.capabilities);
    if (key == "domain") return Domain(value, device.domains);
    if (key == "private-area") {
      if (value != "available" && value != "unavailable") return Fail("private-area is available or unavailable");
      device.privateAreaAvailable = value == "available";
      return true;
    }
    if (key == "private-password") return Text(value, 256, device.privatePassword);
    return Fail("unknown key \"" + key + "\"");
  }

  // Returns false in all cases, so callers can return it directly or put it after ||. The error
  // pointer may be null.
  bool Fail(const std::string& reason) {
    if (error_) *error_ = "line " + std::to_string(line_) + ": " + reason;
    return false;
  }

  bool Finish(const DeviceDescription&) {
    line_ = 0;
    return seen_.count("serial") || Fail("no serial number");
  }

 private:
  bool Text(std::string_view value, std::size_t capacity, std::u16string& field) {
    return ParseText(value, capacity, field) ||
           Fail("the text is not valid UTF-8 or longer than " + std::to_string(capacity) + " units");
  }

  // Takes one number per round and sets its bit: "0 3 5" gives 1 + 8 + 32 = 41. An empty value is
  // accepted and sets no bits.
  bool Capabilities(std::string_view value, std::uint32_t& set) {
    while (!(value = Trim(value)).empty()) {
      const auto space = value.find_first_of(" \t");
      unsigned number = 0;
      // The range check must come before the shifts below, because shifting a 32-bit value by 32
      // or more is undefined.
      if (!ParseNumber(value.substr(0, space), number) || number > 31) return Fail("a capability is not 0 to 31");
      if (set & (1u << number)) return Fail("a capability is given twice");
      set |= 1u << number;
      value = space == std::string_view::npos ? std::string_view() : value.substr(space);
    }
    return true;
  }

  // Flags and size end at the next blank and the rest is the name, so names may contain blanks:
  // "0x200 4096 My Files" gives flags 512, size 4096 and "My Files". The domain joins the list
  // only after all three parts have parsed.
  bool Domain(std::string_view value, std::vector<DomainDescription>& domains) {
    if (domains.size() == kMaxDomains) return Fail("more than " + std::to_string(kMaxDomains) + " domains");
    DomainDescription domain;
    const auto first = value.find_first_of(" \t");
    if (first == std::string_view::npos || !ParseNumber(value.substr(0, first), domain.flags))
      return Fail("a domain needs 32-bit flags, a size and a name");
    value = Trim(value.substr(first));
    const auto second = value.find_first_of(" \t");
    if (second == std::string_view::npos || !ParseNumber(value.substr(0, second), domain.size))
      return Fail("a domain needs a 64-bit size and a name");
    value = Trim(value.substr(second));
    if (value.empty() || !ParseText(value, WideFieldCapacity(kDomainInfoName, kDomainInfoSizeField), domain.name))
      return Fail("a domain name is empty, not valid UTF-8 or too long");
    domains.push_back(std::move(domain));
    return true;
  }

  std::string* error_;
  int line_ = 0;
  std::set<std::string> seen_;
};

}  // namespace

std::optional<DeviceDescription> ParseDeviceDescription(std::string_view text, std::string* error) {
  Parser parser(error);
  if (text.size() > kMaxDescriptionBytes) {
    parser.Fail("the description is larger than 64 KiB");
    return std::nullopt;
  }
  DeviceDescription device;
  int number = 0;
  // Empty text skips the loop and fails in Finish. A final line feed leaves nothing behind it, so
  // it adds no extra line.
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (!parser.Line(++number, text.substr(0, end), device)) return std::nullopt;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  if (!parser.Finish(device)) return std::nullopt;
  return device;
}

bool IsValidDeviceName(std::string_view name) {
  // Without a leading '.' and without '/', a name stays a single visible entry of the device
  // folder when it is joined to a path.
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace U3
