// Freed memory inside the heap goes back to the system: what free() keeps resident below
// a block still in use is released by ReturnFreedMemory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FreedMemory.h"

// A sanitizer's allocator takes the place of glibc's: freed blocks wait in its quarantine
// and its own arenas, so there is nothing of glibc's heap to give back.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVIX_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAVIX_SANITIZER_HEAP 1
#endif
#endif

namespace tavix::platform {
namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST(FreedMemoryTest, FreedBlocksBelowOneInUseLeaveTheProcess) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "glibc only";
#endif
#if defined(TAVIX_SANITIZER_HEAP)
  GTEST_SKIP() << "a sanitizer's allocator holds freed memory in its own quarantine: glibc's heap has none to give back";
#endif
  // 64 MB in blocks under the allocator's mmap threshold, so they come from the heap, and
  // one small block after them that stays: freeing the rest cannot shrink the heap's top.
  constexpr size_t kBlock = 64 * 1024;
  constexpr size_t kBlocks = 1024;
  std::vector<void*> blocks;
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(std::malloc(kBlock));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 1, kBlock);
  }
  void* fence = std::malloc(64);
  ASSERT_NE(fence, nullptr);
  for (void* block : blocks) std::free(block);
  const long before = ResidentKb();
  ReturnFreedMemory();
  const long after = ResidentKb();
  std::free(fence);
  ASSERT_GT(before, 0);
  EXPECT_LT(after, before - 32 * 1024) << "resident " << before << " kB before, " << after << " kB after";
}

}  // namespace
}  // namespace tavix::platform
