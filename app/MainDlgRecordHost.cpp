/*
 * Passes what the record pages ask for on to the main dialog: playback, playback control, notices,
 * backup and picture previews. The calls that return a number hand back the dialog's own result
 * unchanged. Previews work differently: each request builds a new picture dialog, tied to the
 * core's backup list and the start-up worker, behind a wrapper that settles who deletes it.
 */
#include "app/MainDlgRecordHost.h"

#include <QPointer>

#include "app/CAutoRunDlg.h"
#include "app/CMainDlg.h"
#include "app/CPreviewPicture.h"
#include "core/CClientCore.h"

namespace tavix {

namespace {

// A page's own picture preview: the program's preview dialog, backing up through the
// start-up worker.
class PagePreviewPicture : public IPreviewPicture {
 public:
  // The backup callback captures the core by reference, so the core must outlive the dialog, which
  // with a parent can live longer than this wrapper.
  PagePreviewPicture(CClientCore& core, CAutoRunDlg* autoRun, QWidget* parent)
      : dialog_(new CPreviewPicture([&core](const BackupFileItem& item) { return core.AddBackupFile(item); },
                                    autoRun, parent)) {}
  // A dialog with a parent is left to that parent; one without is deleted here. If the parent went
  // first, the QPointer is already null and nothing is deleted twice.
  ~PagePreviewPicture() override {
    if (dialog_ && !dialog_->parent()) delete dialog_.data();
  }
  QWidget* Window() override { return dialog_.data(); }
  // Gives 0 once the dialog has been destroyed.
  int LoadPicture(const std::string& path) override { return dialog_ ? dialog_->LoadPicture(path) : 0; }

 private:
  QPointer<CPreviewPicture> dialog_;  // owned by its parent when it has one
};

}  // namespace

int MainDlgRecordHost::PlayBackByTime(int window, int deviceId, int channel, const NetSdkTime& start,
                                      const NetSdkTime& end) {
  return main_.PlayBackByTime(window, deviceId, channel, start, end);
}

int MainDlgRecordHost::PlayRemoteFile(int window, int deviceId, const NetSdkRecordFile& record) {
  return main_.PlayRemoteFile(window, deviceId, record);
}

int MainDlgRecordHost::PlayRemoteFiles(int window, int deviceId, const std::vector<NetSdkRecordFile>& records) {
  return main_.PlayRemoteFiles(window, deviceId, records);
}

int MainDlgRecordHost::PlayLocalFile(int window, int deviceId, int channel, const std::string& path) {
  return main_.PlayLocalFile(window, deviceId, channel, path);
}

int MainDlgRecordHost::PlayLocalFiles(int window, int deviceId, int channel, const std::vector<std::string>& paths) {
  return main_.PlayLocalFiles(window, deviceId, channel, paths);
}

int MainDlgRecordHost::PlaybackControl(int window, int command, int value) {
  return main_.PlaybackControl(window, command, value);
}

// Moves the main dialog's window selection with a fixed argument of 1.
void MainDlgRecordHost::SelectNextPlaybackWindow() { main_.SelectNextWindow(1); }

void MainDlgRecordHost::PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs,
                                    int stayMs, int disappearMs, int spare) {
  main_.PopupNotice(title, text, kind, appearMs, stayMs, disappearMs, spare);
}

// Does nothing when there is no start-up worker; the caller gets no sign of it.
void MainDlgRecordHost::StartFileBackup() {
  if (CAutoRunDlg* autoRun = main_.AutoRun()) autoRun->StartFileBackup();
}

// The caller owns the wrapper, while a non-null parent owns the dialog inside it. AutoRun() is
// passed on untested, so the dialog may receive a null worker.
std::unique_ptr<IPreviewPicture> MainDlgRecordHost::MakePreviewPicture(QWidget* parent) {
  return std::make_unique<PagePreviewPicture>(main_.Core(), main_.AutoRun(), parent);
}

}  // namespace tavix
