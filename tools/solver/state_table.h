// The table of states a search has seen: each state packed into the model's key bytes, found
// again by an open-addressing hash, with the state it was reached from and the move that
// reached it. Shared by the solver's searches and the level report's walk of the whole graph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace solver {

// The states seen so far, packed into one block of bytes, with an open-addressing table of
// their numbers and, per state, the state it was reached from and the move that reached it.
class StateTable {
 public:
  explicit StateTable(int keyBytes) : keyBytes_(static_cast<std::size_t>(keyBytes)) {
    slots_.assign(1 << 16, kEmpty);
  }

  std::size_t size() const { return parents_.size(); }
  const std::uint8_t* key(std::uint32_t number) const {
    return bytes_.data() + static_cast<std::size_t>(number) * keyBytes_;
  }
  std::uint32_t parent(std::uint32_t number) const { return parents_[number]; }
  std::uint8_t move(std::uint32_t number) const { return moves_[number]; }

  // Adds the state unless it is known; answers whether it was new.
  bool insert(const std::uint8_t* key, std::uint32_t parent, std::uint8_t move) {
    return find(key, parent, move).second;
  }
  // The number of the state, added with the given parent and move if it was not known, and
  // whether it was added.
  std::pair<std::uint32_t, bool> find(const std::uint8_t* key, std::uint32_t parent,
                                      std::uint8_t move) {
    if ((parents_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t slot = hash(key) & (slots_.size() - 1);
    while (slots_[slot] != kEmpty) {
      if (std::memcmp(this->key(slots_[slot]), key, keyBytes_) == 0) return {slots_[slot], false};
      slot = (slot + 1) & (slots_.size() - 1);
    }
    const auto number = static_cast<std::uint32_t>(parents_.size());
    slots_[slot] = number;
    bytes_.insert(bytes_.end(), key, key + keyBytes_);
    parents_.push_back(parent);
    moves_.push_back(move);
    return {number, true};
  }
  void reparent(std::uint32_t number, std::uint32_t parent, std::uint8_t move) {
    parents_[number] = parent;
    moves_[number] = move;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xffffffffu;

  std::uint64_t hash(const std::uint8_t* key) const {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a, then mixed
    for (std::size_t i = 0; i < keyBytes_; ++i) h = (h ^ key[i]) * 1099511628211ull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
  }

  void grow() {
    std::vector<std::uint32_t> old(slots_.size() * 2, kEmpty);
    old.swap(slots_);
    for (std::uint32_t number : old) {
      if (number == kEmpty) continue;
      std::size_t slot = hash(key(number)) & (slots_.size() - 1);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = number;
    }
  }

  std::size_t keyBytes_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> parents_;
  std::vector<std::uint8_t> moves_;  // figure * 4 + step
  std::vector<std::uint32_t> slots_;
};

}  // namespace solver
