#pragma once
// The file-name rule editor: a text box for the rule and one button per token, each
// inserting its token at the caret (replacing the selection, undoable). OK cleans the rule
// (SanitizeFileName) and ends with IDOK; it is disabled while the rule would expand to no
// name at all. The caller sets the rule, runs the dialog and takes the rule back on IDOK.
#include <array>
#include <string>

#include "ui/kit/CTemplateDialog.h"

class QPlainTextEdit;

namespace tavix {

class CFileNameRuleEdit : public ui::CTemplateDialog {
 public:
  static constexpr int kTemplateId = 157;
  static constexpr int kRuleEdit = 1007;
  static constexpr int kClear = 1025;
  static constexpr int kSample = 3;

  struct Token {
    int id;
    const char* label;
    const char* token;
    int group;  // index of its enable flag
  };
  // The 18 token buttons, in the order of the rule language.
  static const std::array<Token, 18>& Tokens();

  explicit CFileNameRuleEdit(QWidget* parent = nullptr);
  ~CFileNameRuleEdit() override;

  // Eleven flags (year, month, day, hour, minute, second, device, channel, record type,
  // alarm information, clear); 0 disables the group's buttons.
  void SetTokenEnables(const std::array<int, 11>& enables);
  void SetRule(const std::string& rule) { rule_ = rule; }
  const std::string& Rule() const { return rule_; }

  // Fills the box, applies the flags and runs through the modal seam: IDOK or IDCANCEL.
  int Run();
  void OnInitDialog();

  QPlainTextEdit* RuleEdit() const;
  // True when the rule in the box names a file once expanded.
  bool RuleUsable() const;

 protected:
  void OnCommand(int id, int code) override;
  void reject() override;

 private:
  void InsertToken(const std::string& token);
  void OnOK();
  void UpdateOk();
  std::string EditText() const;

  std::string rule_;
  std::array<int, 11> enables_{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

}  // namespace tavix
