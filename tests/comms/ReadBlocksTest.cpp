/*
 * Checks how PlanReadBlocks packs requested registers into contiguous reads no longer than a
 * limit. Items give a first register and a register count, and the planned blocks name their
 * members by index into the input, so a value can be traced back whatever order it was queued in.
 * The first test compares whole plans as short text; the other two work at the default limit.
 */
#include "ReadBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// A block written as "first+count:members" with the members' item indexes, e.g. "40001+3:0,2,1".
std::string Describe(const std::vector<RegisterBlock>& blocks) {
  std::string text;
  for (const RegisterBlock& b : blocks) {
    if (!text.empty()) text += " ";
    text += std::to_string(b.firstReg) + "+" + std::to_string(b.count) + ":";
    for (size_t i = 0; i < b.members.size(); ++i) text += (i ? "," : "") + std::to_string(b.members[i]);
  }
  return text;
}

TEST(ReadBlocks, GroupsOnlyRegistersThatFollowEachOther) {
  struct Case {
    const char* what;
    std::vector<ReadBlockItem> items;
    int maxRegisters;
    const char* blocks;
  };
  // Members are input indexes in register order: 40003, 40001, 40002 become one block from 40001
  // with members 1,2,0. Overlaps do not add to the count: 40001 with two registers, then 40002 and
  // 40003, is 3 registers, not 4. Splitting happens between items, so a value longer than the
  // limit still gets one block of its own.
  const Case cases[] = {
      {"nothing", {}, 125, ""},
      {"one parameter", {{40010, 1}}, 125, "40010+1:0"},
      {"neighbours in any queue order", {{40003, 1}, {40001, 1}, {40002, 1}}, 125, "40001+3:1,2,0"},
      {"a register of no parameter between ends the block",
       {{40001, 1}, {40002, 1}, {40004, 1}},
       125,
       "40001+2:0,1 40004+1:2"},
      {"two-register values join like any other", {{40001, 2}, {40003, 1}, {40004, 2}}, 125, "40001+5:0,1,2"},
      {"a gap after a two-register value", {{40001, 2}, {40004, 1}}, 125, "40001+2:0 40004+1:1"},
      {"full blocks of the limit", {{40001, 1}, {40002, 1}, {40003, 1}, {40004, 1}}, 2, "40001+2:0,1 40003+2:2,3"},
      // 40001..40003 fill three of four registers; the value at 40004 needs two more.
      {"a two-register value never straddles a block edge",
       {{40001, 1}, {40002, 1}, {40003, 1}, {40004, 2}, {40006, 1}},
       4,
       "40001+3:0,1,2 40004+3:3,4"},
      {"the same register asked twice shares the block", {{40005, 1}, {40005, 1}, {40006, 1}}, 125, "40005+2:0,1,2"},
      {"overlapping values read their registers once", {{40001, 2}, {40002, 1}, {40003, 1}}, 125, "40001+3:0,1,2"},
      {"a value longer than the limit goes alone",
       {{40001, 1}, {40002, 2}, {40004, 1}},
       1,
       "40001+1:0 40002+2:1 40004+1:2"},
      {"an item without registers goes alone", {{40001, 1}, {40002, 0}, {40002, 1}}, 125, "40001+2:0,2 40002+0:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(PlanReadBlocks(c.items, c.maxRegisters)), c.blocks) << c.what;
}

TEST(ReadBlocks, LongRunsSplitAtTheModbusLimit) {
  // 300 one-register parameters in a row, then a gap, then 3 more.
  std::vector<ReadBlockItem> items;
  // Registers 41000 to 41299 split as 125 + 125 + 50, which puts the block starts at 41000, 41125
  // and 41250. The hole after 41299 forces the fourth block.
  for (int i = 0; i < 300; ++i) items.push_back({41000 + i, 1});
  for (int i = 0; i < 3; ++i) items.push_back({41400 + i, 1});
  const std::vector<RegisterBlock> blocks = PlanReadBlocks(items);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].firstReg, 41000);
  EXPECT_EQ(blocks[0].count, kMaxBlockRegisters);
  EXPECT_EQ(blocks[1].firstReg, 41125);
  EXPECT_EQ(blocks[1].count, kMaxBlockRegisters);
  EXPECT_EQ(blocks[2].firstReg, 41250);
  EXPECT_EQ(blocks[2].count, 50);
  EXPECT_EQ(blocks[3].firstReg, 41400);
  EXPECT_EQ(blocks[3].count, 3);
  // Every parameter is read exactly once, from the block that holds all its registers.
  std::vector<int> seen(items.size(), 0);
  for (const RegisterBlock& b : blocks) {
    for (size_t m : b.members) {
      ++seen[m];
      // Both sides of the second check are one past the last register, so the pair of checks means
      // the block contains the whole item.
      EXPECT_GE(items[m].reg, b.firstReg);
      EXPECT_LE(items[m].reg + items[m].count, b.firstReg + b.count);
    }
  }
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << i;
}

TEST(ReadBlocks, TwoRegisterValuesAtTheLimitStartTheNextBlock) {
  // 124 one-register parameters, then a two-register value: 126 registers in a row.
  std::vector<ReadBlockItem> items;
  // Registers 40001 to 40124 leave room for one more under the limit of 125. The value at 40125
  // needs two, so it moves whole into the second block.
  for (int i = 0; i < 124; ++i) items.push_back({40001 + i, 1});
  items.push_back({40125, 2});
  const std::vector<RegisterBlock> blocks = PlanReadBlocks(items);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].count, 124);
  EXPECT_EQ(blocks[1].firstReg, 40125);
  EXPECT_EQ(blocks[1].count, 2);
}

}  // namespace
}  // namespace korvane
