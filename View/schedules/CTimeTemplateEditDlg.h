#pragma once
// The time template editor: names, adds, changes and deletes the time templates on a
// working copy (CTimeTemplateEditor); only OK writes the copy into the record schedule
// store and saves it, Cancel drops every change. The record plan, channel time and alarm
// plan dialogs each hold one and run it modally; an owner that is cancelled while the
// editor is open closes it through OnCancelButton.
#include <array>
#include <string>

#include "ui/PeriodFields.h"
#include "core/schedules/CTimeTemplateEditor.h"
#include "ui/CCtrlColorChange.h"
#include "ui/ITimeTemplateEditDlg.h"
#include "ui/kit/CTemplateDialog.h"

class QTreeWidget;

namespace tavix {

class CClientConfig;
class CRecordScheme;
class CSupperEdit;

class CTimeTemplateEditDlg : public ui::CTemplateDialog, public CCtrlColorChange, public ITimeTemplateEditDlg {
 public:
  static constexpr int kTemplateId = 214;
  static constexpr int kTitle = 1154;
  static constexpr int kTree = 1082;
  static constexpr int kAdd = 1011;
  static constexpr int kModify = 1083;
  static constexpr int kDelete = 1081;
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  static constexpr int kMaxTitleChars = 32;
  // The four edits of each period row: begin hour, begin minute, end hour, end minute.
  static constexpr std::array<std::array<int, 4>, 6> kPeriodIds = {{{1073, 1008, 1009, 1010},
                                                                    {1012, 1013, 1014, 1015},
                                                                    {1037, 1038, 1039, 1040},
                                                                    {1045, 1046, 1047, 1048},
                                                                    {1041, 1042, 1043, 1044},
                                                                    {1049, 1050, 1051, 1052}}};

  CTimeTemplateEditDlg(CRecordScheme& store, CClientConfig& config, QWidget* parent = nullptr);
  ~CTimeTemplateEditDlg() override;

  // Builds the working copy from the store and runs the dialog through the modal seam:
  // IDOK after the store took the templates and saved them, IDCANCEL otherwise.
  int DoModal() override;
  // The Cancel command: closes the dialog with IDCANCEL; the store is untouched.
  void OnCancelButton();
  void CancelIfOpen() override;

  void OnAdd();
  void OnModify();
  void OnDelete();
  // Writes the working copy into the store and saves it; on any refusal or a failed save
  // the message is shown and the dialog stays open.
  void OnOk();

  QTreeWidget* Tree() const;
  const CTimeTemplateEditor& Editor() const { return editor_; }
  // The values of the 24 period edits (an empty edit reads 0).
  RecordDayPeriods EnteredPeriods() const;

 protected:
  void OnCommand(int id, int code) override;

 private:
  void FillTree();
  void SelectRow(int row);
  void ShowTemplate(const CTimeTemplateEditor::Shown& shown);
  void LoadPeriods(const RecordDayPeriods& periods);
  void LockPeriods(bool locked);
  void OnTreeSelection();
  void OnTitleEdited();
  std::string EnteredTitle() const;
  void Message(const std::string& text);

  CRecordScheme& store_;
  CTimeTemplateEditor editor_;
  CSupperEdit* title_ = nullptr;
  PeriodFields periods_;
  int quiet_ = 0;  // > 0 while the dialog itself fills its fields
};

}  // namespace tavix
