/*
 * Edits a file name rule as text, with buttons that insert placeholders at the cursor. The Tokens
 * table drives it: the template makes a button per entry, OnInitDialog enables them by group, and
 * OnCommand finds the clicked entry by id. An edit change rechecks whether the rule still gives a
 * usable name and sets the OK button accordingly. Token enables must be set before Run, which
 * applies them.
 */
#include "app/CFileNameRuleEdit.h"

#include <QPlainTextEdit>
#include <ctime>

#include "config/FileNameRule.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

ui::DialogTemplate RuleTemplate() {
  ui::DialogTemplate t;
  t.caption = "Name Rule Edit";
  t.cx = 300;
  t.cy = 176;
  t.controls = {
      {0, CtrlKind::Static, "Name Rule:", 7, 7, 120, 8, 0},
      {CFileNameRuleEdit::kRuleEdit, CtrlKind::Edit, "", 7, 17, 286, 40, CtrlStyle::MultiLine},
  };
  // The buttons fill a grid of 4 columns in table order, so reordering the table moves them. The
  // last token, index 17, falls in column 1 of row 4, at x 80 and y 136; *Clear* takes the next
  // cell at x 153, which a nineteenth token would cover.
  int index = 0;
  for (const CFileNameRuleEdit::Token& token : CFileNameRuleEdit::Tokens()) {
    const int column = index % 4;
    const int row = index / 4;
    t.controls.push_back({token.id, CtrlKind::PushButton, token.label, 7 + column * 73, 64 + row * 18, 68, 14, 0});
    ++index;
  }
  t.controls.push_back({CFileNameRuleEdit::kClear, CtrlKind::PushButton, "*Clear*", 7 + 2 * 73, 64 + 4 * 18, 68, 14, 0});
  t.controls.push_back({CFileNameRuleEdit::kSample, CtrlKind::PushButton, "Sample", 7, 156, 50, 14, CtrlStyle::Hidden});
  t.controls.push_back({platform::IDOK, CtrlKind::DefPushButton, "OK", 186, 156, 50, 14, 0});
  t.controls.push_back({platform::IDCANCEL, CtrlKind::PushButton, "Cancel", 243, 156, 50, 14, 0});
  return t;
}

}  // namespace

// The last number of an entry is its index into the enables: both year forms share 0, so one flag
// switches both. Groups run from 0 to 9; index 10 is left for *Clear*.
const std::array<CFileNameRuleEdit::Token, 18>& CFileNameRuleEdit::Tokens() {
  static const std::array<Token, 18> tokens = {{
      {1008, "Year4", "{Y4}", 0},
      {1016, "Year2", "{Y2}", 0},
      {1009, "Month1", "{M}", 1},
      {1017, "Month2", "{M2}", 1},
      {1010, "Day1", "{D}", 2},
      {1018, "Day2", "{D2}", 2},
      {1011, "Hour1", "{H}", 3},
      {1019, "Hour2", "{H2}", 3},
      {1012, "Minute1", "{m}", 4},
      {1020, "Minute2", "{m2}", 4},
      {1013, "Second1", "{S}", 5},
      {1021, "Second2", "{S2}", 5},
      {1014, "Device ID", "{DEVID}", 6},
      {1023, "Device Name", "{DEVNM}", 6},
      {1015, "Channel Index", "{CHNIDX}", 7},
      {1024, "Channel Name", "{CHNNM}", 7},
      {1022, "Rec Type", "{RECTYPE}", 8},
      {1026, "Alarm Information", "{ALARMINFO}", 9},
  }};
  return tokens;
}

CFileNameRuleEdit::CFileNameRuleEdit(QWidget* parent) : ui::CTemplateDialog(RuleTemplate(), parent) {
  setObjectName(QStringLiteral("CFileNameRuleEdit"));
}

CFileNameRuleEdit::~CFileNameRuleEdit() = default;

void CFileNameRuleEdit::SetTokenEnables(const std::array<int, 11>& enables) { enables_ = enables; }

QPlainTextEdit* CFileNameRuleEdit::RuleEdit() const { return Item<QPlainTextEdit>(kRuleEdit); }

std::string CFileNameRuleEdit::EditText() const {
  QPlainTextEdit* edit = RuleEdit();
  return edit ? edit->toPlainText().toStdString() : std::string();
}

void CFileNameRuleEdit::OnInitDialog() {
  for (const Token& token : Tokens()) EnableItem(token.id, enables_[static_cast<size_t>(token.group)] != 0);
  EnableItem(kClear, enables_[10] != 0);
  if (QPlainTextEdit* edit = RuleEdit()) {
    edit->setPlainText(QString::fromStdString(rule_));
    // setPlainText leaves the cursor at the start; moving it to the end lets the first inserted
    // token extend the rule.
    edit->moveCursor(QTextCursor::End);
    edit->setFocus();
  }
  UpdateOk();
}

int CFileNameRuleEdit::Run() {
  OnInitDialog();
  const int result = ui::RunModalDialog(this);
  return result == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}

// Tests the text in the box, not rule_, which does not follow typing.
bool CFileNameRuleEdit::RuleUsable() const {
  // Expanded with sample texts: a rule of nothing but removed characters names no file.
  const std::string name = ExpandFileNameRule(EditText(), "1", "1", "Device", "Camera", "Record", std::time(nullptr), "Alarm");
  return !CleanFileName(name).empty();
}

void CFileNameRuleEdit::UpdateOk() { EnableItem(platform::IDOK, RuleUsable()); }

void CFileNameRuleEdit::InsertToken(const std::string& token) {
  QPlainTextEdit* edit = RuleEdit();
  if (!edit) return;
  edit->insertPlainText(QString::fromStdString(token));  // replaces the selection; undoable
  edit->setFocus();
  rule_ = EditText();
}

void CFileNameRuleEdit::OnOK() {
  // Checked again here, so that accepting a rule does not depend on the button's state.
  if (!RuleUsable()) return;
  rule_ = SanitizeFileName(EditText());
  // The box is rewritten with the sanitized rule, so that it and rule_ agree when the dialog ends.
  if (QPlainTextEdit* edit = RuleEdit()) edit->setPlainText(QString::fromStdString(rule_));
  done(platform::IDOK);
}

void CFileNameRuleEdit::reject() { done(platform::IDCANCEL); }

void CFileNameRuleEdit::OnCommand(int id, int code) {
  // Handled before the kClicked test, which would discard the change notices that keep the OK
  // button up to date.
  if (id == kRuleEdit) {
    if (code == kEditChange) UpdateOk();
    return;
  }
  if (code != kClicked) return;
  for (const Token& token : Tokens()) {
    if (token.id == id) {
      InsertToken(token.token);
      return;
    }
  }
  switch (id) {
    case kClear:
      rule_.clear();
      if (QPlainTextEdit* edit = RuleEdit()) edit->setPlainText(QString());
      break;
    case kSample:
      rule_ = EditText();
      break;
    case platform::IDOK:
      OnOK();
      break;
    case platform::IDCANCEL:
      done(platform::IDCANCEL);
      break;
    default:
      break;
  }
}

}  // namespace tavix
