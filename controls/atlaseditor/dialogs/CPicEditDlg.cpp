/*
 * Edits one library picture for the manager and tracks the outcome of the manager's uploads.
 * SetModifyMode, if used, must come before initialisation, because OnInitDialog chooses caption
 * and preview by mode_; OK then runs Validate and hands the values to AddPicture or ModifyPicture.
 * The upload part spans two threads: the processor's worker records results in outcomes_ and
 * closes_, and WaitUpload sleeps on uploadDone_ until one concerns it. uploadLock_ guards that
 * state, and BeginUpload has to run before the request starts.
 */
#include "controls/atlaseditor/dialogs/CPicEditDlg.h"

#include <QFrame>
#include <QLabel>
#include <chrono>

#include "controls/atlaseditor/dialogs/CEditPicDlg.h"
#include "controls/atlaseditor/dialogs/IPictureLibraryHost.h"
#include "controls/atlaseditor/dialogs/PictureFiles.h"
#include "controls/atlaseditor/dialogs/PicturePreview.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "controls/atlaseditor/model/PictureNames.h"
#include "ui/base/FileUtils.h"
#include "ui/kit/ModalService.h"

namespace tavix::atlaseditor {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

constexpr const char* kPicEditCaption = "Edit Picture!";

ui::DialogTemplate EditorTemplate() {
  using P = CPicEditDlg;
  ui::DialogTemplate t{"Add Picture", 300, 142, {}};
  t.controls.push_back({-1, CtrlKind::Static, "Name:", 7, 9, 40, 9, 0});
  t.controls.push_back({P::kName, CtrlKind::Edit, "", 50, 7, 124, 12, 0});
  t.controls.push_back({-1, CtrlKind::Static, "Title:", 7, 27, 40, 9, 0});
  t.controls.push_back({P::kTitle, CtrlKind::Edit, "", 50, 25, 124, 12, 0});
  t.controls.push_back({-1, CtrlKind::Static, "Picture:", 7, 45, 40, 9, 0});
  t.controls.push_back({P::kPath, CtrlKind::Edit, "", 50, 43, 124, 12, CtrlStyle::ReadOnly});
  t.controls.push_back({P::kBrowse, CtrlKind::PushButton, "Browse", 124, 59, 50, 14, 0});
  // Hidden but still bound: the description travels through this control on each UpdateData, in
  // both directions.
  t.controls.push_back({P::kDescription, CtrlKind::Edit, "", 50, 77, 124, 12, CtrlStyle::Hidden});
  t.controls.push_back({P::kPreview, CtrlKind::Picture, "", 182, 7, 111, 104, 0});
  t.controls.push_back({platform::IDOK, CtrlKind::DefPushButton, "OK", 182, 121, 50, 14, 0});
  t.controls.push_back({P::kCancel, CtrlKind::PushButton, "Cancel", 243, 121, 50, 14, 0});
  return t;
}

void TrimTrailing(std::string& text, const char* set) {
  const size_t end = text.find_last_not_of(set);
  // When the text consists entirely of characters from the set, nothing is found and the whole
  // text is erased.
  text.erase(end == std::string::npos ? 0 : end + 1);
}

// Trailing blanks, then tabs, then apostrophes and line ends.
void TrimValue(std::string& text) {
  // Each set gets one pass, so the order counts: "cat", a tab and a blank lose the blank, then the
  // tab, and leave "cat".
  TrimTrailing(text, " ");
  TrimTrailing(text, "\t");
  TrimTrailing(text, "'\r\n");
}

int PicEditMessage(QWidget* owner, const char* text, const char* caption) {
  return EditorMessageBox(owner, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
}

}  // namespace

CPicEditDlg::CPicEditDlg(CEditPicDlg& manager, QWidget* parent, int connectWaitMs)
    : CEditorDialog(EditorTemplate(), parent), manager_(manager), processor_(1, this, true, connectWaitMs) {
  BindText(kName, name);
  BindText(kTitle, title);
  BindText(kPath, picturePath);
  BindText(kDescription, description);
}

CPicEditDlg::~CPicEditDlg() = default;

// Sets members only; OnInitDialog brings them into the controls.
void CPicEditDlg::SetModifyMode(const PICITEM& row) {
  mode_ = kModeModify;
  pictureId_ = row.id;
  name = row.name;
  title = row.title;
  description = row.description;
  // A file name from the document that could reach outside the maps folder is not opened.
  picturePath = IsPlainPictureName(row.fileName) ? JoinPath(GetMapsFolder(row.inModuleMaps != 0), row.fileName)
                                                 : std::string();
  // Lets Validate tell an unchanged name from a new one, so the row's own name is not reported as
  // used.
  openingName = row.name;
  fileName = row.fileName;
  newFile_ = false;
}

void CPicEditDlg::OnInitDialog() {
  // Set in English before TranslateWindowTexts, which uses it as the key.
  setWindowTitle(QString::fromUtf8(mode_ == kModeAdd ? "Add Picture" : "Modify Picture"));
  TranslateWindowTexts(this);
  UpdateData(false);
  if (openingName.empty()) openingName = name;
  if (auto* preview = Item<QLabel>(kPreview)) {
    preview->setScaledContents(false);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::Box);
  }
  if (mode_ == kModeModify) ShowPreview(picturePath);
}

void CPicEditDlg::OnCommand(int id, int code) {
  if (code == kClicked && id == kBrowse) {
    OnBrowse();
    return;
  }
  if (code == kClicked && id == kCancel) {
    reject();
    return;
  }
  // OK is handled by the base class, which calls OnOK of this class.
  CEditorDialog::OnCommand(id, code);
}

void CPicEditDlg::ShowPreview(const std::string& path) {
  if (auto* preview = Item<QLabel>(kPreview)) previewImage_ = ShowPicturePreview(preview, path);
}

void CPicEditDlg::OnBrowse() {
  // Takes the typed name and title into the members first; the write-back below would otherwise
  // replace them with the old values.
  UpdateData(true);
  const std::string chosen = BrowsePictureFile(this, kFileFilter, false);
  if (chosen.empty()) return;
  picturePath = chosen;
  fileName = FileNameOf(chosen);
  // Passed to ModifyPicture, to tell a newly chosen file from the listed one.
  newFile_ = true;
  UpdateData(false);
  ShowPreview(picturePath);
}

// Stops at the first failed check with its message. The trimmed values stay in the members and are
// not written back to the controls.
bool CPicEditDlg::Validate() {
  // All bound fields are texts and the read stops only at malformed numbers, so the result is not
  // needed.
  UpdateData(true);
  TrimValue(name);
  TrimValue(title);
  // Tested after trimming, so a name of blanks alone counts as missing; an empty title is allowed.
  if (name.empty()) {
    PicEditMessage(this, "Please input the picture's name!", kPicEditCaption);
    return false;
  }
  if (name.size() > kMaxPictureNameBytes) {
    PicEditMessage(this, "The length of picture's name should not be greater than 63 bytes(wide byte:31)!", kPicEditCaption);
    return false;
  }
  if (title.size() > kMaxPictureNameBytes) {
    PicEditMessage(this, "The length of title should not be greater than 63 bytes(wide byte:31)!", kPicEditCaption);
    return false;
  }
  // Changing "Gate" to "Door" in modify mode asks the manager, keeping "Gate" does not; add mode
  // asks for each name.
  if ((mode_ == kModeAdd || name != openingName) && !manager_.IsNameFree(name)) {
    PicEditMessage(this, "This picture's name was used!", kPicEditCaption);
    return false;
  }
  if (picturePath.empty()) {
    PicEditMessage(this, "Please choose a picture!", kPicEditCaption);
    return false;
  }
  if (description.size() > kMaxPictureDescriptionBytes) {
    PicEditMessage(this, "The description of picture should not be greater than 64 bytes!", kPicEditCaption);
    return false;
  }
  // The decoded preview stands for a readable file: a path whose picture could not be loaded is
  // refused here.
  if (!HasPreview()) {
    PicEditMessage(this,
            "The picture file is too big or deleted! Please change another picture, otherwise you can not use it!",
            "Picture Edit");
    return false;
  }
  fileName = FileNameOf(picturePath);
  return true;
}

void CPicEditDlg::OnOK() {
  if (!Validate()) return;
  if (mode_ == kModeAdd) {
    manager_.AddPicture(picturePath, name, title, description);
  } else {
    manager_.ModifyPicture(picturePath, name, title, description, pictureId_, newFile_);
  }
  accept();
}

// Clearing the outcomes after the request had started could discard its result. The snapshot of
// closes_ keeps an earlier closing from failing the new upload.
void CPicEditDlg::BeginUpload() {
  std::lock_guard<std::mutex> guard(uploadLock_);
  outcomes_.clear();
  closesAtBegin_ = closes_;
}

CPicEditDlg::UploadOutcome CPicEditDlg::WaitUpload(int sequence, int waitMs) {
  std::unique_lock<std::mutex> lock(uploadLock_);
  // The condition is tested before sleeping, so a result that arrived early is not missed. If
  // closes_ was 2 at the start, a closing makes it 3 and ends the wait.
  const bool arrived = uploadDone_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] {
    return outcomes_.count(sequence) != 0 || closes_ != closesAtBegin_;
  });
  if (!arrived) return UploadOutcome::TimedOut;
  const auto it = outcomes_.find(sequence);
  // A recorded success counts even if the connection closed afterwards; a closing without an entry
  // for this sequence is a failure.
  return it != outcomes_.end() && it->second == 0 ? UploadOutcome::Finished : UploadOutcome::Failed;
}

// The content of the reply is not used; the outcome comes from the two callbacks below.
int CPicEditDlg::onFileData(int32_t, int, const char*, int, int) { return 0; }

// Runs on the worker thread, so it touches only the guarded state and no widgets.
int CPicEditDlg::onFileFinished(int32_t, int sequence) {
  std::lock_guard<std::mutex> guard(uploadLock_);
  outcomes_[sequence] = 0;
  uploadDone_.notify_all();
  return 0;
}

int CPicEditDlg::onFileFailed(int32_t, int sequence, int reason) {
  std::lock_guard<std::mutex> guard(uploadLock_);
  // A closing concerns the connection rather than one request, so it is counted and ends the wait
  // for whichever sequence is pending.
  if (reason == net::kPicFailClosed) {
    ++closes_;
  } else {
    // Zero in outcomes_ means finished, so a failure reported with reason 0 is stored under
    // another code.
    outcomes_[sequence] = reason == 0 ? net::kPicFailStatus : reason;
  }
  uploadDone_.notify_all();
  return 0;
}

}  // namespace tavix::atlaseditor
