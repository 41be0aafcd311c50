#pragma once
// The picture editor of the picture manager: the operator names one picture and chooses its
// JPEG file (Browse), in add or modify mode; OK validates and hands the picture to the
// manager, OK and Cancel hide the editor. It also carries the connection that uploads
// pictures: its own HTTP processor with a worker thread, whose outcome callbacks only note
// the outcome of the upload the manager waits for.
#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "controls/atlaseditor/dialogs/CEditorDialog.h"
#include "net/PicTransfer.h"

namespace tavix::atlaseditor {

class CEditPicDlg;
struct PICITEM;

class CPicEditDlg : public CEditorDialog, public net::IHTTPFileListener {
 public:
  static constexpr int kTemplateId = 203;
  static constexpr int kName = 210;
  static constexpr int kDescription = 211;
  static constexpr int kPath = 212;
  static constexpr int kBrowse = 213;
  static constexpr int kPreview = 214;
  static constexpr int kTitle = 215;
  static constexpr int kCancel = 2;
  static constexpr int kModeAdd = 1;
  static constexpr int kModeModify = 0;
  static constexpr const char* kFileFilter = "JEPG(*.jpeg;*.jpg)|*.jpeg;*.jpg||";

  // How an upload ended.
  enum class UploadOutcome { Finished, Failed, TimedOut };

  // connectWaitMs: how long the upload connection may take to open.
  explicit CPicEditDlg(CEditPicDlg& manager, QWidget* parent = nullptr,
                       int connectWaitMs = net::HTTPFileProcessor::kDefaultConnectWaitMs);
  ~CPicEditDlg() override;

  // Modify mode for a row of the manager: its id, name, title and description; the picture
  // path is its file in the maps folder of its flag (none for a file name that is not a
  // plain name), and the opening name its name.
  void SetModifyMode(const PICITEM& row);
  int Mode() const { return mode_; }
  int32_t PictureId() const { return pictureId_; }
  bool NewFile() const { return newFile_; }

  // Shows the picture of the path in the preview, or clears it.
  void ShowPreview(const std::string& path);
  bool HasPreview() const { return !previewImage_.isNull(); }
  const QImage& PreviewImage() const { return previewImage_; }

  void OnBrowse();
  // The validation of OK; true when it passed (the values are then trimmed and the file
  // name taken from the path).
  bool Validate();

  // The upload connection, used by the manager: BeginUpload before starting a request,
  // then WaitUpload for that request's sequence number.
  net::HTTPFileProcessor& Processor() { return processor_; }
  void BeginUpload();
  UploadOutcome WaitUpload(int sequence, int waitMs);

  // IHTTPFileListener, on the processor's worker thread.
  int onFileData(int32_t user, int sequence, const char* data, int length, int contentLength) override;
  int onFileFinished(int32_t user, int sequence) override;
  int onFileFailed(int32_t user, int sequence, int reason) override;

  std::string name;         // 210
  std::string title;        // 215
  std::string picturePath;  // 212 (read-only; set by Browse)
  std::string description;  // 211 (hidden)
  std::string openingName;
  std::string fileName;     // name and extension of the chosen file

 protected:
  void OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnOK() override;

 private:
  CEditPicDlg& manager_;
  int mode_ = kModeAdd;
  int32_t pictureId_ = 0;
  bool newFile_ = false;
  QImage previewImage_;

  std::mutex uploadLock_;
  std::condition_variable uploadDone_;
  std::map<int, int> outcomes_;  // sequence -> 0 finished, else the failure reason; guarded by uploadLock_
  uint64_t closes_ = 0;          // connection closings seen; guarded by uploadLock_
  uint64_t closesAtBegin_ = 0;   // guarded by uploadLock_
  // Last: destroyed first, so that no callback reaches a half-destroyed dialog.
  net::HTTPFileProcessor processor_;
};

}  // namespace tavix::atlaseditor
