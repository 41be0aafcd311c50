/*
 * Runs the picture list and carries each change through the document, the files, the optional
 * upload and the panel. The editor dialog collects the input and calls back into AddPicture or
 * ModifyPicture, which stage the file, upload it when remote, commit it, and ask the panel through
 * EditPicture before the row changes. A failure on the way takes the new image out of the document
 * or leaves the old one as it was. rows_ and the list share one index, so both must be changed
 * together.
 */
#include "controls/atlaseditor/dialogs/CEditPicDlg.h"

#include <QHeaderView>
#include <QString>
#include <sys/stat.h>

#include "controls/atlaseditor/dialogs/CListCtrlEx.h"
#include "controls/atlaseditor/dialogs/CPicEditDlg.h"
#include "controls/atlaseditor/dialogs/PictureFiles.h"
#include "controls/emap/XMLMapParser.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "platform/Log.h"
#include "ui/base/FileUtils.h"

namespace tavix::atlaseditor {
namespace {

using ui::CtrlKind;

constexpr const char* kEditCaption = "Edit Picture!";
constexpr const char* kUploadCaption = "Upload File";

// Positions are dialog units. The OK button ends at 335 + 50 = 385, the same right edge as the
// list (7 + 378), which leaves a margin of 7 in the width of 392.
ui::DialogTemplate ManagerTemplate() {
  using E = CEditPicDlg;
  ui::DialogTemplate t{"Backgroud picture manager", 392, 214, {}};
  // The list (219) is made by the dialog itself: it is a CListCtrlEx.
  t.controls.push_back({E::kAdd, CtrlKind::PushButton, "Add", 7, 193, 50, 14, 0});
  t.controls.push_back({E::kModify, CtrlKind::PushButton, "Modify", 62, 193, 50, 14, 0});
  t.controls.push_back({E::kRemove, CtrlKind::PushButton, "Remove", 117, 193, 50, 14, 0});
  t.controls.push_back({platform::IDOK, CtrlKind::DefPushButton, "OK", 335, 193, 50, 14, 0});
  return t;
}

int Message(QWidget* owner, const char* text, const char* caption) {
  return EditorMessageBox(owner, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as an occupied
// name.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

CEditPicDlg::CEditPicDlg(IPictureLibraryHost& host, QWidget* parent)
    : CEditorDialog(ManagerTemplate(), parent), host_(host), connectWaitMs_(net::HTTPFileProcessor::kDefaultConnectWaitMs) {
  list_ = new CListCtrlEx(this);
  TagControl(list_, kList);
  list_->setGeometry(ui::DluToPixels(ui::DluBaseOf(font()), 7, 7, 378, 180));
  list_->header()->setSectionsMovable(true);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
}

CEditPicDlg::~CEditPicDlg() {
  // The editor first: its upload worker stops before the rows go.
  editor_.reset();
  rows_.clear();
}

void CEditPicDlg::Open() {
  InitDialog();
  show();
}

// The columns must exist before AppendRow fills their texts. The closing call sets the buttons
// even when the list is empty and no selection signal comes.
void CEditPicDlg::OnInitDialog() {
  TranslateWindowTexts(this);
  list_->InsertColumn(0, LoadLangText("Picture Name"), ui::ReportListView::kFormatLeft, 190);
  list_->InsertColumn(1, LoadLangText("Picture Title"), ui::ReportListView::kFormatLeft, 190);
  list_->InsertColumn(2, LoadLangText("Picture File"), ui::ReportListView::kFormatLeft, 180);
  for (const PICITEM& item : host_.FillPictureList()) AppendRow(item);
  OnSelectionChanged();
}

// Only clicks on the three picture buttons are handled here; everything else, OK included, goes on
// to the base class.
void CEditPicDlg::OnCommand(int id, int code) {
  if (code == kClicked) {
    switch (id) {
      case kAdd: OnAdd(); return;
      case kModify: OnModify(); return;
      case kRemove: OnRemove(); return;
      default: break;
    }
  }
  CEditorDialog::OnCommand(id, code);
}

void CEditPicDlg::OnSelectionChanged() {
  const bool selected = list_->GetFirstSelectedItem() >= 0;
  EnableItem(kAdd, true);
  EnableItem(kModify, selected);
  EnableItem(kRemove, selected);
}

// The old editor is destroyed before the new one is built. Assigning the new one directly would
// construct it while the old one and its upload worker were still alive.
void CEditPicDlg::NewEditor() {
  editor_.reset();
  editor_ = std::make_unique<CPicEditDlg>(*this, this, connectWaitMs_);
}

void CEditPicDlg::OnAdd() {
  NewEditor();
  editor_->InitDialog();
  editor_->show();
}

// With no selection the index is negative and Row gives null, so a double click or command without
// a row does nothing. The mode is set before InitDialog so that the editor already has the row's
// values when it initialises.
void CEditPicDlg::OnModify() {
  const int index = list_->GetFirstSelectedItem();
  const PICITEM* row = Row(index);
  if (!row) return;
  NewEditor();
  editor_->SetModifyMode(*row);
  editor_->InitDialog();
  editor_->show();
}

void CEditPicDlg::OnRemove() {
  const int index = list_->GetFirstSelectedItem();
  const PICITEM* row = Row(index);
  if (!row) return;
  if (EditorMessageBox(this, "Are you sure to delete it?", "Delete Picture",
                       platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    return;
  }
  // The panel is asked first; if it refuses, document and row stay as they are.
  if (!host_.EditPicture(*row, kPictureRemove)) return;
  // The id is read from row before the erase below, which destroys the PICITEM that row points to.
  if (emap::XMLMapParser* document = host_.MapDocument()) document->RemoveImage(row->id);
  rows_.erase(rows_.begin() + index);
  list_->DeleteItem(index);
  OnSelectionChanged();
}

void CEditPicDlg::OnOK() {
  host_.FillPictureTree();
  host_.RefreshCurrentMap();
  hide();
}

const PICITEM* CEditPicDlg::Row(int index) const {
  if (index < 0 || index >= RowCount()) return nullptr;
  return rows_[static_cast<size_t>(index)].get();
}

int CEditPicDlg::RowOf(int32_t id) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->id == id) return static_cast<int>(i);
  }
  return -1;
}

// The comparison covers every row, including one that is being modified. With a row "Lobby",
// asking for "LOBBY" gives 0.
int CEditPicDlg::IsNameFree(const std::string& name) const {
  const QString wanted = QString::fromStdString(name);
  for (const auto& row : rows_) {
    if (QString::fromStdString(row->name).compare(wanted, Qt::CaseInsensitive) == 0) return 0;
  }
  return 1;
}

// An empty upload URL contains neither text, so pictures are then copied locally.
bool CEditPicDlg::IsRemote() const {
  const std::string url = host_.UploadUrl();
  return url.find("http") != std::string::npos || url.find("HTTP") != std::string::npos;
}

// The row is stored before the list item is made, because ShowRow reads it back by the list's
// index. With three rows the new one takes index 3 in both. Callers must not append to one side
// alone.
void CEditPicDlg::AppendRow(const PICITEM& item) {
  rows_.push_back(std::make_unique<PICITEM>(item));
  const int index = list_->InsertItem(list_->GetItemCount(), item.name);
  list_->SetItemData(index, item.id);
  ShowRow(index);
}

void CEditPicDlg::ShowRow(int index) {
  const PICITEM* row = Row(index);
  if (!row) return;
  list_->SetItemText(index, 0, row->name);
  list_->SetItemText(index, 1, row->title);
  list_->SetItemText(index, 2, row->fileName);
}

// Returns the new id, or an error value that the caller recognises as negative. If the next id is
// 5 and picture 5 exists, the new image first lands on 5, which moves the document on to the next
// id; picture 5 is then restored and the loop tries again. With n pictures at most n ids can be
// taken, hence n + 1 tries.
int32_t CEditPicDlg::AddImageAtFreeId(emap::XMLMapParser& document, const std::string& name, const std::string& title) {
  // The document's next id may name a picture it holds already (a hand-edited file): that
  // picture is put back and the next id tried, so no picture is replaced.
  for (size_t tries = document.images().Count() + 1; tries > 0; --tries) {
    const int32_t next = document.NextImageId();
    const emap::XMLImage* held = document.FindImage(next);
    if (!held) return document.AddImage(name.c_str(), title.c_str(), "");
    // A copy, not the pointer: the AddImage below writes over the entry that held points to.
    const emap::XMLImage saved = *held;
    document.AddImage(name.c_str(), title.c_str(), "");
    document.AddImageWithId(saved.id, saved.name.c_str(), saved.title.c_str(), saved.image.c_str());
  }
  return emap::kMapInvalidParam;
}

// Shows its own message for each failure, so callers return false without another. The editor must
// exist, since its processor does the transfer.
bool CEditPicDlg::UploadAndWait(const std::string& fileName, const std::string& localPath) {
  if (!editor_) {
    Message(this, "Upload File Failed!", kUploadCaption);
    return false;
  }
  // The name is appended with nothing in between, so the upload URL must already end where a file
  // name can follow.
  const std::string url = host_.UploadUrl() + fileName;
  if (url.size() > kMaxUploadUrlChars) {
    Message(this, "URL is wrong!", kUploadCaption);
    return false;
  }
  editor_->BeginUpload();
  // A negative result is an error code and no transfer is waited for; any other value identifies
  // the transfer to WaitUpload.
  const int sequence = editor_->Processor().Upload(url, localPath);
  if (sequence < 0) {
    Message(this,
            sequence == net::kPicConnectFailed ? "Connect service failed!"
            : sequence == net::kPicBadUrl      ? "URL is wrong!"
                                                : "Upload File Failed!",
            kUploadCaption);
    return false;
  }
  switch (editor_->WaitUpload(sequence, uploadWaitMs_)) {
    case CPicEditDlg::UploadOutcome::Finished:
      return true;
    case CPicEditDlg::UploadOutcome::TimedOut:
      Message(this, "Wait timeout!", kUploadCaption);
      return false;
    case CPicEditDlg::UploadOutcome::Failed:
      break;
  }
  Message(this, "Upload File Failed!", kUploadCaption);
  return false;
}

// The checks that need no change come first. From the moment the document holds the new image,
// each failing exit must remove it again, or an entry without a picture would stay behind.
bool CEditPicDlg::AddPicture(const std::string& sourcePath, const std::string& name, const std::string& title,
                             const std::string& description) {
  emap::XMLMapParser* document = host_.MapDocument();
  if (!document) {
    Message(this, "Failed to add image!", "Add Picture");
    return false;
  }
  const std::string extension = ExtensionOf(FileNameOf(sourcePath));
  if (!HasJpegExtension(FileNameOf(sourcePath))) {
    Message(this, "Picture format is wrong!", "Browse Picture Files");
    return false;
  }
  const bool remote = IsRemote();
  const std::string ownFolder = GetMapsFolder(true);
  const std::string rootFolder = remote ? std::string() : host_.FileRootPath();
  if (!remote && rootFolder.empty()) {
    TAVIX_LOG_WARN("picture library: no file root to add a picture to");
    Message(this, "Error to copy the picture!", kEditCaption);
    return false;
  }
  // The id is needed before the file is copied because it is part of the file name.
  const int32_t id = AddImageAtFreeId(*document, name, title);
  if (id < 0) {
    Message(this, "Failed to add image!", "Add Picture");
    return false;
  }
  const int32_t mapId = host_.CurrentMapId();
  // The file name takes the next running number whose file stands in no target folder, so
  // no other picture's file is written over.
  std::string fileName;
  // Each attempt uses up a running number, even when the name is taken. A remote picture is
  // checked against the own folder only, as no file root is used then.
  for (int attempt = 0; attempt < kNameAttempts && fileName.empty(); ++attempt) {
    const std::string candidate = NewPictureFileName(mapId, id, host_.NextPictureNumber(), extension);
    if (!Exists(JoinPath(ownFolder, candidate)) && (remote || !Exists(JoinPath(rootFolder, candidate)))) {
      fileName = candidate;
    }
  }
  if (fileName.empty()) {
    document->RemoveImage(id);
    Message(this, "Error to copy the picture!", kEditCaption);
    return false;
  }
  document->FindImage(id)->image = fileName;

  PICITEM item;
  item.id = id;
  item.name = name;
  item.title = title;
  item.fileName = fileName;
  item.description = description;
  item.sourcePath = sourcePath;
  // Declared outside the branches so that both stay alive until the panel has answered; Finish is
  // called only after it agrees.
  CStagedFile primary;
  CStagedFile ownCopy;
  if (remote) {
    if (!primary.Stage(sourcePath, JoinPath(ownFolder, fileName))) {
      document->RemoveImage(id);
      Message(this, "Error to copy the picture!", kEditCaption);
      return false;
    }
    // Uploads the staged file before Commit, so a failed transfer never puts the picture under its
    // final name in the maps folder.
    if (!UploadAndWait(fileName, primary.Path())) {
      document->RemoveImage(id);
      return false;
    }
    if (!primary.Commit()) {
      document->RemoveImage(id);
      Message(this, "Error to copy the picture!", kEditCaption);
      return false;
    }
    item.inModuleMaps = 1;
  } else {
    if (!primary.Stage(sourcePath, JoinPath(rootFolder, fileName)) || !primary.Commit()) {
      document->RemoveImage(id);
      Message(this, "Error to copy the picture!", kEditCaption);
      return false;
    }
    // This second copy is optional: its failure is logged, inModuleMaps is not set, and the
    // picture is still added from the file root.
    if (ownCopy.Stage(sourcePath, JoinPath(ownFolder, fileName)) && ownCopy.Commit()) {
      item.inModuleMaps = 1;
    } else {
      TAVIX_LOG_WARN("picture library: no copy of " + fileName + " in the control's maps folder");
    }
  }
  if (!host_.EditPicture(item, kPictureAdd)) {
    // The staged copies go with the refusal.
    document->RemoveImage(id);
    Message(this, "Failed to add image!", "Add Picture");
    return false;
  }
  primary.Finish();
  ownCopy.Finish();
  AppendRow(item);
  return true;
}

bool CEditPicDlg::ModifyPicture(const std::string& sourcePath, const std::string& name, const std::string& title,
                                const std::string& description, int32_t id, bool newFile) {
  // The row by its id: rows may have moved or gone while the editor was open.
  const int index = RowOf(id);
  emap::XMLMapParser* document = host_.MapDocument();
  emap::XMLImage* image = document ? document->FindImage(id) : nullptr;
  if (index < 0 || !image) {
    Message(this, "Failed to modify image!", "Modify Picture");
    return false;
  }
  PICITEM& row = *rows_[static_cast<size_t>(index)];
  // Works on a copy so that a refusal leaves the row untouched, and so that the file name and
  // inModuleMaps carry over when no new file is given.
  PICITEM item = row;
  item.name = name;
  item.title = title;
  item.description = description;
  item.sourcePath = sourcePath;
  CStagedFile staged;
  if (newFile) {
    if (!HasJpegExtension(FileNameOf(sourcePath))) {
      Message(this, "Picture format is wrong!", "Browse Picture Files");
      return false;
    }
    const std::string folder = GetMapsFolder(true);
    // This name is built from map id, picture id and extension without a running number, so
    // another picture may already use it. The loop below refuses that case, because the commit
    // would replace the other picture's file.
    const std::string fileName =
        ChangedPictureFileName(host_.CurrentMapId(), id, ExtensionOf(FileNameOf(sourcePath)));
    for (const auto& [otherId, other] : document->images().Entries()) {
      if (otherId != id && other->image == fileName) {
        TAVIX_LOG_WARN("picture library: " + fileName + " is the file of picture " + std::to_string(otherId));
        Message(this, "Error to copy the picture!", kEditCaption);
        return false;
      }
    }
    if (!staged.Stage(sourcePath, JoinPath(folder, fileName))) {
      Message(this, "Error to copy the picture!", kEditCaption);
      return false;
    }
    if (IsRemote() && !UploadAndWait(fileName, staged.Path())) return false;
    if (!staged.Commit()) {
      Message(this, "Error to copy the picture!", kEditCaption);
      return false;
    }
    item.fileName = fileName;
    item.inModuleMaps = 1;
  }
  if (!host_.EditPicture(item, kPictureModify)) {
    // The earlier file comes back with the refusal.
    Message(this, "Failed to modify image!", "Modify Picture");
    return false;
  }
  // Also reached when newFile is false and nothing was staged, so Finish must accept an unused
  // stage. Document and row are written only from here on, after the last step that can refuse.
  staged.Finish();
  image->name = name;
  image->title = title;
  image->image = item.fileName;
  row = item;
  ShowRow(index);
  return true;
}

}  // namespace tavix::atlaseditor
