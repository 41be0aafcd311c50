// G.711 coding: the standard's code points, and every 16-bit sample coded and decoded
// within its segment's step.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sdk/devproto/G711.h"

namespace tavix::devproto {
namespace g711_test {
namespace {

TEST(G711Test, CodePointsOfTheStandard) {
  EXPECT_EQ(LinearToMuLaw(0), kMuLawSilence);
  EXPECT_EQ(LinearToALaw(0), kALawSilence);
  struct Point {
    uint8_t code;
    int16_t mu;
    int16_t a;
  };
  const Point points[] = {{0x00, -32124, -5504}, {0x80, 32124, 5504}, {0xFF, 0, 848},
                          {0x7F, 0, -848},       {0xD5, 716, 8},       {0x55, -716, -8},
                          {0xAA, 5372, 32256},   {0x2A, -5372, -32256}};
  for (const Point& p : points) {
    EXPECT_EQ(MuLawToLinear(p.code), p.mu) << std::hex << int(p.code);
    EXPECT_EQ(ALawToLinear(p.code), p.a) << std::hex << int(p.code);
  }
}

TEST(G711Test, EverySampleComesBackWithinItsStepAndInOrder) {
  int previousMu = -32768;
  int previousA = -32768;
  for (int x = -32768; x <= 32767; ++x) {
    const auto s = static_cast<int16_t>(x);
    const int mu = MuLawToLinear(LinearToMuLaw(s));
    const int a = ALawToLinear(LinearToALaw(s));
    // A segment's step is 1/16 of its magnitude or less; the largest codes end below full scale.
    const int bound = std::abs(x) / 16 + 8 + (std::abs(x) > 32124 ? 644 : 0);
    ASSERT_LE(std::abs(mu - x), bound) << "µ-law " << x;
    ASSERT_LE(std::abs(a - x), bound) << "A-law " << x;
    ASSERT_GE(mu, previousMu) << x;
    ASSERT_GE(a, previousA) << x;
    previousMu = mu;
    previousA = a;
  }
}

}  // namespace
}  // namespace g711_test
}  // namespace tavix::devproto
