// An index file of fuzzed bytes opened by the engine, stepped through both ways, searched, added to and
// deleted from. The engine must answer every operation with a status (the sanitizers catch the rest), no walk
// may outlast what the file can hold, and a file whose adds and deletes all failed must be left as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_files.h"
#include "ndx/geometry.h"
#include "ndx/index_engine.h"

namespace {

using namespace kornix;

// The operations ride at the end of the input, so that the front is the index file itself.
constexpr std::size_t MaxOperations = 12;
constexpr std::size_t OperationBytes = 4;

enum class Operation { Forwards, Backwards, Find, Add, Remove, Reopen };

// A key of the index's length from a byte: mostly a real word so that finds and deletes meet entries.
std::string keyFor(std::uint8_t seed, int length) {
  static constexpr const char* Words[] = {"", "A", "Alien", "BATMAN", "Casablanca", "Z", "\x82t\xC4", " lead"};
  std::string key = Words[seed % std::size(Words)];
  if (seed & 0x80) key += std::to_string(seed);
  key.resize(static_cast<std::size_t>(length > 0 ? length : 0), ' ');
  return key;
}

struct Run {
  ndx::IndexEngine& engine;
  int handle = 0;
  std::uint64_t walkLimit = 0;  // more entries than any walk of the file can meet
  int keyLength = 0;
  bool changed = false;

  void open() {
    ndx::IndexHeader header;
    if (engine.open("FUZZ", handle, &header) != ndx::status::Ok) return;
    keyLength = header.keyLength;
  }

  void walk(int first, int then) {
    std::string key;
    std::int32_t record = 0;
    std::uint64_t steps = 0;
    for (int mode = first; engine.step(handle, key, record, mode) == ndx::status::Ok; mode = then) {
      fuzz::require(++steps <= walkLimit);
    }
  }

  void perform(Operation operation, std::uint8_t seed, std::int32_t record) {
    std::string key = keyFor(seed, keyLength);
    switch (operation) {
      case Operation::Forwards: walk(ndx::stepmode::First, ndx::stepmode::Next); break;
      case Operation::Backwards: walk(ndx::stepmode::Last, ndx::stepmode::Previous); break;
      case Operation::Find:
        key.resize(seed % (key.size() + 1));
        engine.step(handle, key, record, ndx::stepmode::Find);
        break;
      case Operation::Add:
        if (seed & 0x40) key.push_back('!');  // a key of the wrong length is refused
        if (engine.add(handle, key, record) == ndx::status::Ok) {
          changed = true;
          ++walkLimit;
        }
        break;
      case Operation::Remove:
        if (engine.remove(handle, key, record) == ndx::status::Ok) changed = true;
        break;
      case Operation::Reopen:
        engine.close(handle);
        open();
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t operationCount = std::min(MaxOperations, size / 64);
  const std::size_t fileSize = size - operationCount * OperationBytes;
  const fuzz::Bytes file(data, data + fileSize);
  const auto path = fuzz::scratchDirectory() / "FUZZ.NDX";
  fuzz::writeFile(path, file);

  ndx::IndexEngine engine([&path](const std::string&, std::string& resolved) {
    resolved = path.string();
    return ndx::status::Ok;
  });
  // An entry takes at least 4 bytes of a page (dBASE II: two 2-byte numbers), the adds of this run on top.
  Run run{engine, 0, fileSize / 4 + 1};
  run.open();

  FuzzedDataProvider operations(data + fileSize, size - fileSize);
  for (std::size_t i = 0; i < operationCount; ++i) {
    const auto operation = static_cast<Operation>(operations.ConsumeIntegralInRange<int>(0, 5));
    const auto seed = operations.ConsumeIntegral<std::uint8_t>();
    const auto record = static_cast<std::int32_t>(operations.ConsumeIntegral<std::int16_t>());
    run.perform(operation, seed, record);
  }
  engine.close(run.handle);
  if (!run.changed) fuzz::require(fuzz::readFile(path) == file);
  return 0;
}
