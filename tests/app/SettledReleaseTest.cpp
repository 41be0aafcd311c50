// The release of freed memory after streams closed and opened: once enough changes came,
// a quiet time after the last of them, never in the middle of a burst.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SettledRelease.h"

namespace tavix {
namespace {

struct Step {
  char what;       // 'n': changes noted, 'd': asked whether due
  int64_t atMs;
  uint64_t count;  // 'n': the changes; 'd': 1 when a release is expected
};

TEST(SettledReleaseTest, ReleasesOnceAQuietTimeAfterEnoughChanges) {
  // Quiet time 30 s, at least 32 changes.
  const struct {
    std::string name;
    std::vector<Step> steps;
  } cases[] = {
      {"nothing noted", {{'d', 0, 0}, {'d', 100000, 0}}},
      {"before, at and after the quiet time",
       {{'n', 1000, 121}, {'d', 1000, 0}, {'d', 30999, 0}, {'d', 31000, 1}, {'d', 31001, 0}}},
      {"late asking still releases once", {{'n', 0, 32}, {'d', 500000, 1}, {'d', 600000, 0}}},
      {"each change puts it off",
       {{'n', 0, 40}, {'n', 20000, 1}, {'d', 30000, 0}, {'n', 45000, 1}, {'d', 74999, 0}, {'d', 75000, 1}}},
      {"no change noted for a count of none", {{'n', 0, 40}, {'n', 20000, 0}, {'d', 30000, 1}}},
      {"too few wait and add up with later ones",
       {{'n', 0, 2}, {'d', 40000, 0}, {'n', 50000, 29}, {'d', 90000, 0}, {'n', 100000, 1}, {'d', 129999, 0},
        {'d', 130000, 1}}},
      {"changes after a release bring another",
       {{'n', 0, 64}, {'d', 30000, 1}, {'n', 40000, 32}, {'d', 69999, 0}, {'d', 70000, 1}}},
  };
  for (const auto& c : cases) {
    SettledRelease release(30000, 32);
    for (const Step& step : c.steps) {
      if (step.what == 'n') {
        release.Note(step.atMs, step.count);
      } else {
        EXPECT_EQ(release.Due(step.atMs), step.count == 1) << c.name << " at " << step.atMs;
      }
    }
  }
}

}  // namespace
}  // namespace tavix
