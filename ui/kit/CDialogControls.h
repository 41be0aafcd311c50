#pragma once
// Builds the controls of a template as direct children of a host widget (a dialog or a
// page, like a dialog resource), tags each with its control id and gives id-based access.
//
// Tags: the property "ctrlId" holds the id and the object name is "ctrl_<id>", so controls
// made elsewhere can join by calling TagControl. Several controls may share an id (static
// texts often do); lookups find the first one.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/DialogTemplate.h"

class QButtonGroup;

namespace tavix::ui {

class CDialogControls {
 public:
  // Notification codes passed to the command handler.
  static constexpr int kClicked = 0;            // a button was clicked
  static constexpr int kSelChange = 1;          // the user changed a combo, list or tab selection
  static constexpr int kComboEditChange = 5;    // the user edited an editable combo's text
  static constexpr int kEditChange = 0x300;     // an edit's text changed
  using CommandHandler = std::function<void(int id, int code)>;
  using ChangeHandler = std::function<void(int id)>;

  explicit CDialogControls(QWidget* host);
  virtual ~CDialogControls();
  CDialogControls(const CDialogControls&) = delete;
  CDialogControls& operator=(const CDialogControls&) = delete;

  QWidget* Host() const { return host_; }

  // Creates every control of the table in order; returns how many were made.
  int CreateControls(const std::vector<ControlSpec>& controls);
  // Creates one control as a direct child of the host; null without a host.
  QWidget* CreateControl(const ControlSpec& control);

  // Receives the controls' notifications (id, code); replaces any earlier handler.
  void SetCommandHandler(CommandHandler handler);
  // Receives the id of a control the operator changed, before its notification: an edit
  // typed into, a check box, radio or other checkable button clicked, a combo or list entry
  // picked. Not tabs or plain push buttons, nor what the program sets: through
  // SetItemText, SetCurSel and CheckDlgButton, or on the widgets themselves (except a
  // multi-line edit's text and a list's current row, which must go through the first two).
  void SetUserChangeHandler(ChangeHandler handler);

  QWidget* GetDlgItem(int id) const;
  template <class T>
  T* Item(int id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }

  // Each returns false when the host has no such control (or the control does not support it).
  bool ShowItem(int id, bool show);
  bool EnableItem(int id, bool enable);
  bool SetItemText(int id, const std::string& text);
  std::string GetItemText(int id) const;  // "" when there is no such control
  // Writes the value as decimal text: signed, or as its unsigned 32-bit pattern.
  bool SetDlgItemInt(int id, int value, bool isSigned = true);
  // Reads a decimal text (blanks around it allowed). Signed: -2147483648..2147483647;
  // unsigned: 0..4294967295, returned as the same 32-bit pattern. 0 and *ok false when the
  // control is missing or the text is not such a number.
  int GetDlgItemInt(int id, bool* ok = nullptr, bool isSigned = true) const;
  // 0 unchecked, 1 checked, 2 indeterminate (check boxes only).
  bool CheckDlgButton(int id, int state);
  int IsDlgButtonChecked(int id) const;
  // Combo boxes, list boxes, tabs and report lists. An index out of range clears the
  // selection where the control allows it, and returns false.
  bool SetCurSel(int id, int index);
  int GetCurSel(int id) const;  // -1 when nothing is selected or no such control
  // Limits what the user can type into an edit (or editable combo) to maxChars characters
  // (code points); 0 removes the limit. Text set by the program is not cut, except in
  // multi-line edits, which are cut after every change.
  bool LimitText(int id, int maxChars);

  // Tags a widget with a control id.
  static void TagControl(QWidget* widget, int id);
  // The control id of a tagged widget; 0 when untagged.
  static int ControlId(const QWidget* widget);
  // The first direct child of the parent tagged with the id.
  static QWidget* FindControl(const QWidget* parent, int id);

 private:
  struct Notifier {
    CommandHandler handler;
    ChangeHandler changed;
    int quiet = 0;  // > 0 while the program itself changes a selection
  };
  class QuietScope;

  QWidget* MakeWidget(const ControlSpec& control);
  void Connect(QWidget* widget, int id);
  std::string Translate(const ControlSpec& control, const std::string& text) const;

  QPointer<QWidget> host_;
  std::shared_ptr<Notifier> notifier_;
  QPointer<QButtonGroup> radioGroup_;  // the radio group being filled
};

}  // namespace tavix::ui
