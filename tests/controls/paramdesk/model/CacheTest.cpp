#include <gtest/gtest.h>

#include "controls/paramdesk/model/CParamCache.h"

namespace tavix::paramdesk {
namespace {

TEST(CacheTest, StartsWithoutSummaryOrPerChannelMode) {
  CParamCache cache;
  EXPECT_EQ(cache.GetDeviceSummary(), nullptr);
  EXPECT_FALSE(cache.PerChannelMode());
}

}  // namespace
}  // namespace tavix::paramdesk
