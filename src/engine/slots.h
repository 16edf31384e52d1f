// Lists whose freed places are reused: the engine's objects and the collision layer's
// colliders and bucket listings keep their indices stable and fill the gaps removals leave.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// The index of a place in `items` for a new entry: the place freed last, or a new one at the
// end. The caller fills it in; a reused place still holds what it held before.
template <class Items>
std::uint32_t takeSlot(Items& items, std::vector<std::uint32_t>& freeSlots) {
  if (!freeSlots.empty()) {
    const std::uint32_t index = freeSlots.back();
    freeSlots.pop_back();
    return index;
  }
  items.emplace_back();
  return static_cast<std::uint32_t>(items.size() - 1);
}

}  // namespace platform
