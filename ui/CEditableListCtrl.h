#pragma once
// A report list whose cells can be edited in place. Column 0 is edited with the list's own
// label editor; any other cell with a filtering edit box (control id 128) laid over the
// cell and coloured like the program's other edit boxes. The parent decides through two
// notifications whether an edit may start and whether the new text is taken.
//
// An edit ends when its box loses the focus (clicking elsewhere ends it before another
// starts); a new EditSubItem while a box is open ends the open edit first. Escape in the
// label editor of column 0 cancels its edit without an end notification.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/CCtrlColorChange.h"
#include "ui/CSupperEdit.h"
#include "ui/kit/ReportListView.h"

class QLineEdit;

namespace tavix {

// List-view notification codes and item mask bits.
constexpr int LVN_FIRST = -100;
constexpr int LVN_BEGINLABELEDITW = LVN_FIRST - 75;
constexpr int LVN_ENDLABELEDITW = LVN_FIRST - 76;
constexpr uint32_t LVIF_TEXT = 0x0001;
constexpr uint32_t LVIF_PARAM = 0x0004;

// What the list tells its parent. Begin: mask LVIF_PARAM, no text; the answer non-zero
// refuses the edit. End: mask LVIF_TEXT | LVIF_PARAM, the text (none when the box is
// empty); the answer non-zero takes the text into the cell.
struct ListEditNotify {
  int code = 0;
  int idFrom = 0;  // the list's control id
  uint32_t mask = 0;
  int item = 0;
  int subItem = 0;
  intptr_t lParam = 0;  // the item's data
  std::optional<std::string> text;
};

class CEditableListCtrl : public ui::ReportListView, public CCtrlColorChange {
 public:
  static constexpr int kEditorId = 128;
  using NotifyHandler = std::function<intptr_t(const ListEditNotify&)>;

  explicit CEditableListCtrl(QWidget* parent = nullptr);
  ~CEditableListCtrl() override;

  // The label-editing style; without it no cell can be edited.
  void SetEditLabels(bool on) { editLabels_ = on; }
  bool HasEditLabels() const { return editLabels_; }

  // The parent's answer to the notifications; without a handler every answer is 0. An
  // edit still open when its window closes ends then too, so the handler must outlive the
  // window (or be cleared first).
  void SetNotifyHandler(NotifyHandler handler) { notify_ = std::move(handler); }

  // Stores the filter handed to every editor, and to the open one at once.
  void SetEditFilter(std::string allowChars, std::string refuseChars, std::string defaultText);

  // Starts editing the cell and returns the box that edits it (the caller may configure
  // it further, a CSupperEdit for sub-items from 1); null when the list lacks the style,
  // the cell does not exist or the parent refused the edit.
  QLineEdit* EditSubItem(int item, int subItem);

  // The filtering box of the edit in progress, or null.
  CSupperEdit* Editor() const { return editor_.data(); }
  int EditedItem() const { return editedItem_; }
  int EditedSubItem() const { return editedSubItem_; }

  // Ends the edit of the filtering box as its loss of focus does; nothing without one.
  void OnEditKillFocus();

 private:
  class LabelDelegate;
  friend class LabelDelegate;

  intptr_t Notify(ListEditNotify notify) const;
  QLineEdit* EditLabel(int item);
  // Detaches and hides the editor and schedules its deletion; returns it (or null).
  CSupperEdit* DestroyEditor();

  bool editLabels_ = false;
  QPointer<CSupperEdit> editor_;
  int32_t editedItem_ = -1;
  int32_t editedSubItem_ = -1;
  std::string allowChars_;
  std::string refuseChars_;
  std::string defaultText_;
  NotifyHandler notify_;
  LabelDelegate* labelDelegate_ = nullptr;  // owned by the list
};

}  // namespace tavix
