// The view quality and real-time/smooth menus of the bars' view buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ViewMenus.h"
#include "core/ClientCoreViews.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/kit/MenuModel.h"

namespace tavix {
namespace {

using test::Translated;

// "id text" per item, a "*" before a ticked one.
std::vector<std::string> Items(const ui::MenuModel& menu) {
  // For example, a ticked item with id 1125 becomes "*1125 " followed by its text, so one
  // comparison covers order, ids, texts and ticks.
  std::vector<std::string> out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    out.push_back(std::string((item->flags & ui::MF_CHECKED) ? "*" : "") + std::to_string(item->id) + " " + item->text);
  }
  return out;
}

// A window with a single picture. With open set, the picture is live and belongs to a device;
// otherwise it keeps its initial state, which the menus treat as nothing to tick.
VideoWndInfo Window(bool card, bool open, int quality, int fluency) {
  VideoWndInfo w;
  w.decodeCard = card ? 1 : 0;
  w.pictureCount = 1;
  w.pictureQuality = quality;
  w.fluency = fluency;
  if (open) {
    w.pictures[0].kind = kPictureLive;
    w.pictures[0].deviceId = 1001;
  }
  return w;
}

TEST(ViewMenus, ItemsAndTicksFollowTheWindow) {
  const std::string low = Translated("LowQuality"), high = Translated("HighQuality");
  const std::string real = Translated("RealLevel"), smooth = Translated("Smooth"), def = Translated("Default");
  EXPECT_EQ(Items(*BuildViewQualityMenu(Window(false, true, 1, 3))),
            (std::vector<std::string>{"1124 " + low, "*1125 " + high}));
  // The quality is still 1, yet nothing is ticked, because no picture is open.
  EXPECT_EQ(Items(*BuildViewQualityMenu(Window(false, false, 1, 3))),
            (std::vector<std::string>{"1124 " + low, "1125 " + high}));
  EXPECT_EQ(BuildViewQualityMenu(Window(true, true, 0, 3)), nullptr) << "a decode-card window has none";
  // Without a decode card the ids fall from 1130 to 1124 and the fluency counts from 1124: 6 ticks
  // 1130, the first item.
  EXPECT_EQ(Items(*BuildSmoothMenu(Window(false, true, 0, 6))),
            (std::vector<std::string>{"*1130 " + real + "1", "1129 " + real + "2", "1128 " + real + "3",
                                      "1127 " + def, "1126 " + smooth + "1", "1125 " + smooth + "2",
                                      "1124 " + smooth + "3"}));
  // With a decode card there are five items and the ids rise instead. Fluency 3 ticks 1124 + 3 =
  // 1127, the default.
  EXPECT_EQ(Items(*BuildSmoothMenu(Window(true, true, 0, 3))),
            (std::vector<std::string>{"1125 " + real + "1", "1126 " + real + "2", "*1127 " + def,
                                      "1128 " + smooth + "1", "1129 " + smooth + "2"}));
}

class ViewMenusRunTest : public test::ShellFixture {};

// The value a choice gives the window (the core applies it to the window's streams).
TEST_F(ViewMenusRunTest, AChoiceSetsTheSelectedWindowsValueAndWithoutOneNothing) {
  // Owns the core that settings refers to, so it has to live until the end of the test.
  const ClientCorePtr clientCore = MakeClientCore(skin.Config(), test::QuietCoreParts());
  ISettingsCore& settings = ViewsOf(*clientCore).settings;
  // The scripted answer is the id of the chosen item, and the value is its distance from
  // kViewMenuBase: here 1, and 4 for the smooth menu below.
  skin.script.QueueMenuAnswer(kViewMenuBase + 1);
  EXPECT_EQ(RunViewQualityMenu(settings, 2, QPoint(5, 5), nullptr), 1);
  skin.script.QueueMenuAnswer(kViewMenuBase + 4);
  EXPECT_EQ(RunSmoothMenu(settings, 2, QPoint(5, 5), nullptr), 4);

  // No window selected: the menu still shows, unticked, and the choice changes nothing.
  skin.script.ClearCalls();
  // This item stands for value 0, so the -1 below comes from the missing window and not from the
  // choice.
  skin.script.QueueMenuAnswer(kViewMenuBase);
  EXPECT_EQ(RunViewQualityMenu(settings, -1, QPoint(5, 5), nullptr), -1);
  const auto menus = skin.script.CallsOf(ui::ModalKind::Menu);
  // The calls were cleared above, so the two menus shown earlier do not count.
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_NE(menus[0].menu, nullptr);
  EXPECT_EQ(menus[0].menu->GetMenuItemCount(), 2);
  // Dismissed: nothing changes.
  skin.script.QueueMenuAnswer(0u);
  // Returns -1 and not 0, since 0 is a value a choice can give.
  EXPECT_EQ(RunSmoothMenu(settings, 2, QPoint(5, 5), nullptr), -1);
}

}  // namespace
}  // namespace tavix
