#pragma once
// The picture preview: a snapshot file in a picture control with its path below it.
// Backup copies the file into a chosen folder through the start-up worker's backup job.
// Modeless and kept; OK hides it.
#include <QImage>
#include <functional>
#include <string>

#include "core/BackupFileItem.h"
#include "ui/kit/CTemplateDialog.h"

class QLabel;

namespace tavix {

class CAutoRunDlg;

class CPreviewPicture : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 191;
  static constexpr int kPicture = 1066;
  static constexpr int kPath = 1844;
  static constexpr int kBackup = 101;

  // addBackupFile appends a job to the core's backup list; autoRun copies the list (null:
  // nothing starts the copy).
  CPreviewPicture(std::function<int(const BackupFileItem&)> addBackupFile, CAutoRunDlg* autoRun,
                  QWidget* parent = nullptr);
  ~CPreviewPicture() override;

  // Shows the path and loads the picture by the extension at the end of its name (".bmp",
  // ".ico", ".jpg", ".jpeg"). 1 when it shows; 0 (the picture cleared) otherwise.
  int LoadPicture(const std::string& path);
  // Asks for a folder and queues the copy of the picture into it.
  void OnBackup();

  const std::string& Path() const { return path_; }
  const QImage& Bitmap() const { return bitmap_; }
  QLabel* PictureControl() const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  std::function<int(const BackupFileItem&)> addBackupFile_;
  CAutoRunDlg* autoRun_;
  QImage bitmap_;  // what the picture control shows
  std::string path_;
};

}  // namespace tavix
