// Fuzzed bytes read as a terminal's input: each byte is a time step (its low three bits, in milliseconds) and the
// byte sent. The decoder gives no more inputs than it was given bytes, every key it gives is a typed character or
// an extended key, and once the escape delay has passed it holds nothing.
#include <chrono>

#include "terminal/key_decoder.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kornix::terminal;
  using namespace std::chrono_literals;
  KeyDecoder decoder({{"\x1b[25~", KeyStroke::extended(scan::functionKey(3))}});
  auto now = KeyDecoder::Clock::time_point{};
  std::size_t inputs = 0;
  const auto takeAll = [&] {
    while (decoder.hasInput()) {
      const DecodedInput input = decoder.take();
      ++inputs;
      if (input.kind == DecodedInput::Kind::Refused) continue;
      kornix::fuzz::require((input.key.code != 0) != (input.key.scan != 0));
    }
  };
  for (std::size_t i = 0; i < size; ++i) {
    now += std::chrono::milliseconds(data[i] & 0x07);
    decoder.feed(data[i], now);
    if (data[i] == 0xFF) decoder.wait(now + 1ms);
    takeAll();
  }
  decoder.wait(now + KeyDecoder::DefaultEscapeDelay);
  takeAll();
  kornix::fuzz::require(!decoder.deadline());
  kornix::fuzz::require(inputs <= size);
  return 0;
}
