#pragma once
// The main window for the device record page: it plays through the core into the record
// management window's grid, as the program's does, and records each call (a window may be
// made to fail with a given code). The record management window is the shared double with
// its grid.
#include <map>
#include <string>
#include <vector>

#include "View/records/RecordPages.h"
#include "core/CClientCore.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "tests/support/RecordPagesDoubles.h"

namespace tavix::test {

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
