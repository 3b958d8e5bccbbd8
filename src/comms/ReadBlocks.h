#pragma once
#include <cstddef>
#include <vector>

namespace korvane {

// Most holding registers one function-3 request may ask for.
inline constexpr int kMaxBlockRegisters = 125;

// One parameter's registers: the first (4xxxx numbering) and how many.
struct ReadBlockItem {
  int reg = 0;
  int count = 0;
};

// Registers read with one request, and the items (indexes into the planned list) whose values
// it carries, lowest register first.
struct RegisterBlock {
  int firstReg = 0;
  int count = 0;
  std::vector<size_t> members;
};

// Groups the items into blocks: items whose registers follow each other without a gap (or
// overlap) share a block of at most `maxRegisters` registers. A block holds only registers of
// its items, so no register outside them is ever asked for, and an item's registers never
// straddle two blocks. Every item is in exactly one block; an item with no registers or more
// than `maxRegisters` gets a block of its own. Blocks come in register order.
std::vector<RegisterBlock> PlanReadBlocks(const std::vector<ReadBlockItem>& items,
                                          int maxRegisters = kMaxBlockRegisters);

}  // namespace korvane
