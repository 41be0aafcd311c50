// The icon choice, its texts and the image swaps of item states.
#include <gtest/gtest.h>

#include "controls/atlaseditor/model/EditorTexts.h"
#include "controls/atlaseditor/model/NodeIcons.h"

namespace tavix::atlaseditor {
namespace {

// Code 1 icons fit 1 + 2 * direction, plus 1 in states 1 and 2: direction 3 in state 1 gives 8,
// direction 7 in state 2 gives 16. A direction or state out of range gives 0, while code 2 gives
// 25 even with 9 for both.
TEST(NodeIconsTest, IconChoice) {
  struct Case {
    int code, direction, state, icon;
  } cases[] = {
      {1, 0, 0, 1},  {1, 7, 2, 16}, {1, 3, 1, 8},  {1, 8, 0, 0},   {1, -1, 0, 0}, {1, 2, 4, 0}, {1, 2, -1, 0},
      {2, 9, 9, 25}, {3, 0, 0, 17}, {6, 0, 0, 19}, {7, 0, 0, 20},  {8, 0, 0, 24}, {11, 0, 0, 24},
      {10, 0, 0, 23}, {4, 0, 0, 0}, {0, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetNodeIcon(c.code, c.direction, c.state), c.icon) << c.code << "/" << c.direction << "/" << c.state;
  // Code 4 has no node icon above but does have a point icon, and a second argument of 2 takes it
  // away again.
  EXPECT_EQ(GetPointIcon(4, 0), 21);
  EXPECT_EQ(GetPointIcon(5, 1), 22);
  EXPECT_EQ(GetPointIcon(4, 2), 0);
  EXPECT_EQ(GetPointIcon(8, 5), 24);
  EXPECT_EQ(GetPointIcon(1, 0), 0);
}

TEST(NodeIconsTest, MakerCodesAndTexts) {
  SetLangFile("");
  EXPECT_EQ(GetMakerCode("HIK"), 2);
  EXPECT_EQ(GetMakerCode("Zenthe"), 1);
  EXPECT_EQ(GetMakerCode(""), 0);
  // The whole name has to match, a known prefix is not enough.
  EXPECT_EQ(GetMakerCode("hikx"), 0);
  EXPECT_EQ(GetDirectionText(3), "DirectRightDown");
  // Directions outside the known ones fall back to the text for down.
  EXPECT_EQ(GetDirectionText(9), "DirectDown");
  EXPECT_EQ(GetDirectionText(-1), "DirectDown");
  EXPECT_EQ(GetCameraTypeText(2), "CameraShere");
  EXPECT_EQ(GetCameraTypeText(11), "Domain");
  EXPECT_EQ(GetCameraTypeText(4), "CameraGeneral");
}

TEST(NodeIconsTest, StateAndAlarmSwaps) {
  EXPECT_EQ(ToggledStateImage(2, true), 31);
  EXPECT_EQ(ToggledStateImage(31, true), 31);
  EXPECT_EQ(ToggledStateImage(31, false), 2);
  EXPECT_EQ(ToggledStateImage(5, true), 5);
  // A camera facing up alternates with the alarm light, and the alarm's end restores it.
  int image = 1;
  image = AlarmImage(image, true);
  EXPECT_EQ(image, 21);
  image = AlarmImage(image, true);
  EXPECT_EQ(image, 1);
  // With false nothing alternates: an alarm image goes back to its resting one.
  EXPECT_EQ(AlarmImage(21, false), 1);
  EXPECT_EQ(AlarmImage(31, true), 33);
  EXPECT_EQ(AlarmImage(29, false), 28);
  EXPECT_EQ(AlarmImage(5, true), 5);
}

}  // namespace
}  // namespace tavix::atlaseditor
