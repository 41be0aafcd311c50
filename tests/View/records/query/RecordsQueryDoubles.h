#pragma once
// Doubles of the record management window and of the main window for the device record
// page: the container keeps a real playback grid and records what the page asks of it; the
// main window plays through the core into the grid's windows, as the program's does, and
// records each call (a window may be made to fail with a given code).
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "View/records/RecordPages.h"
#include "core/CClientCore.h"
#include "sdk/vistagrid/CVistagridctrl1.h"

namespace tavix::test {

class FakeRecordManage : public IRecordManage {
 public:
  FakeRecordManage() {
    host_.setAttribute(Qt::WA_DontShowOnScreen);
    host_.resize(640, 480);
    grid_.Create(&host_);
    grid_.SetShortOption(16);
    grid_.SetSplitCount(4);
    grid_.SelectWindow(0);
  }

  void SelectPage(int index) override { pages.push_back(index); }
  // As the record management window lays out its grid: 4, 9 or 16 windows.
  void SetWindowLayout(int reset, int channelCount) override {
    layouts.push_back({reset, channelCount});
    const int n = reset ? 4 : std::min(channelCount, 16);
    grid_.SetSplitCount(n <= 4 ? 4 : n <= 9 ? 9 : 16);
  }
  void OnDayQueryMessage(int window) override { dayMessages.push_back(window); }
  void ShowDayBar(int window) override { dayBars.push_back(window); }
  void RefreshConversionList() override { ++conversionRefreshes; }
  vistagrid::CVistagridctrl1* Grid() override { return &grid_; }

  std::vector<int> pages;
  std::vector<std::pair<int, int>> layouts;
  std::vector<int> dayMessages;
  std::vector<int> dayBars;
  int conversionRefreshes = 0;

 private:
  QWidget host_;
  vistagrid::CVistagridctrl1 grid_;
};

struct PlayCall {
  std::string kind;  // "time", "file", "files"
  int window = 0;    // as asked (-1: the selected one)
  int deviceId = 0;
  int channel = 0;
  size_t records = 0;
  bool operator==(const PlayCall&) const = default;
};

class CorePagesHost : public IRecordPagesHost {
 public:
  CorePagesHost(CClientCore& core, IRecordManage& container) : core_(core), container_(container) {}

  int PlayBackByTime(int window, int deviceId, int channel, const NetSdkTime& start, const NetSdkTime& end) override {
    calls.push_back({"time", window, deviceId, channel, 1});
    const int w = Resolve(window);
    if (w < 0) return -101;
    if (failures.count(w)) return failures.at(w);
    core_.ClearPlaybackFileList(w);
    return core_.OpenPlaybackByTime(w, container_.Grid()->GetWindowHandle(w), deviceId, channel, start, end);
  }
  int PlayRemoteFile(int window, int deviceId, const NetSdkRecordFile& record) override {
    calls.push_back({"file", window, deviceId, record.channel, 1});
    return Files(window, deviceId, {record});
  }
  int PlayRemoteFiles(int window, int deviceId, const std::vector<NetSdkRecordFile>& records) override {
    calls.push_back({"files", window, deviceId, records.empty() ? -1 : records.front().channel, records.size()});
    return Files(window, deviceId, records);
  }
  int PlayLocalFile(int, int, int, const std::string&) override { return -1; }
  int PlayLocalFiles(int, int, int, const std::vector<std::string>&) override { return -1; }
  int PlaybackControl(int window, int command, int value) override { return core_.PlaybackControl(window, command, value); }
  void SelectNextPlaybackWindow() override {}
  void PopupNotice(const std::string&, const std::string&, int, int, int, int, int) override {}
  void StartFileBackup() override {}
  std::unique_ptr<IPreviewPicture> MakePreviewPicture(QWidget*) override { return nullptr; }

  std::vector<PlayCall> calls;
  std::map<int, int> failures;  // window -> result of PlayBackByTime

 private:
  int Resolve(int window) { return window == -1 ? container_.Grid()->GetSelectedWindow() : window; }
  int Files(int window, int deviceId, const std::vector<NetSdkRecordFile>& records) {
    const int w = Resolve(window);
    if (w < 0) return -101;
    core_.ClearPlaybackFileList(w);
    return core_.PlayDeviceFiles(w, container_.Grid()->GetWindowHandle(w), deviceId, records);
  }

  CClientCore& core_;
  IRecordManage& container_;
};

}  // namespace tavix::test
