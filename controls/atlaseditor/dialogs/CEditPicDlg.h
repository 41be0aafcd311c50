#pragma once
// The picture manager ("Backgroud picture manager"): lists the background pictures of the
// maps and adds, changes and removes them through a picture editor it owns. Pictures are
// uploaded to the picture server when the control's upload URL is an HTTP one, else copied
// to the control's file root; a copy goes to the control's own maps folder. A picture
// change takes effect whole or not at all: the document, the panel, the files and the row
// change only when every step (copy, upload, the panel's consent) succeeded.
//
// The panel creates it as a modeless child (Open) and replaces it on its next picture
// command; the manager lives until then.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/atlaseditor/dialogs/CEditorDialog.h"
#include "controls/atlaseditor/dialogs/IPictureLibraryHost.h"

namespace tavix::emap {
class XMLMapParser;
}

namespace tavix::atlaseditor {

class CListCtrlEx;
class CPicEditDlg;

class CEditPicDlg : public CEditorDialog {
 public:
  static constexpr int kTemplateId = 204;
  static constexpr int kList = 219;
  static constexpr int kAdd = 215;
  static constexpr int kRemove = 216;
  static constexpr int kModify = 217;
  static constexpr int kUploadWaitMs = 20000;
  // How many running numbers a new picture's file name tries before giving up.
  static constexpr int kNameAttempts = 1000;

  explicit CEditPicDlg(IPictureLibraryHost& host, QWidget* parent = nullptr);
  ~CEditPicDlg() override;

  // Initialises the manager (once) and shows it.
  void Open();

  void OnAdd();
  void OnModify();
  void OnRemove();
  // The panel rebuilds its picture tree and shows its map again; the manager hides.
  void OnOK() override;
  void OnSelectionChanged();

  // Called by the picture editor when its OK was accepted. False when nothing changed (the
  // reason was shown).
  bool AddPicture(const std::string& sourcePath, const std::string& name, const std::string& title,
                  const std::string& description);
  bool ModifyPicture(const std::string& sourcePath, const std::string& name, const std::string& title,
                     const std::string& description, int32_t id, bool newFile);
  // 1 when no row's name equals the name in any letter case, else 0.
  int IsNameFree(const std::string& name) const;

  // Remote when the control's upload URL contains "http" or "HTTP".
  bool IsRemote() const;

  CListCtrlEx* List() const { return list_; }
  CPicEditDlg* PictureEditor() const { return editor_.get(); }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const PICITEM* Row(int index) const;
  int RowOf(int32_t id) const;  // -1 when no row has the id

  // Waits of the transfers (tests shorten them); editors made later take the connect wait.
  void SetUploadWaitMs(int ms) { uploadWaitMs_ = ms; }
  void SetConnectWaitMs(int ms) { connectWaitMs_ = ms; }

 protected:
  void OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  void NewEditor();
  void AppendRow(const PICITEM& item);
  void ShowRow(int index);
  // The upload of one file under the given name, with the messages of its failures.
  bool UploadAndWait(const std::string& fileName, const std::string& localPath);
  // Adds an image to the document under an id no picture holds.
  static int32_t AddImageAtFreeId(emap::XMLMapParser& document, const std::string& name, const std::string& title);

  IPictureLibraryHost& host_;
  CListCtrlEx* list_ = nullptr;
  std::vector<std::unique_ptr<PICITEM>> rows_;  // parallel to the list's rows
  std::unique_ptr<CPicEditDlg> editor_;
  int uploadWaitMs_ = kUploadWaitMs;
  int connectWaitMs_;
};

}  // namespace tavix::atlaseditor
