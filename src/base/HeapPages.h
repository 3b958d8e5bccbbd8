#pragma once

namespace korvane {

// Reading a large data sheet makes tens of thousands of small objects, and every 4 KiB page
// the heap grows by costs a page fault. This pads the heap's growth and asks the kernel for
// transparent huge pages over it, which cuts those faults by up to 512 times. The padding is
// address space only until it is used.
// Call once, early in main, before other threads start. Without a cooperating allocator or
// kernel it changes nothing.
void UseHugeHeapPages();

}  // namespace korvane
