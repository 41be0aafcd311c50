// The program's bottom bar under the main dialog: its split buttons drive the real grid.
#include <gtest/gtest.h>

#include <memory>

#include "View/liveview/CVideoDisplay.h"
#include "View/liveview/CEmapDlg.h"
#include "View/liveview/CEmapManageDlg.h"
#include "app/CBottomBarDlg.h"
#include "config/CUserStore.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "tests/app/MainDlgChildrenFixture.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace {

namespace bar = ids::bottombar;

class BottomBarMainTest : public ::testing::Test {
 protected:
  ~BottomBarMainTest() override { Release(); }
  void Release() {
    if (core) {
      for (int w = 0; w < core->WindowCount(); ++w) core->CloseVideo(w, -1, 0);
    }
    dlg.reset();
    shell.reset();
    SetRightsSource(nullptr, nullptr);
    core.reset();
  }

  // The main dialog with the program's panels over a grid of maxWindows windows.
  CBottomBarDlg& Make(int maxWindows) {
    Release();
    skin.Config().VideoWndMax = maxWindows;
    core = std::make_unique<CClientCore>(skin.Config(), test::QuietCoreParts());
    SetRightsSource(&core->Users(), &skin.Config());
    shell = std::make_unique<test::CoreShellAdapter>(*core);
    dlg = std::make_unique<test::RecordingMainDlg>(*core, skin.Config(), *shell, MainDlgParts{});
    EXPECT_TRUE(dlg->CreateChildren());
    auto* bottom = dynamic_cast<CBottomBarDlg*>(dlg->Panels().bottomBar.get());
    EXPECT_NE(bottom, nullptr) << "the program's bottom bar";
    return *bottom;
  }
  int Shown() { return dlg->VideoDisplay()->Grid().Control()->WindowsShown(); }

  test::GeneratedSkin skin;
  std::unique_ptr<CClientCore> core;
  std::unique_ptr<test::CoreShellAdapter> shell;
  std::unique_ptr<test::RecordingMainDlg> dlg;
};

TEST_F(BottomBarMainTest, ASplitButtonShowsThatManyWindowsAndNoMoreThanTheGridHas) {
  struct Case {
    int maxWindows;
    int button;
    int shown;  // windows shown after the click
  } cases[] = {
      {64, bar::k16Win, 16},
      {64, bar::k4Win, 4},
      {64, bar::k64Win, 64},
      {9, bar::k16Win, 9},  // refused: the grid keeps its 9
      {9, bar::k4Win, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxWindows) + " windows, button " + std::to_string(c.button));
    CBottomBarDlg& bottom = Make(c.maxWindows);
    dlg->VideoDisplay()->SetSplitMode(9);
    ASSERT_EQ(Shown(), 9);
    bottom.RunButton(c.button);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(dlg->VideoDisplay()->SplitMode(), c.shown);
  }
}

// The program's e-map page and configuration dialog under the bottom bar.
TEST_F(BottomBarMainTest, TheEmapPageAndItsConfigurationAreTheProgramsOwn) {
  CBottomBarDlg& bottom = Make(16);
  CEmapDlg* page = bottom.EmapDialog();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(bottom.PageOf(CBottomBarDlg::kEmap), nullptr) << "no stand-in beside it";
  EXPECT_EQ(bottom.EmapPage(), page->Receiver());
  bottom.RunButton(bar::kEMap);
  EXPECT_TRUE(page->isVisible());
  ASSERT_EQ(core->Users().Login("admin", kBuiltInSuperUserPassword), 0);
  bottom.ShowEmapManageDlg();
  CEmapManageDlg* first = bottom.EmapManageDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  bottom.ShowEmapManageDlg();
  EXPECT_NE(bottom.EmapManageDialog(), nullptr);
  EXPECT_EQ(bottom.Made(CBottomBarDlg::kEmapManage), 2);
  bottom.ClosePopups();
  EXPECT_FALSE(page->isVisible());
}

}  // namespace
}  // namespace tavix
