#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kornix::text {

// Microsoft Binary Format, the floating-point encoding of the record files: a single-precision number in
// 4 bytes and a double-precision number in 8 bytes, mantissa first (little-endian), the sign in the top bit of
// the byte before the exponent, the exponent (bias 128, 0 meaning zero) in the last byte.
std::array<std::uint8_t, 4> toMbfSingle(float value);
float fromMbfSingle(std::span<const std::uint8_t, 4> bytes);
std::array<std::uint8_t, 8> toMbfDouble(double value);
double fromMbfDouble(std::span<const std::uint8_t, 8> bytes);

}  // namespace kornix::text
