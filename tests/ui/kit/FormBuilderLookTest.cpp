// A column in a look of its own: its row pitch and heights, a field narrower than the
// column with a note after it, a check box row among the fields, a heading, a gap, a
// label gap of its own, and a style added to a field alone.
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

#include "ui/kit/TemplateRows.h"

namespace tavix::ui {
namespace {

using Spec = std::tuple<int, CtrlKind, std::string, int, int, int, int, uint32_t>;

std::vector<Spec> Specs(const DialogTemplate& t) {
  std::vector<Spec> specs;
  for (const ControlSpec& c : t.controls) specs.emplace_back(c.id, c.kind, c.caption, c.x, c.y, c.cx, c.cy, c.style);
  return specs;
}

TEST(FormBuilderLookTest, AColumnFollowsItsLookRowByRow) {
  using K = CtrlKind;
  FormBuilder f(300, 200, {2, 9, 12, 12, 120, 16});
  f.Column(10, 12, 100, 130, 6)
      .Fields({{"Enable", 1, K::CheckBox},
               {"Port", 2, K::Edit, CtrlStyle::Number, 20, "80", 60},
               {"Mode", 3, K::ComboDropList, 0, 0, "A|B"}})
      .Unit(30, "sec.", 40, 4)
      .Text(0, "Heading", 12)
      .Gap(4)
      .Field({"Name", 4, K::Edit, CtrlStyle::Hidden})
      .AddStyle(2, CtrlStyle::Disabled);
  EXPECT_EQ(f.Right(), 240);
  const std::vector<Spec> expected = {
      {1, K::CheckBox, "Enable", 10, 12, 230, 12, 0},
      {20, K::Static, "Port", 10, 30, 94, 9, 0},
      {2, K::Edit, "80", 110, 28, 60, 12, CtrlStyle::Number | CtrlStyle::Disabled},
      {0, K::Static, "Mode", 10, 46, 94, 9, 0},
      {3, K::ComboDropList, "A|B", 110, 44, 130, 120, 0},
      {30, K::Static, "sec.", 244, 46, 40, 9, 0},
      {0, K::Static, "Heading", 10, 62, 230, 9, 0},
      {0, K::Static, "Name", 10, 78, 94, 9, CtrlStyle::Hidden},
      {4, K::Edit, "", 110, 76, 130, 12, CtrlStyle::Hidden},
  };
  EXPECT_EQ(Specs(f.Take()), expected);
  EXPECT_EQ(f.Y(), 92);
}

}  // namespace
}  // namespace tavix::ui
