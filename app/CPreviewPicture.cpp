/*
 * Shows one picture file with its path and can hand that file to the backup worker. LoadPicture
 * remembers the path first and then tries to load the picture, so OnBackup works on the last path
 * given even when no picture could be shown. The backup takes two steps, a job added through the
 * callback and then a start of the worker, and either one is skipped when its target was not
 * supplied.
 */
#include "app/CPreviewPicture.h"

#include <QLabel>
#include <algorithm>
#include <cctype>

#include "app/CAutoRunDlg.h"
#include "platform/MessageBox.h"
#include "ui/Choosers.h"
#include "ui/StaticBitmap.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ImageFiles.h"

namespace tavix {

namespace {

ui::DialogTemplate PreviewTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Preview Picture";
  t.cx = 330;
  t.cy = 250;
  // The right edges line up at 323: 7 + 316 for the picture and the path, 273 + 50 for OK.
  t.controls = {
      {CPreviewPicture::kPicture, CtrlKind::Picture, "", 7, 7, 316, 200, 0},
      {CPreviewPicture::kPath, CtrlKind::Edit, "", 7, 212, 316, 12, CtrlStyle::ReadOnly},
      {CPreviewPicture::kBackup, CtrlKind::PushButton, "Backup", 216, 230, 50, 14, 0},
      {platform::IDOK, CtrlKind::DefPushButton, "OK", 273, 230, 50, 14, 0},
  };
  return t;
}

bool IsPictureName(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a folder: "/snap.d/shot" has no extension
  // and is refused.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "bmp" || extension == "ico" || extension == "jpg" || extension == "jpeg";
}

}  // namespace

CPreviewPicture::CPreviewPicture(std::function<int(const BackupFileItem&)> addBackupFile, CAutoRunDlg* autoRun,
                                 QWidget* parent)
    : ui::CTemplateDialog(PreviewTemplate(), parent), addBackupFile_(std::move(addBackupFile)), autoRun_(autoRun) {
  setObjectName(QStringLiteral("CPreviewPicture"));
  if (QLabel* picture = PictureControl()) {
    picture->setScaledContents(false);
    picture->setAlignment(Qt::AlignCenter);
  }
  CenterWindowOnMonitor(nullptr, this);
}

CPreviewPicture::~CPreviewPicture() = default;

QLabel* CPreviewPicture::PictureControl() const { return Item<QLabel>(kPicture); }

int CPreviewPicture::LoadPicture(const std::string& path) {
  path_ = path;
  SetItemText(kPath, path);
  QLabel* picture = PictureControl();
  // A name with another extension gives a null image without the file being opened, and so ends in
  // the clearing branch below.
  const QImage loaded = IsPictureName(path) ? LoadImageFile(path) : QImage();
  if (!loaded.isNull() && picture) {
    QImage shown;
    if (SetStaticBitmap(loaded, shown, picture) == 0) {
      bitmap_ = shown;
      return 1;
    }
  }
  if (picture) {
    picture->clear();
    picture->update();
  }
  return 0;
}

void CPreviewPicture::OnBackup() {
  const std::string folder =
      BrowseForFolder(this, Tr("Select Backup Directory:"), Tr("Select Backup Directory Faild!"));
  // No folder, or no path given yet, ends the backup before a job is added or the worker is
  // started.
  if (folder.empty() || path_.empty()) return;
  // The job is added before the start, so that it is already in the list when the worker begins.
  if (addBackupFile_) addBackupFile_(BackupFileItem{path_, folder, ""});
  if (autoRun_) autoRun_->StartFileBackup();
}

void CPreviewPicture::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kBackup) {
    OnBackup();
  } else if (id == platform::IDOK) {
    hide();
  }
}

}  // namespace tavix
