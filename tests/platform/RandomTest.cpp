#include "platform/Random.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace tavix::platform;

namespace {

TEST(Random, DrawsAreFreshAndNeverZero) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t value = RandomU32();
    ASSERT_NE(value, 0u);
    seen.insert(value);
  }
  EXPECT_GE(seen.size(), 995u);  // a repeat among 1000 draws of 32 bits is rare
}

TEST(Random, FillRandomFillsEveryByte) {
  // Across a few draws every position of the buffer takes a non-zero value at least once.
  std::array<bool, 64> touched{};
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::array<uint8_t, 64> buffer{};
    ASSERT_TRUE(FillRandom(buffer.data(), buffer.size()));
    for (size_t i = 0; i < buffer.size(); ++i) touched[i] = touched[i] || buffer[i] != 0;
  }
  for (size_t i = 0; i < touched.size(); ++i) EXPECT_TRUE(touched[i]) << "byte " << i;

  std::vector<uint8_t> large(100000, 0);  // more than one getrandom call returns at once
  ASSERT_TRUE(FillRandom(large.data(), large.size()));
  size_t zeros = 0;
  for (size_t i = large.size() - 1000; i < large.size(); ++i) zeros += large[i] == 0 ? 1 : 0;
  EXPECT_LT(zeros, 30u);  // about 4 of 1000 random bytes are 0
  EXPECT_TRUE(FillRandom(nullptr, 0));
  EXPECT_FALSE(FillRandom(nullptr, 4));
}

// Stand-ins for the kernel call, driven by a script of answers.
struct Script {
  std::vector<ssize_t> answers;  // > 0: bytes written (0x5A each), < 0: fail with -answer as errno
  size_t next = 0;
};
Script g_script;

ssize_t Scripted(void* buffer, size_t length, unsigned int flags) {
  EXPECT_EQ(flags, 0u) << "the call blocks until the source is ready";
  if (g_script.next >= g_script.answers.size()) {
    errno = ENOSYS;
    return -1;
  }
  const ssize_t answer = g_script.answers[g_script.next++];
  if (answer < 0) {
    errno = static_cast<int>(-answer);
    return -1;
  }
  const size_t n = std::min(static_cast<size_t>(answer), length);
  std::fill_n(static_cast<uint8_t*>(buffer), n, uint8_t{0x5A});
  return static_cast<ssize_t>(n);
}

class RandomSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tavix-random-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> bytes(64, 0xC3);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), 64);
    close(fd);
    fallback_ = name;
  }
  void TearDown() override { std::remove(fallback_.c_str()); }
  std::string fallback_;
};

TEST_F(RandomSourceTest, RetriesInterruptedAndShortReadsAndFallsBackToTheFile) {
  struct Case {
    const char* what;
    std::vector<ssize_t> answers;
    const char* fallback;  // null: the test's file
    bool ok;
    size_t fromSource;  // bytes that must come from the call; the rest from the file
  };
  const Case cases[] = {
      {"whole at once", {16}, nullptr, true, 16},
      {"interrupted, then whole", {-EINTR, -EINTR, 16}, nullptr, true, 16},
      {"short reads", {5, 5, 5, 5}, nullptr, true, 16},
      {"no such call", {-ENOSYS}, nullptr, true, 0},
      {"fails part way", {6, -EIO}, nullptr, true, 6},
      {"ends part way", {6, 0}, nullptr, true, 6},
      {"no call and no file", {-ENOSYS}, "/nonexistent/random", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_script = Script{c.answers, 0};
    std::array<uint8_t, 16> buffer{};
    const bool ok = FillRandomFrom(&Scripted, c.fallback ? c.fallback : fallback_.c_str(), buffer.data(), buffer.size());
    ASSERT_EQ(ok, c.ok);
    if (!ok) continue;
    for (size_t i = 0; i < buffer.size(); ++i) {
      EXPECT_EQ(buffer[i], i < c.fromSource ? 0x5A : 0xC3) << "byte " << i;
    }
  }
}

TEST_F(RandomSourceTest, AShortFallbackFileIsAFailure) {
  g_script = Script{{-ENOSYS}, 0};
  std::vector<uint8_t> buffer(100);  // the file holds 64 bytes
  EXPECT_FALSE(FillRandomFrom(&Scripted, fallback_.c_str(), buffer.data(), buffer.size()));
  EXPECT_FALSE(FillRandomFrom(nullptr, "/nonexistent/random", buffer.data(), buffer.size()));
}

}  // namespace
