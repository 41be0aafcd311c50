/*
 * Stands in for the panel interfaces a main dialog talks to: command calls append a line of text
 * to a PanelLog, while state queries mostly answer from public fields that a test sets.
 * RecordingPanelsFactory builds the doubles, hands their ownership over in a ShellPanels and
 * leaves raw pointers in a RecordingPanelSet, so answers can still be changed after the build. The
 * doubles of one factory hold a reference to the same log, so its order is the order of logged
 * calls across panels, and the log must outlive them. Messages take a second path: the receiver in
 * a RecordingWindow appends them to the log's message list under that window's name.
 */
#pragma once
// Recording doubles of the main dialog's not-yet-built windows (app/ShellPanels.h):
// every call is written to one shared log as "Class::Method args", and every receiver
// keeps the application messages it got. Each double owns a hidden widget as its window.
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ShellPanels.h"
#include "platform/AppMessages.h"

namespace tavix::test {

// The field order matters: RecordingWindow fills this by position as {name, message, w, l}. The
// receiver text is the name given to the RecordingWindow, which may be an interface name such as
// IPTZ8OriDlg or a page name such as CEmapDlg.
struct PanelMessage {
  std::string receiver;
  uint32_t message = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Calls and messages go to separate lists with no common counter, so each list keeps its own order
// but nothing tells whether a message came before or after a call. Nothing here empties the lists;
// a test that wants counts for one step must clear them or compare before and after.
struct PanelLog {
  std::vector<std::string> calls;
  std::vector<PanelMessage> messages;
  void Add(const std::string& call) { calls.push_back(call); }
  // How many calls start with the text.
  int Count(const std::string& prefix) const {
    int n = 0;
    // rfind with start position 0 can match only at the beginning, which makes it a prefix test.
    // Longer names are counted too: "IBottomBar::ShowRecordPlanDlg" also matches
    // "IBottomBar::ShowRecordPlanDlgAt 3 1", and an empty prefix counts every call.
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Unlike Count, this compares the whole name. The result holds copies in order of arrival, so it
  // stays valid and unchanged while the log goes on growing.
  std::vector<PanelMessage> MessagesTo(const std::string& receiver) const {
    std::vector<PanelMessage> out;
    for (const PanelMessage& m : messages) {
      if (m.receiver == receiver) out.push_back(m);
    }
    return out;
  }
};

// A hidden window and a receiver that logs under a name.
class RecordingWindow {
 public:
  // The receiver's callback copies the name but keeps the log by reference, so the log must live
  // as long as the receiver can get messages. The widget is held by a unique_ptr and is also a Qt
  // child of parent, so this object has to be destroyed before the parent deletes its children; a
  // child deleted first takes itself off the parent's list.
  RecordingWindow(PanelLog& log, std::string name, QWidget* parent)
      : window_(std::make_unique<QWidget>(parent)),
        receiver_(std::make_unique<platform::AppMessageReceiver>(
            [&log, name](uint32_t message, intptr_t w, intptr_t l) { log.messages.push_back({name, message, w, l}); })) {
    // The object name equals the receiver name in the log, so findChild on the parent can find the
    // widget by the same text.
    window_->setObjectName(QString::fromStdString(name));
    // The explicit hide matters for a child widget: Qt shows children along with their parent
    // unless they were hidden explicitly, so without it the doubles would appear with the dialog.
    window_->hide();
  }
  QWidget* Get() { return window_.get(); }
  QObject* Receiver() { return receiver_.get(); }

 private:
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<platform::AppMessageReceiver> receiver_;
};

// Only the window is handed out here; the receiver inside window_ has no accessor on this double.
class RecordingPtz : public IPTZDlg {
 public:
  RecordingPtz(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IPTZDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  void ClosePopups() override { log_.Add("IPTZDlg::ClosePopups"); }

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

// Docking is not simulated: both dock calls leave a line and no docked state is kept, so a test
// checks the calls and not their effect.
class RecordingPtzPad : public IPTZ8OriDlg {
 public:
  RecordingPtzPad(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IPTZ8OriDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  QObject* Receiver() override { return window_.Receiver(); }
  void OnToggleDock() override { log_.Add("IPTZ8OriDlg::OnToggleDock"); }
  void Dock() override { log_.Add("IPTZ8OriDlg::Dock"); }

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

// Close only adds a line. It neither hides nor closes the widget, whose visibility stays as the
// caller last set it.
class RecordingColour : public IColorDlg {
 public:
  RecordingColour(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IColorDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  QObject* Receiver() override { return window_.Receiver(); }
  void OnDefault() override { log_.Add("IColorDlg::OnDefault"); }
  void Close() override { log_.Add("IColorDlg::Close"); }

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

// No sound is played or stopped here; StopAlarmSound is seen only as its log line, also when no
// alarm was started before it.
class RecordingAudio : public IAudioControlDlg {
 public:
  RecordingAudio(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IAudioControlDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  void StopAlarmSound() override { log_.Add("IAudioControlDlg::StopAlarmSound"); }
  void Close() override { log_.Add("IAudioControlDlg::Close"); }

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

// Queries answer from the public fields and commands only log, so the two are not linked. After
// StartStopTask("T", 1) the log holds "ISchemeDlg::StartStopTask T 1", yet State() is still 0 and
// CurrentTask() still empty until the test sets them.
class RecordingScheme : public ISchemeDlg {
 public:
  RecordingScheme(PanelLog& log, QWidget* parent) : log_(log), window_(log, "ISchemeDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  void RunSchemeMenu() override { log_.Add("ISchemeDlg::RunSchemeMenu"); }
  void StartStopProject(const std::string& name, int newState) override {
    // The name goes in without quotes, so an empty one leaves two spaces before the state, as in
    // "ISchemeDlg::StartStopProject  1". An expected text must have both.
    log_.Add("ISchemeDlg::StartStopProject " + name + " " + std::to_string(newState));
  }
  void StartStopTask(const std::string& name, int newState) override {
    log_.Add("ISchemeDlg::StartStopTask " + name + " " + std::to_string(newState));
  }
  int State() override { return state; }
  void TogglePause() override { log_.Add("ISchemeDlg::TogglePause"); }
  std::string CurrentProject() override { return project; }
  std::string CurrentTask() override { return task; }
  void StopScheme() override { log_.Add("ISchemeDlg::StopScheme"); }
  // StartRecordPlan and StopRecordPlan do not change this answer; a test that needs a running plan
  // sets recordPlanRunning itself.
  bool RecordPlanRunning() override { return recordPlanRunning; }
  void StartRecordPlan() override { log_.Add("ISchemeDlg::StartRecordPlan"); }
  void StopRecordPlan() override { log_.Add("ISchemeDlg::StopRecordPlan"); }
  void OnSchemeManage() override { log_.Add("ISchemeDlg::OnSchemeManage"); }
  void EnableManageButton(bool enable) override {
    // The first literal is wrapped in std::string because the conditional gives a const char*, and
    // two character pointers cannot be added.
    log_.Add(std::string("ISchemeDlg::EnableManageButton ") + (enable ? "1" : "0"));
  }
  void ClosePopups() override { log_.Add("ISchemeDlg::ClosePopups"); }

  int state = 0;
  std::string project;
  std::string task;
  bool recordPlanRunning = false;

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

class RecordingMenuManage : public IMenuManageSettingDlg {
 public:
  RecordingMenuManage(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IMenuManageSettingDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  void UpdateRights() override { log_.Add("IMenuManageSettingDlg::UpdateRights"); }

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

// Item lookups are logged and then answered from fields set beforehand; GetSelectedDevice answers
// without a log line. No device list stands behind them, so the range, resolve and selected
// answers are independent and may disagree unless the test keeps them in step.
class RecordingDevices : public IDeviceDlg {
 public:
  RecordingDevices(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IDeviceDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  QObject* Receiver() override { return window_.Receiver(); }
  bool GetDeviceChannelFromItem(intptr_t item, int& deviceId, int& first, int& last) override {
    // The line is written before the comparison, so a lookup that fails is logged as well.
    log_.Add("IDeviceDlg::GetDeviceChannelFromItem " + std::to_string(item));
    // On a mismatch the three outputs keep the caller's values. With rangeItem 5, rangeDevice 3
    // and range 0 to 3, item 5 gives true with 3, 0, 3, and item 6 gives false. The default
    // rangeItem is -1, so asking for item -1 on an untouched double succeeds with device 0 and
    // range -1 to -1.
    if (item != rangeItem) return false;
    deviceId = rangeDevice;
    first = rangeFirst;
    last = rangeLast;
    return true;
  }
  int ResolveChannelItem(intptr_t item, int& deviceId, int& channel, int& streamType) override {
    log_.Add("IDeviceDlg::ResolveChannelItem " + std::to_string(item));
    // Any item gets the same answer, and the outputs are written whatever resolveResult is, so
    // with the default -3 a caller still sees device, channel and stream overwritten with 0.
    deviceId = resolveDevice;
    channel = resolveChannel;
    streamType = resolveStream;
    return resolveResult;
  }
  void ShowDevManageDlg() override { log_.Add("IDeviceDlg::ShowDevManageDlg"); }
  void ShowHealthReport() override { log_.Add("IDeviceDlg::ShowHealthReport"); }
  bool GetSelectedDevice(DeviceInfo& out) override {
    // An id of 0 stands for no selection: the call returns false and leaves out untouched. Setting
    // selected with a nonzero id is enough to make it succeed.
    if (selected.id == 0) return false;
    out = selected;
    return true;
  }
  void LogoffSelectedDevice() override { log_.Add("IDeviceDlg::LogoffSelectedDevice"); }
  void ClosePopups() override { log_.Add("IDeviceDlg::ClosePopups"); }

  // What GetDeviceChannelFromItem answers for rangeItem (other items: unknown).
  intptr_t rangeItem = -1;
  int rangeDevice = 0;
  int rangeFirst = -1;
  int rangeLast = -1;
  // What ResolveChannelItem answers.
  int resolveResult = -3;
  int resolveDevice = 0;
  int resolveChannel = 0;
  int resolveStream = 0;
  DeviceInfo selected{};

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

// The sub-panels are held by value, so the references handed out below are valid just as long as
// this object. Their windows are children of the same parent as the bar's own window, not of that
// window.
class RecordingRightBar : public IRightBar {
 public:
  RecordingRightBar(PanelLog& log, QWidget* parent)
      : log_(log),
        window_(log, "IRightBar", parent),
        ptz(log, parent),
        ptzPad(log, parent),
        colour(log, parent),
        audio(log, parent),
        scheme(log, parent),
        menuManage(log, parent),
        devices(log, parent) {}
  QWidget* Window() override { return window_.Get(); }
  void Refresh() override { log_.Add("IRightBar::Refresh"); }
  void ExpandPanel(int panel, int expand) override {
    // An expand value of 1 is left out of the text: ExpandPanel(2, 1) logs "IRightBar::ExpandPanel
    // 2", while ExpandPanel(2, 0) logs "IRightBar::ExpandPanel 2 0". As a prefix, the first text
    // also matches the second.
    log_.Add("IRightBar::ExpandPanel " + std::to_string(panel) + (expand == 1 ? "" : " " + std::to_string(expand)));
  }
  IPTZDlg& Ptz() override { return ptz; }
  IPTZ8OriDlg& PtzPad() override { return ptzPad; }
  IColorDlg& Colour() override { return colour; }
  IAudioControlDlg& Audio() override { return audio; }
  ISchemeDlg& Scheme() override { return scheme; }
  IMenuManageSettingDlg& MenuManage() override { return menuManage; }
  IDeviceDlg& Devices() override { return devices; }

 private:
  PanelLog& log_;
  RecordingWindow window_;

 public:
  // Public with their concrete types, so a test can write rightBar->scheme.state or
  // rightBar->devices.rangeItem; the accessors above give only the interfaces, which lack these
  // fields.
  RecordingPtz ptz;
  RecordingPtzPad ptzPad;
  RecordingColour colour;
  RecordingAudio audio;
  RecordingScheme scheme;
  RecordingMenuManage menuManage;
  RecordingDevices devices;
};

class RecordingAlarmVideo : public IAlarmLinkVideo {
 public:
  RecordingAlarmVideo(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IAlarmLinkVideo", parent) {}
  QWidget* Window() override { return window_.Get(); }
  // Neither OnAlarm nor Close changes this answer; it stays as the test set it.
  bool InUse() override { return inUse; }
  void OnAlarm(const AlarmLinkAction& action) override {
    // Only the device and channel entries of the action are written. Two alarms that differ in
    // other entries give equal lines.
    log_.Add("IAlarmLinkVideo::OnAlarm " + std::to_string(action[AlarmLinkAction::kDevice]) + " " +
             std::to_string(action[AlarmLinkAction::kChannel]));
  }
  void ShowAgain() override { log_.Add("IAlarmLinkVideo::ShowAgain"); }
  void Close() override { log_.Add("IAlarmLinkVideo::Close"); }
  void OnWindowState(int window, bool closed, bool clearText) override {
    // std::to_string takes a bool as an int, so the flags come out as 1 or 0: window 2, closed,
    // text kept gives "IAlarmLinkVideo::OnWindowState 2 1 0".
    log_.Add("IAlarmLinkVideo::OnWindowState " + std::to_string(window) + " " + std::to_string(closed) + " " +
             std::to_string(clearText));
  }

  bool inUse = false;

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

class RecordingChannelAttr : public IChannelAttr {
 public:
  RecordingChannelAttr(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IChannelAttr", parent) {}
  QWidget* Window() override { return window_.Get(); }
  void ShowAttr(intptr_t a, intptr_t b) override {
    // Both values are written as signed decimals in argument order without a check, so a -1 shows
    // as -1.
    log_.Add("IChannelAttr::ShowAttr " + std::to_string(a) + " " + std::to_string(b));
  }
  void Close() override { log_.Add("IChannelAttr::Close"); }

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

class RecordingProgress : public IProgress {
 public:
  RecordingProgress(PanelLog& log, QWidget* parent) : log_(log), window_(log, "IProgress", parent) {}
  QWidget* Window() override { return window_.Get(); }
  void SetProgress(int value) override { log_.Add("IProgress::SetProgress " + std::to_string(value)); }

 private:
  PanelLog& log_;
  RecordingWindow window_;
};

// The double has no window, so its constructor takes no parent.
class RecordingPasswordModify : public IPasswordModify {
 public:
  explicit RecordingPasswordModify(PanelLog& log) : log_(log) {}
  // Returns at once without showing anything or waiting for input, and ignores the parent. The
  // result and both passwords must therefore be set before the dialog under test calls Run.
  int Run(QWidget*) override {
    log_.Add("IPasswordModify::Run");
    return result;
  }
  std::string GetOldPassword() override { return oldPassword; }
  std::string GetNewPassword() override { return newPassword; }

  // By default the run counts as cancelled, so a test of a changed password must set this as well
  // as the two texts.
  int result = 2;  // IDCANCEL
  std::string oldPassword;
  std::string newPassword;

 private:
  PanelLog& log_;
};

// One object answers for the bar and for three pages. Each page has its own RecordingWindow with
// its own name, so messages sent to a page can be told from those sent to the bar or another page.
class RecordingBottomBar : public IBottomBar {
 public:
  RecordingBottomBar(PanelLog& log, QWidget* parent)
      : log_(log),
        window_(log, "IBottomBar", parent),
        decoderPage_(log, "CNvdOperateDlg", parent),
        emapPage_(log, "CEmapDlg", parent),
        recordManager_(log, "CRecordManageDlg", parent) {}
  QWidget* Window() override { return window_.Get(); }
  void ApplyRights() override { log_.Add("IBottomBar::ApplyRights"); }
  void ShowNvdManageDlg() override { log_.Add("IBottomBar::ShowNvdManageDlg"); }
  void ShowNvdOperateDlg() override { log_.Add("IBottomBar::ShowNvdOperateDlg"); }
  void ShowVORNManageDlg() override { log_.Add("IBottomBar::ShowVORNManageDlg"); }
  void ShowDecodeCardManageDlg() override { log_.Add("IBottomBar::ShowDecodeCardManageDlg"); }
  void ShowAlarmPlanDlg() override { log_.Add("IBottomBar::ShowAlarmPlanDlg"); }
  void ShowAlarmConfigDlg() override { log_.Add("IBottomBar::ShowAlarmConfigDlg"); }
  void ShowRecordPlanDlg() override { log_.Add("IBottomBar::ShowRecordPlanDlg"); }
  void ShowEmapManageDlg() override { log_.Add("IBottomBar::ShowEmapManageDlg"); }
  void ShowLogQueryDlg() override { log_.Add("IBottomBar::ShowLogQueryDlg"); }
  void ShowUserManageDlg() override { log_.Add("IBottomBar::ShowUserManageDlg"); }
  void ShowExtScreenManageDlg() override { log_.Add("IBottomBar::ShowExtScreenManageDlg"); }
  void ShowSystemConfigDlg() override { log_.Add("IBottomBar::ShowSystemConfigDlg"); }
  void ShowAlarmRecordDlg() override { log_.Add("IBottomBar::ShowAlarmRecordDlg"); }
  void ShowRecordManage(int page) override { log_.Add("IBottomBar::ShowRecordManage " + std::to_string(page)); }
  void ShowRecordManageDlgAt(int deviceId, int channel) override {
    log_.Add("IBottomBar::ShowRecordManageDlgAt " + std::to_string(deviceId) + " " + std::to_string(channel));
  }
  void ShowRecordPlanDlgAt(int deviceId, int channel) override {
    log_.Add("IBottomBar::ShowRecordPlanDlgAt " + std::to_string(deviceId) + " " + std::to_string(channel));
  }
  void ShowEmapPage() override { log_.Add("IBottomBar::ShowEmapPage"); }
  void ShowDecoderPage(bool show) override {
    log_.Add(std::string("IBottomBar::ShowDecoderPage ") + (show ? "1" : "0"));
  }
  // With pagesHaveWindows false the decoder and map pages report no receiver, which lets a test
  // take the caller's path for a page that is not there. RecordManager does not look at the flag
  // and still returns its receiver.
  QObject* DecoderPage() override { return pagesHaveWindows ? decoderPage_.Receiver() : nullptr; }
  void SelectDecoder(int decoderId) override { log_.Add("IBottomBar::SelectDecoder " + std::to_string(decoderId)); }
  QObject* EmapPage() override { return pagesHaveWindows ? emapPage_.Receiver() : nullptr; }
  QObject* RecordManager() override { return recordManager_.Receiver(); }
  // Logged under CEmapDlg although it is called on the bar, so Count("IBottomBar::") misses it;
  // the same holds for the other map calls and for the CNvdOperateDlg lines below.
  void FlashAlarmItem(int deviceId, int index, int kind) override {
    log_.Add("CEmapDlg::FlashAlarmItem " + std::to_string(deviceId) + " " + std::to_string(index) + " " +
             std::to_string(kind));
  }
  void ReleaseMap() override { log_.Add("CEmapDlg::ReleaseMap"); }
  void ReloadMap() override { log_.Add("CEmapDlg::ReloadMap"); }
  void DropOnDecoderPage(intptr_t item, intptr_t handle) override {
    log_.Add("CNvdOperateDlg::Drop " + std::to_string(item) + " " + std::to_string(handle));
  }
  void ShowNoDecoder() override { log_.Add("CNvdOperateDlg::ShowNoDecoder"); }
  // A fixed title, returned without a log line, so a test can expect this exact text.
  std::string RecordManageTitle() override { return "Record Manage"; }
  void ClosePopups() override { log_.Add("IBottomBar::ClosePopups"); }

  bool pagesHaveWindows = true;

 private:
  PanelLog& log_;
  RecordingWindow window_;
  RecordingWindow decoderPage_;
  RecordingWindow emapPage_;
  RecordingWindow recordManager_;
};

// Most of these lines have no class prefix, and OutputViewWindows is written under CExtScrVideo,
// so a search for "IExtScreens::" finds nothing.
class RecordingExtScreens : public IExtScreens {
 public:
  explicit RecordingExtScreens(PanelLog& log) : log_(log) {}
  void CreateExtScreens() override { log_.Add("CreateExtScreens"); }
  void DestroyExtScreens() override { log_.Add("DestroyExtScreens"); }
  void StopAllExtScreens() override { log_.Add("StopAllExtScreens"); }
  void RefreshExtScreens() override { log_.Add("RefreshExtScreens"); }
  void SetExtScreensModal(bool modal) override {
    log_.Add(std::string("SetExtScreensModal ") + (modal ? "1" : "0"));
  }
  // Returns a copy of names. CreateExtScreens and DestroyExtScreens do not touch the list, so the
  // screens that seem to exist are those the test put in.
  std::vector<std::string> ScreenNames() override { return names; }
  void OutputViewWindows(int screen, int window, int source) override {
    log_.Add("CExtScrVideo::OutputViewWindows " + std::to_string(screen) + " " + std::to_string(window) + " " +
             std::to_string(source));
  }

  std::vector<std::string> names;

 private:
  PanelLog& log_;
};

// The raw pointers into the set the main dialog owns, for tests to set answers on.
struct RecordingPanelSet {
  // The pointers are null until the factory has run and own nothing. They dangle once the owner of
  // the ShellPanels destroys it, so they must not be used after that.
  RecordingRightBar* rightBar = nullptr;
  RecordingBottomBar* bottomBar = nullptr;
  RecordingAlarmVideo* alarmVideo = nullptr;
  RecordingChannelAttr* channelAttr = nullptr;
  RecordingPasswordModify* passwordModify = nullptr;
  RecordingExtScreens* extScreens = nullptr;
};

// A panels factory for MainDlgParts::panels that fills `set` as it builds.
inline auto RecordingPanelsFactory(PanelLog& log, RecordingPanelSet& set) {
  // Both captures are references and the function runs later, so log and set must still exist when
  // it is called. A second call overwrites set with pointers to the new doubles. The core and the
  // config are ignored.
  return [&log, &set](QWidget* parent, CClientCore&, CClientConfig&) {
    ShellPanels panels;
    auto rightBar = std::make_unique<RecordingRightBar>(log, parent);
    auto bottomBar = std::make_unique<RecordingBottomBar>(log, parent);
    auto alarmVideo = std::make_unique<RecordingAlarmVideo>(log, parent);
    auto channelAttr = std::make_unique<RecordingChannelAttr>(log, parent);
    auto password = std::make_unique<RecordingPasswordModify>(log);
    auto extScreens = std::make_unique<RecordingExtScreens>(log);
    // This has to come before the moves below: a moved-from unique_ptr is null, so get() would
    // then store null pointers. The order follows the fields of RecordingPanelSet; as each has its
    // own pointer type, a swapped pair does not compile.
    set = {rightBar.get(), bottomBar.get(), alarmVideo.get(), channelAttr.get(), password.get(), extScreens.get()};
    panels.rightBar = std::move(rightBar);
    panels.bottomBar = std::move(bottomBar);
    panels.alarmVideo = std::move(alarmVideo);
    panels.channelAttr = std::move(channelAttr);
    // Not part of RecordingPanelSet, so a test sees the progress double only through its log
    // lines.
    panels.progress = std::make_unique<RecordingProgress>(log, parent);
    panels.passwordModify = std::move(password);
    panels.extScreens = std::move(extScreens);
    return panels;
  };
}

}  // namespace tavix::test
