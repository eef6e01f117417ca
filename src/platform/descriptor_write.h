#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kornix::platform {

// Writes all of `bytes` to the open descriptor, again after a partial write or an interruption. Answers 0, or
// the errno of the write that failed (ENOSPC for a write that took nothing); `written` tells how many bytes went
// before it.
int writeAll(int descriptor, std::string_view bytes, std::size_t& written);
int writeAll(int descriptor, std::string_view bytes);

// The same at `offset` of the file, leaving the descriptor's own offset where it is.
int pwriteAll(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset, std::size_t& written);
int pwriteAll(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset);

// pwriteAll that raises the failure as a PlatformError naming `file`.
void pwriteAllOrRaise(int descriptor, std::span<const std::uint8_t> bytes, std::uint64_t offset,
                      const std::string& file);

}  // namespace kornix::platform
