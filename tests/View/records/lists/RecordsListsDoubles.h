#pragma once
// Doubles of the record pages' surroundings: the main window's services (calls recorded,
// play answers scripted, a preview window that keeps what it shows) and the record
// management window (pages selected, conversion refreshes counted).
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/records/RecordPages.h"
#include "ui/kit/ReportListView.h"

#include "tests/support/Artefacts.h"
#include "tests/support/RecordingPreview.h"

namespace tavix::test {

struct PlayCall {
  std::string kind;  // "file" or "files"
  int window = 0;
  int deviceId = 0;
  int channel = 0;
  std::vector<std::string> paths;
  bool operator==(const PlayCall&) const = default;
};

struct Notice {
  std::string title;
  std::string text;
  std::vector<int> values;  // kind, appear, stay, disappear, spare
};

class RecordingPagesHost : public IRecordPagesHost {
 public:
  int PlayBackByTime(int, int, int, const NetSdkTime&, const NetSdkTime&) override { return Answer(); }
  int PlayRemoteFile(int, int, const NetSdkRecordFile&) override { return Answer(); }
  int PlayRemoteFiles(int, int, const std::vector<NetSdkRecordFile>&) override { return Answer(); }
  int PlayLocalFile(int window, int deviceId, int channel, const std::string& path) override {
    plays.push_back({"file", window, deviceId, channel, {path}});
    return Answer();
  }
  int PlayLocalFiles(int window, int deviceId, int channel, const std::vector<std::string>& paths) override {
    plays.push_back({"files", window, deviceId, channel, paths});
    return Answer();
  }
  int PlaybackControl(int, int, int) override { return 0; }
  void SelectNextPlaybackWindow() override { ++nextWindows; }
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override {
    notices.push_back({title, text, {kind, appearMs, stayMs, disappearMs, spare}});
  }
  void StartFileBackup() override { ++backupsStarted; }
  std::unique_ptr<IPreviewPicture> MakePreviewPicture(QWidget* parent) override {
    auto preview = std::make_unique<RecordingPreview>(parent);
    lastPreview = preview.get();
    ++previewsMade;
    return preview;
  }

  std::deque<int> playAnswers;  // answered in order; 0 once empty
  std::vector<PlayCall> plays;
  std::vector<Notice> notices;
  int nextWindows = 0;
  int backupsStarted = 0;
  int previewsMade = 0;
  RecordingPreview* lastPreview = nullptr;

 private:
  int Answer() {
    if (playAnswers.empty()) return 0;
    const int answer = playAnswers.front();
    playAnswers.pop_front();
    return answer;
  }
};

class FakeRecordManage : public IRecordManage {
 public:
  void SelectPage(int index) override { pages.push_back(index); }
  void SetWindowLayout(int, int) override {}
  void OnDayQueryMessage(int) override {}
  void ShowDayBar(int) override {}
  void RefreshConversionList() override { ++conversionRefreshes; }
  vistagrid::CVistagridctrl1* Grid() override { return nullptr; }

  std::vector<int> pages;
  int conversionRefreshes = 0;
};

// Where the pages' screenshots go.
inline std::filesystem::path RecordArtefacts() { return ArtefactFolder("records"); }

// The texts of shown columns (after the check-box column) that their column cuts.
inline std::vector<std::string> ClippedCells(ui::ReportListView* list) {
  std::vector<std::string> clipped;
  const QFontMetrics metrics(list->font());
  for (int c = 1; c < list->GetColumnCount(); ++c) {
    if (list->isColumnHidden(c)) continue;
    for (int r = 0; r < list->GetItemCount(); ++r) {
      const std::string text = list->GetItemText(r, c);
      if (metrics.horizontalAdvance(QString::fromStdString(text)) > list->columnWidth(c)) clipped.push_back(text);
    }
  }
  return clipped;
}

}  // namespace tavix::test
