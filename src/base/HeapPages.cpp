#include "HeapPages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace korvane {

void UseHugeHeapPages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr size_t kPad = size_t{64} << 20;
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  // From now on the heap grows by the pad at a time, and keeps it when memory is freed at its top
  // (so the advised range is not given back and later taken again without the advice).
  if (mallopt(M_TOP_PAD, static_cast<int>(kPad)) != 1) return;
  char* const start = static_cast<char*>(sbrk(0));
  if (start == reinterpret_cast<char*>(-1)) return;
  // Make the heap grow once now: pieces this small come from the heap, not from a mapping of
  // their own. An allocator that does not use the program break never moves it.
  void* pieces[64];
  int n = 0;
  while (n < 64 && static_cast<char*>(sbrk(0)) == start) {
    pieces[n] = std::malloc(32 << 10);
    if (!pieces[n]) break;
    ++n;
  }
  char* const end = static_cast<char*>(sbrk(0));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(end) & ~(kHugePage - 1);
  if (end != start && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  for (int i = 0; i < n; ++i) std::free(pieces[i]);
#endif
}

}  // namespace korvane
