/*
 * Builds an alarm video dialog whose surroundings a test can steer and inspect. After SetUp a test
 * calls MakeDialog, which writes the settings, then makes the config, the core and the dialog in
 * that order, each needing the one before. Decoder settings and host requests end up in plain
 * lists instead of reaching a device or the main window, and time moves on through the clock's
 * offset. TearDown undoes this in reverse, with the clock put back last.
 */
#pragma once
// The alarm video dialog over a real core on the generated skin: devsim devices on
// loopback, the modal double, a recording main-window host, a decoder manager holding one
// logged-in decoder of id 200000 (4 displays, 16 decode channels) whose channel settings are
// recorded, and a clock whose monotonic time is the system's plus what the test steps.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "View/alarms/CAlarmLinkVideoDlg.h"
#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "core/decoders/CNvdManager.h"
#include "ui/kit/MenuModel.h"
#include "platform/Clock.h"
#include "platform/ProcessSlots.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/CVistagridWindow.h"
#include "tests/support/LiveCoreFixture.h"
#include "tests/support/Artefacts.h"
#include "tests/support/Await.h"
#include "tests/support/SkinProgram.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

// Both times share one offset, so a step moves the monotonic and the wall time by the same amount.
// The offset is atomic so that a step and a reading may come from different threads.
class AlarmVideoClock : public platform::IClockSource {
 public:
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           offset_.load();
  }
  int64_t WallMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() +
           offset_.load();
  }
  // Adds to earlier steps: Advance(10000) makes a 10 second stay look elapsed at once. Only the
  // readings change; a real sleep under way is not shortened. A negative step would make the
  // monotonic time run backwards.
  void Advance(int64_t ms) { offset_ += ms; }

 private:
  std::atomic<int64_t> offset_{0};
};

class AlarmVideoDecoders : public CNvdManager {
 public:
  static constexpr int kId = 200000;
  AlarmVideoDecoders() {
    decoder.id = kId;
    std::snprintf(decoder.title, sizeof decoder.title, "%s", "Wall decoder");
    decoder.loggedIn = 1;
    decoder.DisplayCount = 4;
    decoder.decoderInfo.SetCounts(4, 16);
  }
  // An id other than kId gets a default-made record, not the decoder's.
  NvdDeviceInfo GetDevice(int id) override { return id == kId ? decoder : NvdDeviceInfo{}; }
  int GetDevices(std::vector<NvdDeviceInfo>& out) override {
    out = {decoder};
    return 0;
  }
  // Returns the same list as GetDevices, so the decoder counts as logged in here whatever its
  // loggedIn field says.
  int GetLoggedDevices(std::vector<NvdDeviceInfo>& out) override { return GetDevices(out); }
  // Accepts a change for the known decoder but does not store it; `decoder` stays as the test left
  // it.
  int UpdateDevice(int id, NvdDeviceInfo) override { return id == kId ? 0 : -1; }
  // Keeps just the first entry of the block, the source channel and address for that decode
  // channel, and reports success for any id. The lock allows calls from another thread than the
  // test's.
  int SetConfig(int id, int decodeChannel, const DecodeChannelBlock& block, int) override {
    std::lock_guard lock(mutex);
    sets.push_back({id, decodeChannel, block.entries[0].channel, std::string(block.entries[0].ip)});
    return 0;
  }
  struct Set {
    int id, decodeChannel, sourceChannel;
    std::string ip;
  };
  // Returns a copy made under the lock, so a test can go through it while further settings arrive.
  // Read the settings through this rather than through `sets`.
  std::vector<Set> Sets() {
    std::lock_guard lock(mutex);
    return sets;
  }

  NvdDeviceInfo decoder;
  std::mutex mutex;
  std::vector<Set> sets;
};

class RecordingAlarmVideoHost : public IAlarmVideoDlgHost {
 public:
  // Joins the arguments into one string to compare, in the form
  // "title|text|kind|appear,stay,disappear,spare".
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override {
    notices.push_back(title + "|" + text + "|" + std::to_string(kind) + "|" + std::to_string(appearMs) + "," +
                      std::to_string(stayMs) + "," + std::to_string(disappearMs) + "," + std::to_string(spare));
  }
  void QueueDeviceLoginRetry(const DeviceInfo& device) override { logins.push_back(device.id); }
  bool PopupsAllowed() override { return true; }
  // Two extended screens, as the live view's submenus name them.
  void AppendExtScreenMenus(ui::MenuModel& menu, int window) override {
    // The request is noted even when extScreens is false and no submenu is added, so a test can
    // check the window number either way.
    extMenuWindows.push_back(window);
    if (!extScreens) return;
    auto current = std::make_shared<ui::MenuModel>();
    auto all = std::make_shared<ui::MenuModel>();
    // Command offsets start at 0 and the labels at 1: kExtCurrentFirst + 1 is "Screen 2".
    for (unsigned k = 0; k < 2; ++k) {
      current->AppendMenu(ui::MF_STRING, kExtCurrentFirst + k, "Screen " + std::to_string(k + 1));
      all->AppendMenu(ui::MF_STRING, kExtAllFirst + k, "Screen " + std::to_string(k + 1));
    }
    menu.AppendPopup(ui::MF_POPUP, current, "Output Current Window To Extend Screen");
    menu.AppendPopup(ui::MF_POPUP, all, "Output All Windows To Extend Screen");
  }
  void OutputToExtScreen(int screen, int window) override { extOutputs.emplace_back(screen, window); }
  std::vector<std::string> notices;
  std::vector<int> logins;
  bool extScreens = false;
  std::vector<int> extMenuWindows;
  // Pairs of (screen, window), in the order of the calls.
  std::vector<std::pair<int, int>> extOutputs;
};

class AlarmVideoDlgFixture : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    previousClock_ = platform::SetClockSource(&clock_);
  }
  // The dialog refers to the core, the config and host_, so it goes first. The alarm windows are
  // closed while the core still runs, and the process slot is emptied before the base class tears
  // down, so it cannot be left pointing at a destroyed config. The core is missing when a test did
  // not call MakeDialog, hence the check.
  void TearDown() override {
    dialog_.reset();
    if (core_) {
      for (int w = 0; w < core_->AlarmWindowCount(); ++w) core_->CloseAlarmWindow(w, 0);
    }
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    LiveCoreFixture::TearDown();
    platform::SetClockSource(previousClock_);
  }

  // The stores' files are written before the core reads them (beforeCore).
  void MakeDialog(int stackOrder = 0, const std::function<void(CClientConfig&)>& beforeCore = {}) {
    // The settings must be in the program folder before CClientConfig is constructed on it: four
    // alarm windows, and the stack order the test asks for.
    const std::filesystem::path program =
        MakeSkinProgram("alarm-video", {{"Version_Info", "Tavix_AlarmVideoSubWndCount", "4"},
                                        {"Version_Info", "Tavix_ExclusiveWndForAlarmVideo", "1"},
                                        {"Version_Info", "Tavix_AlarmLinkVideoStackOrder", std::to_string(stackOrder)}});
    program_ = program.string() + "/";
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // Published before the core and the dialog are made, so code that looks the config up through
    // the slot finds this one.
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    if (beforeCore) beforeCore(*config_);
    CoreParts parts;
    parts.netSdk = &CountingLiveSdk();
    auto decoders = std::make_unique<AlarmVideoDecoders>();
    // The plain pointer is taken before the move hands ownership to the core, so decoders_ is
    // valid only as long as core_ is.
    decoders_ = decoders.get();
    parts.decoders = std::move(decoders);
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    // Replaces the pauses between PTZ commands with nothing, so tests do not wait for them.
    core_->SetPtzSleep([](int) {});
    dialog_ = std::make_unique<CAlarmLinkVideoDlg>(*core_, *config_, host_);
    ASSERT_TRUE(dialog_->Create());
    // The runner belongs to the dialog, so it can be set only once the dialog exists.
    core_->AlarmLinkVideoOutput().SetRunner(dialog_->OutputRunner());
  }

  // A link action: camera (device, channel) with preset and stay, from alarm (1001, 2, motion).
  static AlarmLinkAction Action(int device, int channel, int preset = 255, int stay = 10, int alarmDevice = 1001) {
    // The stay goes into both stay fields, so an action starts with its full time. A test that
    // needs them to differ changes the returned action.
    AlarmLinkAction a;
    a[AlarmLinkAction::kDevice] = device;
    a[AlarmLinkAction::kChannel] = channel;
    a[AlarmLinkAction::kPreset] = preset;
    a[AlarmLinkAction::kStaySeconds] = stay;
    a[AlarmLinkAction::kStay] = stay;
    a[AlarmLinkAction::kAlarmDevice] = alarmDevice;
    a[AlarmLinkAction::kAlarmChannel] = 2;
    a[AlarmLinkAction::kAlarmType] = 3;
    return a;
  }

  // What alarm window `w` shows: "device/channel", "" for nothing.
  std::string Shows(int w) {
    // Looks at the first picture of the window only. A failed query also gives "", so an invalid
    // window number reads like an empty window. Camera 2 of device 1001 gives "1001/2".
    VideoWndInfo info;
    if (core_->GetAlarmWindowInfo(w, info) != 0 || !info.pictures[0].HasStream()) return "";
    return std::to_string(info.pictures[0].deviceId) + "/" + std::to_string(info.pictures[0].channel);
  }
  // Needs a dialog from MakeDialog and an existing window number, as the result of Window(w) is
  // used unchecked.
  std::string Title(int w) { return dialog_->Grid().Control()->Window(w)->title; }

  // Declaration order matters: modal_ takes the address of script_, and dialog_ comes last so that
  // host_ and the clock outlive it.
  AlarmVideoClock clock_;
  platform::IClockSource* previousClock_ = nullptr;
  ui::ScriptedModalService script_;
  ui::ScopedModalService modal_{&script_};
  RecordingAlarmVideoHost host_;
  AlarmVideoDecoders* decoders_ = nullptr;
  std::unique_ptr<CAlarmLinkVideoDlg> dialog_;
};

}  // namespace tavix::test
