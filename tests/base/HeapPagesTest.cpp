#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeapPages.h"

namespace korvane {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizers bring their own heap
#else
constexpr bool kOwnAllocator = false;
#endif

// The VmFlags line of the mapping holding `address`, empty when none holds it.
std::string FlagsOfMappingAt(const void* address) {
  const auto a = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = a >= from && a < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

TEST(HeapPages, ObjectsMadeAfterwardsLieInMemoryAdvisedForHugePages) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "needs the C library's heap";
#endif
  if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has no program break";
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "kernel without huge pages";
  UseHugeHeapPages();
  // A data sheet's worth of small objects, the last of them well past where the heap ended.
  std::vector<void*> objects;
  for (int i = 0; i < 20000; ++i) objects.push_back(std::malloc(200));
  const std::string flags = FlagsOfMappingAt(objects.back());
  for (void* p : objects) std::free(p);
  ASSERT_FALSE(flags.empty()) << "no mapping holds the heap object";
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

}  // namespace
}  // namespace korvane
