#pragma once
// Doubles of the record pages' surroundings: the main window's services (plays, playback
// commands, notices, backups and preview windows recorded, play answers scripted) and the
// record management window (pages, layouts, day messages and conversion refreshes
// recorded; on request a real playback grid that follows the layouts asked).
#include <QWidget>

#include <algorithm>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "View/records/RecordPages.h"
#include "sdk/vistagrid/CVistagridctrl1.h"
#include "tests/support/RecordingPreview.h"

namespace tavix::test {

// A local play as the main window was asked it: one file ("file") or a list ("files").
struct LocalPlay {
  std::string kind;
  int window = 0;
  int deviceId = 0;
  int channel = 0;
  std::vector<std::string> paths;
  bool operator==(const LocalPlay&) const = default;
};

// One playback command as it reached the core or the main window.
struct Command {
  int window = 0;
  int command = 0;
  int value = 0;
  bool operator==(const Command&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Command& c) {
  return out << "{" << c.window << ", " << c.command << ", " << c.value << "}";
}

struct Notice {
  std::string title;
  std::string text;
  int kind = 0;
  int appear = 0;
  int stay = 0;
  int disappear = 0;
  int spare = 0;
  bool operator==(const Notice&) const = default;
  // kind, appear, stay, disappear, spare
  std::vector<int> Values() const { return {kind, appear, stay, disappear, spare}; }
};

class RecordingPagesHost : public IRecordPagesHost {
 public:
  int PlayBackByTime(int, int, int, const NetSdkTime&, const NetSdkTime&) override { return Answer(); }
  int PlayRemoteFile(int, int, const NetSdkRecordFile&) override { return Answer(); }
  int PlayRemoteFiles(int, int, const std::vector<NetSdkRecordFile>&) override { return Answer(); }
  int PlayLocalFile(int window, int deviceId, int channel, const std::string& path) override {
    plays.push_back({"file", window, deviceId, channel, {path}});
    calls.push_back("play " + Numbers(window, deviceId, channel) + " " + path);
    return Answer();
  }
  int PlayLocalFiles(int window, int deviceId, int channel, const std::vector<std::string>& paths) override {
    plays.push_back({"files", window, deviceId, channel, paths});
    std::string text = "play list " + Numbers(window, deviceId, channel);
    for (const std::string& p : paths) text += " " + p;
    calls.push_back(text);
    return Answer();
  }
  int PlaybackControl(int window, int command, int value) override {
    commands.push_back({window, command, value});
    return 0;
  }
  void SelectNextPlaybackWindow() override {
    ++nextWindows;
    calls.push_back("next");
  }
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override {
    notices.push_back({title, text, kind, appearMs, stayMs, disappearMs, spare});
  }
  void StartFileBackup() override {
    ++backupsStarted;
    calls.push_back("backup");
  }
  std::unique_ptr<IPreviewPicture> MakePreviewPicture(QWidget* parent) override {
    auto preview = std::make_unique<RecordingPreview>(parent);
    lastPreview = preview.get();
    ++previewsMade;
    return preview;
  }

  // Every play answers the next of playAnswers, once they are used up playResult.
  std::deque<int> playAnswers;
  int playResult = 0;
  std::vector<LocalPlay> plays;
  std::vector<Command> commands;
  std::vector<Notice> notices;
  // The local plays ("play W D C path", "play list W D C paths..."), next-window steps
  // ("next") and backups ("backup") in the order asked.
  std::vector<std::string> calls;
  int nextWindows = 0;
  int backupsStarted = 0;
  int previewsMade = 0;
  RecordingPreview* lastPreview = nullptr;

 private:
  static std::string Numbers(int window, int deviceId, int channel) {
    return std::to_string(window) + " " + std::to_string(deviceId) + " " + std::to_string(channel);
  }
  int Answer() {
    if (playAnswers.empty()) return playResult;
    const int answer = playAnswers.front();
    playAnswers.pop_front();
    return answer;
  }
};

class FakeRecordManage : public IRecordManage {
 public:
  // withGrid: a real playback grid, laid out as the record management window lays out its
  // own (4, 9 or 16 windows, the first selected); without it Grid() is null.
  explicit FakeRecordManage(bool withGrid = false) {
    if (!withGrid) return;
    host_ = std::make_unique<QWidget>();
    host_->setAttribute(Qt::WA_DontShowOnScreen);
    host_->resize(640, 480);
    grid_ = std::make_unique<vistagrid::CVistagridctrl1>();
    grid_->Create(host_.get());
    grid_->SetShortOption(16);
    grid_->SetSplitCount(4);
    grid_->SelectWindow(0);
  }
  void SelectPage(int index) override {
    pages.push_back(index);
    calls.push_back("page " + std::to_string(index));
  }
  void SetWindowLayout(int reset, int channelCount) override {
    layouts.push_back({reset, channelCount});
    if (!grid_) return;
    const int n = reset ? 4 : std::min(channelCount, 16);
    grid_->SetSplitCount(n <= 4 ? 4 : n <= 9 ? 9 : 16);
  }
  void OnDayQueryMessage(int window) override { dayMessages.push_back(window); }
  void ShowDayBar(int window) override { dayBars.push_back(window); }
  void RefreshConversionList() override {
    ++conversionRefreshes;
    calls.push_back("refresh");
  }
  vistagrid::CVistagridctrl1* Grid() override { return grid_.get(); }

  std::vector<int> pages;
  std::vector<std::pair<int, int>> layouts;  // reset, channel count
  std::vector<int> dayMessages;
  std::vector<int> dayBars;
  int conversionRefreshes = 0;
  // The page selections ("page N") and conversion refreshes ("refresh") in order.
  std::vector<std::string> calls;

 private:
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<vistagrid::CVistagridctrl1> grid_;  // goes before its host
};

}  // namespace tavix::test
