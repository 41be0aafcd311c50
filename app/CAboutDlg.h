#pragma once
// The about box: the program's short name and version in its caption, the full name with
// the program file's version and date, and a short legal notice. Run modally; OK closes it.
#include <string>

#include "ui/kit/CTemplateDialog.h"

namespace tavix {

class CClientConfig;

class CAboutDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 100;
  static constexpr int kIconId = 1073;
  static constexpr int kNameText = 1074;
  static constexpr int kNoticeText = 1075;

  CAboutDlg(const CClientConfig& config, QWidget* parent = nullptr);
  ~CAboutDlg() override;

  // Fills the texts (done by the constructor; again by Run).
  void OnInitDialog();
  // Runs it through the modal seam.
  int Run();

  // The program file's version as "%d.%02d": the file's version marker, else the build's.
  static std::string ProgramVersionText();

  const std::string& NameText() const { return nameText_; }
  const std::string& NoticeText() const { return noticeText_; }

 private:
  const CClientConfig& config_;
  std::string nameText_;    // 1074
  std::string noticeText_;  // 1075
};

}  // namespace tavix
