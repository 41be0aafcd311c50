// The menu model and its renderer.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"
#include "ui/kit/MenuModel.h"

namespace tavix::ui {
namespace {

// Builds menus as plain data, then checks both that data and the QMenu rendered from it. Items are
// appended with flags and a command id, submenus are held by shared pointer, and lookups by id
// descend into them, so a change asked of the parent shows up in the child model. The rendering
// tests read the result back through CommandActions, which drops separators and submenu entries,
// so its indexes count commands alone and differ from those of the menu's own action list.
std::vector<QAction*> CommandActions(QMenu* menu) {
  std::vector<QAction*> actions;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator() && !action->menu()) actions.push_back(action);
  }
  return actions;
}

TEST(MenuModelTest, ItemsKeepTextIdFlagsAndSubmenus) {
  MenuModel menu;
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 6201, "Password Modify"));
  EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
  auto alarm = std::make_shared<MenuModel>();
  alarm->AppendMenu(MF_CHECKED, 6213, "Alarm Defend Enable");
  alarm->AppendMenu(MF_GRAYED, 6214, "Motion");
  EXPECT_TRUE(menu.AppendPopup(MF_STRING, alarm, "Alarm"));
  EXPECT_TRUE(menu.AppendMenu(MF_DISABLED, 6256, "Exit"));
  // Both popup calls are refused because they bring no submenu, and a refused call adds nothing,
  // so the count below stays at 4.
  EXPECT_FALSE(menu.AppendMenu(MF_POPUP, 1, "no submenu"));
  EXPECT_FALSE(menu.AppendPopup(MF_STRING, nullptr, "null"));

  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetItem(0)->text, "Password Modify");
  EXPECT_EQ(menu.GetItem(0)->id, 6201u);
  EXPECT_TRUE(menu.IsSeparator(1));
  // The item was appended with MF_STRING, so AppendPopup itself adds MF_POPUP.
  EXPECT_TRUE(menu.GetItem(2)->flags & MF_POPUP);
  EXPECT_EQ(menu.GetItem(2)->submenu, alarm);
  EXPECT_EQ(menu.GetItem(4), nullptr);
  EXPECT_EQ(menu.GetItem(-1), nullptr);

  // Commands are found in submenus too.
  ASSERT_NE(menu.FindCommand(6214), nullptr);
  EXPECT_TRUE(menu.EnableMenuItem(6214, MF_ENABLED));
  EXPECT_EQ(alarm->GetItem(1)->flags & (MF_GRAYED | MF_DISABLED), 0u);
  EXPECT_TRUE(menu.CheckMenuItem(6213, false));
  EXPECT_EQ(alarm->GetItem(0)->flags & MF_CHECKED, 0u);
  EXPECT_FALSE(menu.EnableMenuItem(9999, MF_GRAYED));
  menu.RemoveAll();
  EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST(MenuModelTest, RenderedActionsCarryIdsAndStates) {
  // The model takes an icon as a file path, so a real picture has to be on disk before the menu is
  // rendered.
  const auto iconPath = (tavix::test::MakeTempDir("icons") / "lock.png").string();
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::blue);
  ASSERT_TRUE(icon.save(QString::fromStdString(iconPath)));

  MenuModel menu;
  menu.AppendMenu(MF_STRING, 10, "Open", iconPath);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_CHECKED, 11, "Sound");
  menu.AppendMenu(MF_GRAYED, 12, "Greyed");
  auto sub = std::make_shared<MenuModel>();
  sub->AppendMenu(MF_STRING, 20, "Inner");
  menu.AppendPopup(MF_STRING, sub, "More");

  QWidget owner;
  QMenu* rendered = menu.Render(&owner);
  ASSERT_NE(rendered, nullptr);
  EXPECT_EQ(rendered->parent(), &owner);
  // Open, the separator, Sound, Greyed and More make 5 entries, which puts the submenu at index 4,
  // while the command list holds 3.
  ASSERT_EQ(rendered->actions().size(), 5);
  EXPECT_TRUE(rendered->actions()[1]->isSeparator());
  const std::vector<QAction*> actions = CommandActions(rendered);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(MenuModel::CommandIdOf(actions[0]), 10u);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Open"));
  EXPECT_FALSE(actions[0]->icon().isNull());
  EXPECT_TRUE(actions[1]->isChecked());
  EXPECT_FALSE(actions[2]->isEnabled());
  QMenu* more = rendered->actions()[4]->menu();
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->title(), QStringLiteral("More"));
  ASSERT_EQ(more->actions().size(), 1);
  EXPECT_EQ(MenuModel::CommandIdOf(more->actions()[0]), 20u);
  // No action maps to id 0, which is what a caller gets when QMenu::exec returns null for a
  // dismissed menu.
  EXPECT_EQ(MenuModel::CommandIdOf(nullptr), 0u);
}

TEST(MenuModelTest, ColoursStyleTheRenderedMenu) {
  MenuModel menu;
  menu.AppendMenu(MF_STRING, 1, "Item");
  QWidget owner;
  EXPECT_TRUE(menu.Render(&owner)->styleSheet().isEmpty());
  MenuColors colors;
  colors.selected = RGB(7, 75, 197);
  colors.menu = RGB(50, 50, 50);
  menu.SetMenuColors(colors);
  EXPECT_TRUE(menu.HasMenuColors());
  const QString style = menu.Render(&owner)->styleSheet();
  // Red comes first, with two hex digits per channel: 7, 75, 197 is 07, 4b, c5, so the leading
  // zero must be kept.
  EXPECT_TRUE(style.contains("#074bc5")) << style.toStdString();
  EXPECT_TRUE(style.contains("#323232")) << style.toStdString();
}

TEST(MenuModelTest, SubmenuCyclesDoNotHang) {
  auto a = std::make_shared<MenuModel>();
  auto b = std::make_shared<MenuModel>();
  a->AppendMenu(MF_STRING, 1, "a");
  // Only the direct loop is refused here. The longer one, a to b and back to a, is accepted, so
  // searching and rendering must each stop by themselves.
  EXPECT_FALSE(a->AppendPopup(MF_STRING, a, "self"));
  a->AppendPopup(MF_STRING, b, "b");
  b->AppendPopup(MF_STRING, a, "a again");
  // Id 999 is in neither menu, so the search cannot end early on a match and has to get past the
  // loop.
  EXPECT_EQ(a->FindCommand(999), nullptr);
  QWidget owner;
  EXPECT_NE(a->Render(&owner), nullptr);
  // The two models own each other through shared pointers and would otherwise outlive the test.
  b->RemoveAll();  // break the cycle
}

}  // namespace
}  // namespace tavix::ui
