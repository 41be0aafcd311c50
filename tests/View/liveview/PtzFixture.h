#pragma once
// The PTZ panel and pad over the grid host, a real core and a devsim device on loopback
// whose channels are encoded for real, so that its picture follows its PTZ view. Their
// calls run on a device call queue; the SDK calls and the core's pauses are recorded in
// one sequence, and devsim logs what it received.
#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CPTZ8OriDlg.h"
#include "View/liveview/CPTZDlg.h"
#include "platform/Clock.h"
#include "platform/ProcessSlots.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/core/CoreFilesSupport.h"
#include "tests/support/Artefacts.h"
#include "tests/support/Await.h"
#include "ui/DeviceCallQueue.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {

namespace fsx = std::filesystem;

// build/tests/artefacts/liveview/, or $TAVIX_LIVEVIEW_ARTEFACTS when set (runs under xvfb).
inline std::string PtzArtefactDir() { return ArtefactFolder("liveview", "TAVIX_LIVEVIEW_ARTEFACTS").string(); }

// "channel:command,p1,p2,p3 stop" of a devsim log entry.
inline std::string LogText(const devsim::PtzState::LogEntry& e) {
  return std::to_string(e.channel) + ":" + std::to_string(e.command) + "," + std::to_string(e.param1) + "," +
         std::to_string(e.param2) + "," + std::to_string(e.param3) + " stop " + std::to_string(e.stop ? 1 : 0);
}

class PtzFixture : public GridHostFixture {
 protected:
  void TearDown() override {
    pad_.reset();
    panel_.reset();
    bar_.reset();
    if (calls_) calls_->Close();
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    if (core_) DownloadsTestAccess::Main(*core_, 0).pictureCount = std::min(DownloadsTestAccess::Main(*core_, 0).pictureCount, 1);
    GridHostFixture::TearDown();
    calls_.reset();
  }

  // The grid, a device 1001 whose channels 0 and 1 play in windows 0 and 1, window 0
  // selected, and the panel and the pad on it.
  void MakePtz(int windows = 36) {
    MakeGrid(windows);
    // The bitmap sets read the process's configuration object: this one.
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    // The core's pauses join the SDK calls' sequence (they run on the queue's thread).
    core_->SetPtzSleep([](int ms) { LiveSdkCalls::Add("pause " + std::to_string(ms)); });
    device_ = &StartDevice(4, false);
    AddDevice(*device_, 1001);
    for (int channel = 0; channel < 2; ++channel) {
      ASSERT_EQ(host_.OpenChannelVideo(channel, 1001, channel, nullptr, 0, 1, 1, nullptr, 1, 0), 0);
    }
    host_.opens.clear();
    calls_ = std::make_unique<DeviceCallQueue>("ptz test calls");
    // Both in one bar window, as in the right bar: the pad on top, the panel below.
    bar_ = std::make_unique<QWidget>();
    bar_->resize(240, 420);
    panel_ = std::make_unique<CPTZDlg>(*core_, *config_, *display_, *calls_, bar_.get());
    panel_->SetExpandHandler([this](int panel, int expand) { expands_.emplace_back(panel, expand); });
    ASSERT_TRUE(panel_->Create());
    pad_ = std::make_unique<CPTZ8OriDlg>(*core_, *config_, *display_, *calls_, bar_.get());
    pad_->SetExpandHandler([this](int panel, int expand) { expands_.emplace_back(panel, expand); });
    ASSERT_TRUE(pad_->Create());
    panel_->move(0, pad_->height());
    bar_->show();
    pad_->show();
    panel_->show();
    // The bar is the active window before anything is held: a window that deactivates
    // lets go of a held pad button.
    bar_->activateWindow();
    ASSERT_TRUE(Await([this] { return QApplication::activeWindow() == bar_.get(); }));
    Select(0);
    LiveSdkCalls::Take();
  }

  // Clicks the window in the grid and hands the pad the host's selection messages, as the
  // main dialog's routing does.
  void Select(int window) {
    ClickAt(Control(), PictureCentre(window));
    for (intptr_t w : host_.PtzMessages()) {
      platform::PostAppMessage(pad_->Receiver(), platform::WM_SELECTED_WINDOW_CHANGED, w, 0);
    }
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    panel_->OnTimer(CPTZDlg::kTimerId);
    ASSERT_EQ(display_->Grid().GetSelectedWindow(), window);
  }

  // Waits until the queued calls ran and devsim logged `count` commands since the start.
  void Drain(size_t count) {
    ASSERT_TRUE(calls_->WaitIdle(30000));
    ASSERT_TRUE(device_->ptz().WaitForLog(count, 30000)) << "devsim logged " << device_->ptz().LogCount();
  }
  // Waits for the queue only (nothing reaches the device).
  void DrainQueue() { ASSERT_TRUE(calls_->WaitIdle(30000)); }

  std::vector<std::string> DeviceLog() {
    std::vector<std::string> out;
    for (const auto& e : device_->ptz().Log()) out.push_back(LogText(e));
    return out;
  }
  // The PTZ calls and pauses since the last call, in order.
  static std::vector<std::string> SdkPtz() {
    std::vector<std::string> out;
    for (std::string& call : LiveSdkCalls::Take()) {
      if (call.rfind("ptz ", 0) == 0 || call.rfind("pause ", 0) == 0) out.push_back(std::move(call));
    }
    return out;
  }

  // Presses or lets go of a control with the left button at its centre.
  static void Press(QWidget& control) {
    SendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, control.rect().center());
  }
  static void Release(QWidget& control) {
    SendMouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, control.rect().center());
  }
  static void Click(QWidget& control) {
    Press(control);
    Release(control);
  }

  devsim::DeviceServer* device_ = nullptr;
  std::unique_ptr<DeviceCallQueue> calls_;
  std::unique_ptr<CPTZDlg> panel_;
  std::unique_ptr<QWidget> bar_;
  std::unique_ptr<CPTZ8OriDlg> pad_;
  std::vector<std::pair<int, int>> expands_;
};

}  // namespace tavix::test
