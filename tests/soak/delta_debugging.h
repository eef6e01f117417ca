#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace kornix::testing {

// The outcome of shrinking a failing input.
template <typename Item>
struct Shrunk {
  std::vector<Item> items;  // still failing, and 1-minimal unless the attempts ran out
  std::size_t attempts = 0;
  bool attemptsRanOut = false;
};

// Delta debugging (Zeller's ddmin): shrinks `items`, for which `fails` holds, to a shorter list for which it
// still holds, trying its parts and the complements of its parts at a finer and finer split, until no single
// item can be left out (or `mostAttempts` calls of `fails` are spent).
template <typename Item>
Shrunk<Item> shrinkFailing(std::vector<Item> items, const std::function<bool(const std::vector<Item>&)>& fails,
                           std::size_t mostAttempts) {
  Shrunk<Item> shrunk;
  const auto tryOut = [&](const std::vector<Item>& candidate) {
    if (shrunk.attempts == mostAttempts) {
      shrunk.attemptsRanOut = true;
      return false;
    }
    ++shrunk.attempts;
    return fails(candidate);
  };
  std::size_t parts = 2;
  while (items.size() >= 2 && !shrunk.attemptsRanOut) {
    parts = std::min(parts, items.size());
    const std::size_t size = items.size();
    const auto bound = [&](std::size_t part) { return size * part / parts; };
    bool reduced = false;
    for (std::size_t part = 0; part < parts && !reduced; ++part) {
      std::vector<Item> subset(items.begin() + static_cast<std::ptrdiff_t>(bound(part)),
                               items.begin() + static_cast<std::ptrdiff_t>(bound(part + 1)));
      if (parts > 2 && tryOut(subset)) {  // with two parts a subset is the other's complement
        items = std::move(subset);
        parts = 2;
        reduced = true;
      }
    }
    for (std::size_t part = 0; part < parts && !reduced; ++part) {
      std::vector<Item> complement(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(bound(part)));
      complement.insert(complement.end(), items.begin() + static_cast<std::ptrdiff_t>(bound(part + 1)), items.end());
      if (tryOut(complement)) {
        items = std::move(complement);
        parts = std::max<std::size_t>(parts - 1, 2);
        reduced = true;
      }
    }
    if (!reduced) {
      if (parts == size) break;
      parts = std::min(size, parts * 2);
    }
  }
  shrunk.items = std::move(items);
  return shrunk;
}

}  // namespace kornix::testing
