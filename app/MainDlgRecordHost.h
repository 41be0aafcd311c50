/*
 * Lets the record pages drive the main dialog through an interface, so they need not know its
 * class. The object holds nothing but a reference to that dialog, and each call goes straight
 * through it.
 */
#pragma once
// The record management window's and its pages' view of the main dialog.
#include "View/records/RecordPages.h"

namespace tavix {

class CMainDlg;

class MainDlgRecordHost : public IRecordPagesHost {
 public:
  explicit MainDlgRecordHost(CMainDlg& main) : main_(main) {}

  int PlayBackByTime(int window, int deviceId, int channel, const NetSdkTime& start, const NetSdkTime& end) override;
  int PlayRemoteFile(int window, int deviceId, const NetSdkRecordFile& record) override;
  int PlayRemoteFiles(int window, int deviceId, const std::vector<NetSdkRecordFile>& records) override;
  int PlayLocalFile(int window, int deviceId, int channel, const std::string& path) override;
  int PlayLocalFiles(int window, int deviceId, int channel, const std::vector<std::string>& paths) override;
  int PlaybackControl(int window, int command, int value) override;
  void SelectNextPlaybackWindow() override;
  void PopupNotice(const std::string& title, const std::string& text, int kind, int appearMs, int stayMs,
                   int disappearMs, int spare) override;
  void StartFileBackup() override;
  // Makes a new preview on each call and hands its ownership to the caller.
  std::unique_ptr<IPreviewPicture> MakePreviewPicture(QWidget* parent) override;

 private:
  // Not owned: the main dialog must outlive this object, and the reference cannot be pointed at
  // another one.
  CMainDlg& main_;
};

}  // namespace tavix
