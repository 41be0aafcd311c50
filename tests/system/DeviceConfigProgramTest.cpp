// The device configuration window in the whole program: "Device Config" on a demonstration
// device opens the real configuration host over the program's login; a page control in
// its place (registered in-process under the page control's class) reads record 1 through
// the host, saves a changed byte, and reads it back after the window was closed and opened
// again, checked in devsim's store; a page's preview plays the channel through the core.
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "View/devices/CDevConfigDlg.h"
#include "platform/Folders.h"
#include "platform/ObjectHandles.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "platform/com/ExtrapagesContract.h"
#include "platform/com/OptionHostContract.h"
#include "platform/com/ParamdeskContract.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/support/PictureCounter.h"
#include "tests/system/DeviceConfigFixture.h"

namespace tavix {
namespace {

using test::Await;

// A page control: keeps the callbacks the host registers and reads and saves through them.
class FakePageControl : public ui::ControlHandle {
 public:
  explicit FakePageControl(QWidget* parent) : widget_(new QWidget(parent)) {}
  QWidget* Widget() const override { return widget_; }
  bool Call(int dispatchId, const ui::ControlArgs& args, ui::ControlValue* result) override {
    calls.push_back(dispatchId);
    if (dispatchId == paramdesk::kRegisterGetParmBackcall || dispatchId == paramdesk::kRegisterSaveParmBackcall) {
      const auto* record = ui::RecordAs<ParmCallbackRecord>(args.at(0));
      (dispatchId == paramdesk::kRegisterGetParmBackcall ? get : save) = record ? *record : ParmCallbackRecord{};
    }
    if (result) *result = int64_t{dispatchId == paramdesk::kSetConfigControlLimit ? 1 : 0};
    return true;
  }
  bool SetProperty(int, const ui::ControlValue&) override { return false; }
  bool GetProperty(int, ui::ControlValue*) override { return false; }

  int32_t Read(int32_t command, int32_t channel, std::vector<uint8_t>& record) const {
    return get.callback ? get.callback(command, channel, record.data(), static_cast<int32_t>(record.size()), get.user,
                                       0, 0)
                        : 0;
  }
  int32_t Write(int32_t command, int32_t channel, std::vector<uint8_t>& record) const {
    return save.callback ? save.callback(command, channel, record.data(), static_cast<int32_t>(record.size()),
                                         save.user, 0, 0)
                         : 0;
  }
  // A page asks for a channel's picture in its window.
  void Preview(intptr_t window, int channel, bool start) {
    FireEvent(paramdesk::kPreviewVideo, {int64_t{window}, int64_t{0}, int64_t{channel}, int64_t{start ? 1 : 0}});
  }

  ParmCallbackRecord get;
  ParmCallbackRecord save;
  std::vector<int> calls;

 private:
  QWidget* widget_;
};

class DeviceConfigProgramTest : public test::DeviceConfigFixture {
 protected:
  void SetUp() override {
    test::DeviceConfigFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ui::RegisterControlClass(paramdesk::kClassId, [this](QWidget* parent) {
      auto control = std::make_unique<FakePageControl>(parent);
      pages_ = control.get();
      ++made_;
      return control;
    }));
  }
  void TearDown() override {
    ui::UnregisterControlClass(paramdesk::kClassId);
    test::DeviceConfigFixture::TearDown();
  }
  // Opens the window from the device's tree menu and waits until the pages are hosted.
  CDevConfigDlg* Open() {
    pages_ = nullptr;
    CDevConfigDlg* window = OpenConfig();
    if (!window || !Await([&] { return pages_ && pages_->get.callback; }, 10000)) return nullptr;
    return window;
  }
  std::vector<uint8_t> Stored(uint16_t command) {
    auto record = demo_->server(0).config().Get(command, devsim::DeviceServer::RecordChannel(command, -1));
    return record ? *record : std::vector<uint8_t>{};
  }

  FakePageControl* pages_ = nullptr;
  int made_ = 0;  // page controls made (a new one may reuse a freed one's address)
};

TEST_F(DeviceConfigProgramTest, APageSavesThroughTheHostAndTheReopenedWindowReadsItBack) {
  CDevConfigDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());
  EXPECT_NE(window->Control().Widget()->findChild<QWidget*>(), nullptr);
  Save(window, "DeviceConfigProgram");

  std::vector<uint8_t> record(212);
  ASSERT_EQ(pages_->Read(1, -1, record), 1);
  EXPECT_EQ(record, Stored(1));
  record[211] ^= 0x5A;
  ASSERT_EQ(pages_->Write(1, -1, record), 1);
  EXPECT_EQ(Stored(1), record);

  const int madeBefore = made_;
  window->Close();
  EXPECT_FALSE(window->isVisible());

  ASSERT_NE(Open(), nullptr);
  ASSERT_GT(made_, madeBefore);
  std::vector<uint8_t> again(212);
  ASSERT_EQ(pages_->Read(1, -1, again), 1);
  EXPECT_EQ(again, record);
}

TEST_F(DeviceConfigProgramTest, APagesPreviewPlaysTheChannelUntilItStopsOrTheWindowCloses) {
  CDevConfigDlg* window = Open();
  ASSERT_NE(window, nullptr);
  // The page's preview surface.
  test::FirstPicture surface;
  const intptr_t handle = 0x7D01;
  ASSERT_TRUE(playsdk::RegisterSurface(handle, &surface));
  auto previewed = [this] {
    int device = 0, channel = -1;
    Core().ConfigPreview(device, channel);
    return std::make_pair(device, channel);
  };
  pages_->Preview(handle, 1, true);
  EXPECT_EQ(previewed(), std::make_pair(1001, 1));
  EXPECT_TRUE(surface.Wait());
  pages_->Preview(handle, 1, false);
  EXPECT_EQ(previewed().first, 0);
  // Closing the window ends a preview still running.
  pages_->Preview(handle, 0, true);
  EXPECT_EQ(previewed(), std::make_pair(1001, 0));
  window->Close();
  EXPECT_EQ(previewed().first, 0);
  playsdk::UnregisterSurface(handle);
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// The real configuration control in the device configuration window.
class DeviceConfigPagesProgramTest : public test::DeviceConfigFixture {
 protected:
  static constexpr int kDateFormat = 1015;
  static constexpr int kSave = 270;

  // Opens the window from the tree and shows the general page with the device's values.
  QWidget* OpenGeneral() {
    CDevConfigDlg* window = OpenConfig();
    if (!window) return nullptr;
    QTreeWidget* pages = nullptr;
    if (!Await([&] {
          pages = window->findChild<QTreeWidget*>("PageTree");
          return pages && !pages->findItems("GENERAL", Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
        }, 15000)) {
      Save(window, "DeviceConfigNoTree");
      if (pages) {
        for (QTreeWidgetItemIterator it(pages); *it; ++it) ADD_FAILURE() << (*it)->text(0).toStdString();
      }
      return nullptr;
    }
    const bool shown = ShowPage(window, "GENERAL", [&] {
      auto* format = Control<QComboBox>(window, kDateFormat);
      return format && format->count() > 0;
    }, "DeviceConfigNoGeneral");
    return shown ? window : nullptr;
  }
  uint8_t StoredDateFormat() {
    auto record = demo_->server(0).config().Get(1, devsim::DeviceServer::RecordChannel(1, -1));
    return record && record->size() == 212 ? (*record)[205] : 0xFF;
  }
};

TEST_F(DeviceConfigPagesProgramTest, ADateFormatSavedOnTheGeneralPageReachesTheDeviceAndComesBack) {
  QWidget* window = OpenGeneral();
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->findChild<QWidget*>("ParamdeskCtrl"), nullptr);
  auto* format = Control<QComboBox>(window, kDateFormat);
  ASSERT_NE(format, nullptr);
  const int wanted = StoredDateFormat() == 2 ? 1 : 2;
  const QString text = format->itemText(wanted);
  format->setCurrentIndex(wanted);
  QWidget* save = Control(window, kSave);
  ASSERT_NE(save, nullptr);
  test::editinput::Click(save, Qt::LeftButton, save->rect().center());
  ASSERT_TRUE(Await([&] { return StoredDateFormat() == wanted; }, 15000));
  Save(window, "DeviceConfigGeneral");
  static_cast<CDevConfigDlg*>(window)->Close();

  window = OpenGeneral();
  ASSERT_NE(window, nullptr);
  format = Control<QComboBox>(window, kDateFormat);
  ASSERT_NE(format, nullptr);
  EXPECT_TRUE(Await([&] { return format->currentText() == text; }, 10000)) << format->currentText().toStdString();
  static_cast<CDevConfigDlg*>(window)->Close();
}

}  // namespace
}  // namespace tavix
