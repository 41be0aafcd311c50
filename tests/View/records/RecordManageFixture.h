/*
 * Lets tests run the record management window without real playback or real pages and then look at
 * what it asked for. The fixture builds the window over a table of 16 playback windows that a test
 * edits between calls. Requests to playback land in a list of call texts or in a separate list of
 * control commands, while the five pages share one log. Messages to the main window wait as Qt
 * events until the test collects them. The window owns the playback double and the fixture keeps
 * only a plain pointer to it, so that pointer is valid no longer than the window.
 */
#pragma once
// Doubles for the record management window and its playback bars: the playback windows
// as a table the test fills (every call recorded), a recording main window, tab pages that
// record what the window asks of them, and a fixture that builds the window on the
// generated skin with its timers stopped (tests call OnTimer themselves).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "View/records/CPlayControlByTimeDlg.h"
#include "View/records/CPlayControlDlg.h"
#include "View/records/CRecordManageDlg.h"
#include "View/records/CRecordManageDlgPlayback.h"
#include "View/records/RecordPages.h"
#include "platform/AppMessages.h"
#include "sdk/chronosel/CChronosel.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "tests/support/Artefacts.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/RecordPagesDoubles.h"

namespace tavix::test {

// Methods that look into the tables index them directly, so a window must be 0 to 15; only
// GetPlaybackWindowInfo checks the range itself.
class FakePlayback : public IRecordPlayback {
 public:
  FakePlayback() {
    for (auto& map : maps) map.reset();
  }

  // A window playing: kind 3 (device) or 5 (local file), with its handle set.
  VideoWndInfo& Play(int window, int kind, uint32_t sizeKb = 0) {
    // Only the first picture is filled in. The handle follows the window, so window 2 gets 102 and
    // windows can be told apart.
    VideoWndInfo& info = windows[static_cast<size_t>(window)];
    info.pictures[0].kind = kind;
    info.pictures[0].realPlayHandle = 100 + window;
    info.pictures[0].deviceId = 1;
    info.pictures[0].recordBlock.sizeKb = sizeKb;
    return info;
  }
  SubWndInfo& Picture(int window) { return windows[static_cast<size_t>(window)].pictures[0]; }
  // Makes DayQueryPrepared and ReadDayMap succeed for this window. A second call, or
  // CancelDayQuery, frees the map, so an earlier returned reference must not be used after it.
  RecordDayMap& PrepareMap(int window, uint8_t fill = kDayMapUnknown) {
    auto& map = maps[static_cast<size_t>(window)];
    map = std::make_unique<RecordDayMap>();
    map->fill(fill);
    return *map;
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      // Matches only at the start of the text. "stop 1" also finds "stop 12", so a prefix that
      // ends in a number may need a trailing space when more values follow it.
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }

  int GetPlaybackWindowInfo(int window, VideoWndInfo& out) override {
    if (window < 0 || window >= 16) return -1;
    // Hands out a copy: a caller sees later changes to the table only by asking again. On a bad
    // index the output stays untouched.
    out = windows[static_cast<size_t>(window)];
    return 0;
  }
  int PlaybackControl(int window, int command, int value) override {
    // Goes to commands, not calls, so Calls() does not find it. The result is looked up by window
    // alone: one entry in controlResults answers every command to that window, and without an
    // entry the answer is 0.
    commands.push_back({window, command, value});
    auto it = controlResults.find(window);
    return it != controlResults.end() ? it->second : 0;
  }
  // Records the request but leaves the table alone: the window keeps its handle until the test
  // changes it.
  int StopPlaybackWindow(int window) override { return Log("stop", window), 0; }
  int ClearPlaybackFileList(int window) override { return Log("clear", window), 0; }
  int SetPlaybackWindowSound(int window, int on) override {
    Log("sound", window, on);
    return soundResult;
  }
  std::string SnapshotPlaybackWindow(int window) override {
    Log("snapshot", window);
    return snapshotPath;
  }
  int SetPlaybackWindowDisplayRegion(int window, int region, const PlaySdkRect& rect, const PlaySdkRect&, intptr_t,
                                     int enable) override {
    // The second rectangle and the handle-sized argument are left out of the text. Region 1 of
    // window 0 with corners 10,20 and 30,40, enabled, reads "region 0 1 10 20 30 40 1".
    Log("region", window, region, rect.left, rect.top, rect.right, rect.bottom, enable);
    return 0;
  }
  int PlayNextFile(int window, intptr_t) override {
    Log("next", window);
    // Any other result leaves the picture's speed and counters as they were.
    if (nextResult == 0) {
      // The next item starts at normal speed.
      Picture(window).speedLevel = 3;
      Picture(window).bytesFed = 0;
      Picture(window).doneKb = 0;
    }
    return nextResult;
  }
  int IsPlaybackDrained(int window) override { return drained[static_cast<size_t>(window)]; }
  int RefreshPlaybackPort(int window) override { return Log("refresh", window), 0; }
  int GetAssociatedWindows(int window, std::vector<int>& out) override {
    // There is a single group. Each member gets the whole group, itself included; a window outside
    // it gets -1 and an untouched output.
    for (int w : associated) {
      if (w == window) {
        out = associated;
        return 0;
      }
    }
    return -1;
  }
  int SwapWindows(int a, int b) override { return Log("swap", a, b), 0; }
  int GetPlaybackFileList(int window, int* current, std::vector<SubWndInfo>& items) override {
    Log("files", window);
    // The same list goes to every window; current may be null, and then the index is not reported.
    items = fileList;
    if (current) *current = currentFile;
    return 0;
  }
  int PlayFileFromList(int window, intptr_t, int index) override { return Log("playlist", window, index), 0; }
  int GetPlaybackTimeOfDay(int window, int* h, int* m, int* s) override {
    // timeOfDay counts seconds since midnight: 3725 gives 1 h, 2 min, 5 s. The three pointers must
    // not be null.
    Log("time", window);
    *h = timeOfDay / 3600;
    *m = timeOfDay / 60 % 60;
    *s = timeOfDay % 60;
    return 0;
  }
  std::string GetPlaybackErrorText(int code) override { return "error " + std::to_string(code) + "\n\n"; }
  void CancelDayQuery(int window) override {
    Log("cancel", window);
    maps[static_cast<size_t>(window)].reset();
  }
  bool DayQueryPrepared(int window) override { return maps[static_cast<size_t>(window)] != nullptr; }
  bool ReadDayMap(int window, const std::function<void(const RecordDayMap&)>& read) override {
    const auto& map = maps[static_cast<size_t>(window)];
    // Without a prepared map the callback is not run. Otherwise it runs before the return, and the
    // map is valid only inside it.
    if (!map) return false;
    read(*map);
    return true;
  }

  std::array<VideoWndInfo, 16> windows{};
  // A null entry means that no day query is prepared for the window.
  std::array<std::unique_ptr<RecordDayMap>, 16> maps;
  std::array<int, 16> drained{};
  std::vector<int> associated;
  std::vector<SubWndInfo> fileList;
  int currentFile = 0;
  int soundResult = 0;
  int nextResult = 0;
  int timeOfDay = 0;
  std::string snapshotPath;
  std::map<int, int> controlResults;
  std::vector<Command> commands;
  // Texts in call order, such as "swap 0 3". Queries like IsPlaybackDrained and ReadDayMap leave
  // no entry.
  std::vector<std::string> calls;
  // Set it and keep a second pointer to read calls made while the window is being destroyed; it
  // receives only what is logged after it is set.
  std::shared_ptr<std::vector<std::string>> shared;  // a copy of the calls that outlives the double

 private:
  // Appends each value after a space, so Log("swap", 0, 3) stores "swap 0 3". It returns nothing,
  // which is why the one-line callers add ", 0" for their result.
  template <typename... Values>
  void Log(const std::string& name, Values... values) {
    std::string text = name;
    ((text += " " + std::to_string(values)), ...);
    calls.push_back(text);
    if (shared) shared->push_back(text);
  }
};

// A tab page: a labelled widget and the container's calls on it.
class FakePage : public IRecordPage {
 public:
  FakePage(QWidget* tab, IRecordManage& container, const std::string& name, std::vector<std::string>& log)
      : container_(container), name_(name), log_(log) {
    window_ = new QLabel(QString::fromStdString(name), tab);
    window_->setAlignment(Qt::AlignCenter);
    window_->setStyleSheet(QStringLiteral("QLabel { color: white; border: 1px solid gray; }"));
  }
  // The label is also a child of the tab. Deleting it here detaches it from the tab, so the page
  // has to go before the tab does.
  ~FakePage() override { delete window_; }
  QWidget* Window() override { return window_; }
  void ResetDevices() override { Log("reset"); }
  void LockToDevice(int deviceId, int channel) override {
    Log("lock " + std::to_string(deviceId) + " " + std::to_string(channel));
  }
  void SetResetOnShow() override { Log("resetOnShow"); }
  void ClosePreview() override { Log("closePreview"); }
  void RefreshList() override { Log("refresh"); }
  IRecordManage& Container() { return container_; }

 private:
  void Log(const std::string& what) { log_.push_back(name_ + " " + what); }
  IRecordManage& container_;
  QLabel* window_;
  std::string name_;
  // Refers to the fixture's log, which therefore has to outlive the page.
  std::vector<std::string>& log_;
};

// Stops the one-second timers of a window and its bars: tests drive them.
inline void StopTimers(QObject& root) {
  // Finds timers by object name at any depth below root. It reaches only those that exist now; one
  // created later would run.
  for (QTimer* timer : root.findChildren<QTimer*>(QStringLiteral("timer1"))) timer->stop();
}

inline std::filesystem::path ArtefactDir() { return ArtefactFolder("records"); }

// The order must match the order array in Makers, which pairs names and makers by index.
inline const char* const kPageNames[5] = {"device", "linkage", "local", "download", "conversion"};

class RecordManageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the window is built, so that messages posted during construction have a receiver
    // too.
    platform::SetMainWindowTarget(&mainWindow);
    auto owned = std::make_unique<FakePlayback>();
    // Taken before the move below, after which owned is empty.
    playback = owned.get();
    dlg = std::make_unique<CRecordManageDlg>(std::move(owned), skin.Config(), host, Makers());
    StopTimers(*dlg);
  }
  void TearDown() override {
    // The window goes while the main window target is still set, so what it posts on closing has a
    // receiver. From here on playback dangles.
    dlg.reset();
    platform::SetMainWindowTarget(nullptr);
  }

  RecordPageMakers Makers() {
    RecordPageMakers makers;
    RecordPageMakers::Maker* order[5] = {&makers.device, &makers.linkage, &makers.local, &makers.download,
                                         &makers.conversion};
    for (int i = 0; i < 5; ++i) {
      // Captured by value below, because the maker lives on after this round of the loop.
      const std::string name = kPageNames[i];
      *order[i] = [this, name](QWidget* tab, IRecordManage& container) -> IRecordPage* {
        madeOn.push_back(tab);
        return new FakePage(tab, container, name, pageLog);
      };
    }
    return makers;
  }

  vistagrid::CVistagrid& Grid() { return *dlg->Grid()->Control(); }
  chronosel::CChronosel& DayBar() { return *dlg->TimeBar()->DayBar().Control(); }
  std::vector<std::string> TakePageLog() { return std::exchange(pageLog, {}); }
  std::vector<std::tuple<uint32_t, intptr_t, intptr_t>> Posted() {
    // Delivers the waiting messages now, without an event loop; the receiver then fills posted,
    // which the next line hands over and empties.
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return std::exchange(posted, {});
  }

  GeneratedSkin skin;
  std::vector<std::string> pageLog;
  std::vector<QWidget*> madeOn;
  RecordingPagesHost host;
  FakePlayback* playback = nullptr;
  std::vector<std::tuple<uint32_t, intptr_t, intptr_t>> posted;
  // Declared after posted, so it is destroyed before the list its callback writes to.
  platform::AppMessageReceiver mainWindow{
      [this](uint32_t m, intptr_t w, intptr_t l) { posted.emplace_back(m, w, l); }};
  std::unique_ptr<CRecordManageDlg> dlg;
};

}  // namespace tavix::test
