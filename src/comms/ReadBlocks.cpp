#include "ReadBlocks.h"

#include <algorithm>
#include <numeric>

namespace korvane {

std::vector<RegisterBlock> PlanReadBlocks(const std::vector<ReadBlockItem>& items, int maxRegisters) {
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // By first register; of items starting together the longest first, so that the block is
  // as long as it will get before the others are tried against it.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (items[a].reg != items[b].reg) return items[a].reg < items[b].reg;
    return items[a].count > items[b].count;
  });

  std::vector<RegisterBlock> blocks;
  bool open = false;  // whether the last block may still grow
  long long end = 0;  // last register of the last block
  for (size_t index : order) {
    const ReadBlockItem& item = items[index];
    const bool usable = item.count >= 1 && item.count <= maxRegisters;
    const long long itemEnd = static_cast<long long>(item.reg) + item.count - 1;
    if (usable && open && item.reg <= end + 1) {
      const long long newEnd = std::max(end, itemEnd);
      if (newEnd - blocks.back().firstReg + 1 <= maxRegisters) {
        end = newEnd;
        blocks.back().count = static_cast<int>(end - blocks.back().firstReg + 1);
        blocks.back().members.push_back(index);
        continue;
      }
    }
    blocks.push_back(RegisterBlock{item.reg, item.count, {index}});
    open = usable;
    end = itemEnd;
  }
  return blocks;
}

}  // namespace korvane
