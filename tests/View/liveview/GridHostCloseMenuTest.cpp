// The close button of a window with several pictures asks which picture to close.
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/core/CoreFilesSupport.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

// Clicks one window's close button twice with scripted menu answers, reading the window's title
// afterwards as the sign of whether anything closed.
class GridHostCloseMenuTest : public GridHostFixture {};

TEST_F(GridHostCloseMenuTest, SeveralPicturesAskWhichToCloseAndDismissingClosesNothing) {
  MakeGrid(36);
  // Set straight in the core's record, so no device or stream is needed.
  DownloadsTestAccess::Main(*core_, 2).pictureCount = 3;
  Control().SetWindowTitle(2, "three pictures");
  const QPoint close = Control().ButtonRect(2, vistagrid::kButtonClose).center();

  // Queued before the click because the menu is answered while the click is handled; 0 dismisses
  // it.
  script_.QueueMenuAnswer(0u);
  ClickAt(Control(), close);
  std::vector<ui::ModalCall> menus = Menus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(MenuText(*menus[0].menu), Tr("SubWnd") + "1:1135|" + Tr("SubWnd") + "2:1136|" + Tr("SubWnd") + "3:1137|" +
                                          Tr("CloseAll") + ":1155");
  EXPECT_EQ(Control().Window(2)->title, "three pictures") << "dismissed: nothing closed";

  script_.QueueMenuAnswer(CVideoDisplay::kCmdClosePictureFirst + 1);
  ClickAt(Control(), close);
  // Menus() clears the recorded calls, so this counts the second click alone.
  EXPECT_EQ(Menus().size(), 1u);
  EXPECT_EQ(Control().Window(2)->title, "");
}

}  // namespace
}  // namespace tavix::test
