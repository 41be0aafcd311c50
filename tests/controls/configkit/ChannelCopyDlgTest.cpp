// The channel copy dialog run through the scripted modal seam: the buttons it offers and
// the mask it returns.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <functional>
#include <vector>

#include "controls/configkit/CChannelCopyDlg.h"
#include "platform/MessageBox.h"
#include "tests/controls/configkit/KitFixture.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::configkit {
namespace {

QAbstractButton* Button(CChannelCopyDlg* dlg, int id) { return dlg->Item<QAbstractButton>(id); }
// Channel buttons have consecutive ids and k counts from 0, so k = 0 is the button for channel 1.
QAbstractButton* Channel(CChannelCopyDlg* dlg, int k) { return Button(dlg, CChannelCopyDlg::kFirstChannel + k); }

// Channel k is bit 31 - k of both masks. With source 2 and a tick on k = 0 the result is
// 0x20000000 | 0x80000000 = 0xA0000000; the enabled mask 0xB0000000 has bits 31, 29 and 28 set,
// which leaves channels 0, 2 and 3.
TEST(ChannelCopyDlgTest, ClicksGiveTheMask) {
  struct Case {
    const char* what;
    int source, count;
    uint32_t enabled;
    std::function<void(CChannelCopyDlg*)> clicks;
    bool ok;
    std::vector<int> shown;
    uint32_t mask;
  };
  const std::vector<Case> cases = {
      {"tick 1 beside source 3", 2, 4, 0xFFFFFFFFu, [](CChannelCopyDlg* d) { Channel(d, 0)->click(); }, true,
       {0, 1, 2, 3}, 0xA0000000u},
      {"all channels of 16", 0, 16, 0xFFFFFFFFu, [](CChannelCopyDlg* d) { Button(d, 465)->click(); }, true,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0xFFFF0000u},
      {"all, then all off keeps the source", 5, 8, 0xFFFFFFFFu, [](CChannelCopyDlg* d) {
         Button(d, 465)->click();
         // The second click on the same button clears the ticks again except the source's, bit 31
         // - 5 = 26, or 0x04000000.
         Button(d, 465)->click();
       },
       true, {0, 1, 2, 3, 4, 5, 6, 7}, 0x04000000u},
      {"no channels", 0, 0, 0xFFFFFFFFu, [](CChannelCopyDlg* d) { Button(d, 465)->click(); }, true, {}, 0},
      {"disabled channels neither shown nor returned", 0, 4, 0xB0000000u,
       [](CChannelCopyDlg* d) { Button(d, 465)->click(); }, true, {0, 2, 3}, 0xB0000000u},
      {"32 channels, all", 31, 32, 0xFFFFFFFFu, [](CChannelCopyDlg* d) { Button(d, 465)->click(); }, true,
       {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
        16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 0xFFFFFFFFu},
      {"cancel after ticks", 1, 4, 0xFFFFFFFFu, [](CChannelCopyDlg* d) { Channel(d, 3)->click(); }, false,
       {0, 1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ScriptedModalService script;
    ui::ScopedModalService scoped(&script);
    CChannelCopyDlg dlg;
    // The last argument, 7, must come back unchanged from GetResult, after a cancel as well.
    dlg.SetRange(c.source, c.count, c.enabled, 7);
    std::vector<int> shown;
    script.QueueDialogDriver([&](QDialog*) {
      for (int k = 0; k < CChannelCopyDlg::kMaxChannels; ++k) {
        // isHidden tells whether the button itself was hidden; isVisible would also depend on the
        // dialog being on screen. The list is taken before the clicks.
        if (!Channel(&dlg, k)->isHidden()) shown.push_back(k);
      }
      // With a count of 0 there is no source button to check.
      if (c.source < c.count) {
        EXPECT_TRUE(Channel(&dlg, c.source)->isChecked());
        EXPECT_FALSE(Channel(&dlg, c.source)->isEnabled());
      }
      c.clicks(&dlg);
      Button(&dlg, c.ok ? platform::IDOK : platform::IDCANCEL)->click();
      return dlg.result();
    });
    EXPECT_EQ(dlg.DoModal(), c.ok ? platform::IDOK : platform::IDCANCEL);
    EXPECT_EQ(shown, c.shown);
    // Both start at values no case expects, so GetResult has to write them, including the mask of
    // 0 after a cancel.
    uint32_t mask = 1;
    int value = 0;
    EXPECT_EQ(dlg.GetResult(&mask, &value), 0);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(value, 7);
  }
}

TEST(ChannelCopyDlgTest, Picture) {
  CChannelCopyDlg dlg;
  dlg.SetRange(2, 16, 0xFFFFFFFFu, 1);
  // No modal run takes place here, so the test calls InitChannels itself once the range is set.
  dlg.InitChannels();
  Channel(&dlg, 5)->click();
  dlg.setWindowTitle("Save as");
  const QImage image = test::Shot(&dlg, "channel_copy");
  EXPECT_FALSE(image.isNull());
  // The caller's title must survive the channel setup and the picture.
  EXPECT_EQ(dlg.windowTitle(), QString("Save as"));
}

}  // namespace
}  // namespace tavix::configkit
