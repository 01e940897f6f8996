#pragma once
// One fuzz target over a stored format other than the container: the input is read as that
// format's bytes, and reading it must end in a result or in the format's own error; anything
// else (a crash, a hang, an unbounded allocation, another exception, a sanitizer report) is a
// fault. Each target's source defines this function; the libFuzzer program and the
// regression test are the same for every target.
#include <cstdint>
#include <span>

namespace Kelvane::Testing {

void RunFormatFuzzInput(std::span<const uint8_t> input);

}  // namespace Kelvane::Testing

namespace Kelvane::Testing {

// Stops the run with the message when a property of the result does not hold: the input is
// kept as a finding like a crash.
void RequireFuzz(bool holds, const char* what);

}  // namespace Kelvane::Testing
