#pragma once
// The list of recording folders, edited modally: Add appends a chosen folder, Delete
// removes the ticked rows (never all of them), OK rebuilds the list text (every folder
// followed by ';') and ends only when it is not empty. A folder whose path holds ';'
// cannot be kept in that text and is refused with a message.
#include <string>

#include "ui/kit/CTemplateDialog.h"

namespace tavix {

namespace ui {
class ReportListView;
}

class CMultiDirDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 240;
  static constexpr int kList = 1022;
  static constexpr int kGroup = 1054;
  static constexpr int kAdd = 1011;
  static constexpr int kDelete = 1130;
  static constexpr int kOk = 1424;
  static constexpr int kCancel = 1014;

  explicit CMultiDirDlg(QWidget* parent = nullptr);
  ~CMultiDirDlg() override;

  // The list text to show ("a;b;"); read back after Run answered IDOK.
  void SetDirectories(const std::string& text) { directories_ = text; }
  const std::string& Directories() const { return directories_; }

  // Fills the list and runs the dialog through the modal seam: IDOK or IDCANCEL.
  int Run();
  void OnInitDialog();

  void OnAdd();
  void OnDelete();
  void OnOK();

  ui::ReportListView* List() const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  int Message(const std::string& text);
  void Renumber();

  std::string directories_;
};

}  // namespace tavix
