// The video attribute popup: the five texts of a window record (a table), and the popup on
// the grid host over a real core: filled from the menu, following the selection and login
// changes only while it is shown, hidden by OK.
#include <QPushButton>

#include <cstdlib>
#include <filesystem>

#include "ui/kit/CTemplateDialog.h"

#include "View/liveview/CVideoAttrDlg.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/support/Artefacts.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

// build/tests/artefacts/liveview/, or $TAVIX_LIVEVIEW_ARTEFACTS when set (runs under xvfb).
std::filesystem::path PopupArtefactDir() { return ArtefactFolder("liveview", "TAVIX_LIVEVIEW_ARTEFACTS"); }

using Texts = std::array<std::string, CVideoAttrDlg::kRows>;

// AttrTexts() is called without a popup or a grid, so the table covers the record-to-text rules
// alone. The row order is device, channel, stream, quality and fluency.
TEST(VideoAttrTextsTest, TextsOfTheWindowRecord) {
  DeviceInfo device;
  device.id = 1001;
  SetText(device.title, "Gate DVR");
  device.channelCount = 4;
  SetText(device.channels[2].name, "Yard");
  // The value 6 makes the extra streams numbered ("Accessory 1", "Accessory 2"); channel 3 with 2
  // gets the plain word.
  device.channels[2].extraStreams = 6;
  SetText(device.channels[3].name, "Door");
  device.channels[3].extraStreams = 2;

  struct Case {
    const char* name;
    int32_t deviceId, channel, streamType, quality, fluency;
    bool deviceKnown;
    Texts texts;
  };
  // The expected texts go through Tr() as well, so the table holds in whichever language is
  // loaded.
  const std::string major = Tr("Major"), accessory = Tr("Accessory"), high = Tr("HighQuality"),
                    low = Tr("LowQuality");
  // Fluency below 3 reads "Smooth" with 3 - value, so 0 gives 3 and 2 gives 1. The value 3 is the
  // default, and above it "RealLevel" takes 7 - value, so 4 gives 3 and 7 gives 0. A channel past
  // the count of 4 loses only its name; the other four texts stay.
  const std::vector<Case> cases = {
      {"no video", 0, 0, 0, 1, 0, true, {}},
      {"device not in the table", 1001, 2, 0, 1, 0, false, {}},
      {"main stream, smooth 3", 1001, 2, 0, 1, 0, true, {"Gate DVR", "Yard", major, high, Tr("Smooth") + " 3"}},
      {"channel beyond the count", 1001, 4, 0, 0, 3, true, {"Gate DVR", "", major, low, Tr("Default")}},
      {"extra stream 1 of a type-6 channel", 1001, 2, 1, 0, 7, true,
       {"Gate DVR", "Yard", accessory + " 1", low, Tr("RealLevel") + " 0"}},
      {"extra stream 2 of a type-6 channel", 1001, 2, 2, 0, 5, true,
       {"Gate DVR", "Yard", accessory + " 2", low, Tr("RealLevel") + " 2"}},
      {"extra stream of another channel", 1001, 3, 1, 1, 2, true,
       {"Gate DVR", "Door", accessory, high, Tr("Smooth") + " 1"}},
      {"extra stream beyond the count", 1001, 9, 1, 1, 4, true, {"Gate DVR", "", accessory, high, Tr("RealLevel") + " 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoWndInfo window;
    window.pictures[0].deviceId = c.deviceId;
    window.pictures[0].channel = c.channel;
    window.pictures[0].streamType = c.streamType;
    window.pictureQuality = c.quality;
    window.fluency = c.fluency;
    // An unknown device is passed as an empty DeviceInfo, and all five texts must then be empty.
    EXPECT_EQ(CVideoAttrDlg::AttrTexts(window, c.deviceKnown ? device : DeviceInfo{}), c.texts);
  }
}

class VideoAttrPopupTest : public GridHostFixture {
 protected:
  Texts Fields() {
    Texts texts;
    for (int row = 0; row < CVideoAttrDlg::kRows; ++row) texts[static_cast<size_t>(row)] = Popup().FieldText(row);
    return texts;
  }
  CVideoAttrDlg& Popup() { return display_->AttrDlg(); }
  void Post(uint32_t message, intptr_t value) {
    // Posting only queues the message. The next call delivers all queued application messages at
    // once, so a test can check the fields right after Post().
    platform::PostAppMessage(Popup().Receiver(), message, value, 0);
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  }
};

TEST_F(VideoAttrPopupTest, FollowsTheSelectionAndLoginsOnlyWhileShown) {
  MakeGrid(36);
  display_->SetSplitMode(4);
  LiveDevice(1001, {0, 1});
  // Only window 1 is changed. By the table above, quality 1 and fluency 0 read as high and "Smooth
  // 3", which sets it apart from window 0.
  ASSERT_EQ(core_->SetWindowPictureQuality(1, 1), 0);
  ASSERT_EQ(core_->SetWindowFluency(1, 0), 0);
  const Texts window0 = {"dev1001", core_->GetDevice(1001).channels[0].name, Tr("Major"), Tr("LowQuality"),
                         Tr("Default")};
  Texts window1 = {"dev1001", core_->GetDevice(1001).channels[1].name, Tr("Major"), Tr("HighQuality"),
                   Tr("Smooth") + " 3"};

  // "Video Attribute" on window 0.
  script_.QueueMenuAnswer(CVideoDisplay::kCmdVideoAttribute);
  ClickAt(Control(), PictureCentre(0), Qt::RightButton);
  ASSERT_TRUE(Popup().IsCreated());
  EXPECT_TRUE(Popup().Window()->isVisible());
  EXPECT_EQ(Popup().Window()->windowTitle().toStdString(), Tr("Video Attribute"));
  EXPECT_EQ(Fields(), window0);
  auto* label = Popup().Window()->findChild<QWidget*>(QStringLiteral("ctrl_1919"));
  ASSERT_NE(label, nullptr);
  // The object name and the control id have to agree, as the item text below is looked up by the
  // id.
  EXPECT_EQ(ui::CDialogControls::ControlId(label), 1919);
  EXPECT_EQ(static_cast<ui::CTemplateDialog*>(Popup().Window())->GetItemText(1919), Tr("StreamType") + ":");

  // Shown: a selection change shows the new window.
  Post(platform::WM_SELECTED_WINDOW_CHANGED, 1);
  // The message carried index 1, and the popup shows that window although the grid's own selection
  // was not changed here.
  EXPECT_EQ(Fields(), window1);

  // OK hides it; hidden, it ignores both messages.
  auto* ok = Popup().Window()->findChild<QPushButton*>(QStringLiteral("ctrl_1"));
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_FALSE(Popup().Window()->isVisible());
  // Names window 0 while window 1 is on display, so a popup that still listened would change its
  // fields.
  Post(platform::WM_SELECTED_WINDOW_CHANGED, 0);
  EXPECT_EQ(Fields(), window1);
  // Now the grid's selection differs from the popup's contents, so a refill on login would be
  // visible too.
  Control().SelectWindow(0);
  Post(platform::WM_DEVICE_LOGIN_STATE, 1001);
  EXPECT_EQ(Fields(), window1);

  // Shown again: a login change refills from the grid's selected window.
  Popup().ShowAgain();
  // The value here is a device id, not a window index; which window is shown comes from the grid's
  // selection.
  Post(platform::WM_DEVICE_LOGIN_STATE, 1001);
  EXPECT_EQ(Fields(), window0);
  // A window without video: five empty fields.
  Control().SelectWindow(3);
  Post(platform::WM_DEVICE_LOGIN_STATE, 1001);
  EXPECT_EQ(Fields(), Texts{});

  // Taken before the next message, which fills the fields again.
  Popup().Window()->grab().save(QString::fromStdString((PopupArtefactDir() / "video-attribute-empty.png").string()));
  Post(platform::WM_SELECTED_WINDOW_CHANGED, 1);
  Popup().Window()->grab().save(QString::fromStdString((PopupArtefactDir() / "video-attribute.png").string()));
  // Row 2 is the stream type: filled again after the empty state.
  EXPECT_EQ(Popup().FieldText(2), Tr("Major"));
}

}  // namespace
}  // namespace tavix::test
