#include "text/mbf.h"

#include <bit>
#include <cmath>

namespace kornix::text {

namespace {

// Both MBF layouts: value = 1.mantissa x 2^(exponent - 129), exponent 1 to 255, 0 meaning zero.
constexpr int MbfBias = 129;
constexpr int MbfMaxExponent = 255;

// The bits of an MBF number of `Bytes` bytes: the mantissa without its hidden bit, the sign, the exponent.
template <std::size_t Bytes>
struct MbfLayout {
  static constexpr int MantissaBits = static_cast<int>(Bytes) * 8 - 9;
  static constexpr std::uint64_t MantissaMask = (std::uint64_t{1} << MantissaBits) - 1;

  static std::array<std::uint8_t, Bytes> pack(bool negative, int exponent, std::uint64_t mantissa) {
    std::array<std::uint8_t, Bytes> bytes{};
    for (std::size_t i = 0; i + 1 < Bytes; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    if (negative) bytes[Bytes - 2] |= 0x80;
    bytes[Bytes - 1] = static_cast<std::uint8_t>(exponent);
    return bytes;
  }

  static std::array<std::uint8_t, Bytes> largest(bool negative) {
    return pack(negative, MbfMaxExponent, MantissaMask);
  }

  static double unpack(std::span<const std::uint8_t, Bytes> bytes) {
    const int exponent = bytes[Bytes - 1];
    if (exponent == 0) return 0.0;
    std::uint64_t mantissa = 0;
    for (std::size_t i = 0; i + 1 < Bytes; ++i) mantissa |= std::uint64_t{bytes[i]} << (8 * i);
    mantissa &= MantissaMask;
    const bool negative = (bytes[Bytes - 2] & 0x80) != 0;
    // Converting the 56-bit significand to double rounds it to nearest; the scaling is exact.
    const double magnitude =
        std::ldexp(static_cast<double>(mantissa | (MantissaMask + 1)), exponent - MbfBias - MantissaBits);
    return negative ? -magnitude : magnitude;
  }
};

// Re-encodes an IEEE number given as sign, biased exponent and mantissa. The MBF mantissa is at least as
// wide as the IEEE one, so no digits are lost: too small becomes zero, too large the largest MBF value.
template <std::size_t Bytes>
std::array<std::uint8_t, Bytes> fromIeee(bool negative, int ieeeExponent, int ieeeBias, int ieeeMaxExponent,
                                         std::uint64_t ieeeMantissa, int ieeeMantissaBits) {
  using Layout = MbfLayout<Bytes>;
  if (ieeeExponent == ieeeMaxExponent) {
    if (ieeeMantissa != 0) return {};  // NaN
    return Layout::largest(negative);  // infinity
  }
  if (ieeeExponent == 0) return {};  // zero and denormals
  const int exponent = ieeeExponent - ieeeBias + MbfBias;
  if (exponent < 1) return {};
  if (exponent > MbfMaxExponent) return Layout::largest(negative);
  return Layout::pack(negative, exponent, ieeeMantissa << (Layout::MantissaBits - ieeeMantissaBits));
}

}  // namespace

std::array<std::uint8_t, 4> toMbfSingle(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return fromIeee<4>((bits >> 31) != 0, static_cast<int>((bits >> 23) & 0xFF), 127, 0xFF, bits & 0x7FFFFF, 23);
}

float fromMbfSingle(std::span<const std::uint8_t, 4> bytes) {
  return static_cast<float>(MbfLayout<4>::unpack(bytes));
}

std::array<std::uint8_t, 8> toMbfDouble(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return fromIeee<8>((bits >> 63) != 0, static_cast<int>((bits >> 52) & 0x7FF), 1023, 0x7FF,
                     bits & 0xFFFFFFFFFFFFFull, 52);
}

double fromMbfDouble(std::span<const std::uint8_t, 8> bytes) { return MbfLayout<8>::unpack(bytes); }

}  // namespace kornix::text
