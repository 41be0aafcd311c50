#pragma once
// Shared parts of the editor control's own dialogs. They are plain (no skin of the program)
// and translate through the control's language file only: their controls keep the English
// texts of their tables until TranslateWindowTexts runs at initialisation. Fields are
// exchanged with members by the kit's field bindings: texts as they are, integers in
// decimal, floating point as "%.15g".
#include <QPixmap>
#include <cstdint>
#include <string>

#include "platform/MessageBox.h"
#include "ui/kit/CTemplateDialog.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::atlaseditor {

// Replaces the window's own text and the texts of its direct children by their
// translations (LoadLangText); edit fields keep what they hold, grandchildren are not
// visited. Empty texts stay empty.
void TranslateWindowTexts(QWidget* window);

// A message box of the editor through the modal seam: text and caption both translated.
int EditorMessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type);

// The control's icons the dialogs show, by resource id (direction icons 231 to 238, 268
// speed dome, 278 alarm light, 279 network camera, 281 globe, 285 half sphere); a null
// picture for another id.
QPixmap EditorIcon(int resourceId);

// Pixels of the classic dialog font (6 x 13) in dialog units: the distances the dialogs move
// controls by are given in its pixels.
constexpr int ClassicPixelsToDluY(int pixels) { return (pixels * 8 + 6) / 13; }

class CEditorDialog : public ui::CTemplateDialog {
 public:
  // The table's caption and control texts are taken as English keys, not translated here.
  CEditorDialog(const ui::DialogTemplate& dialogTemplate, QWidget* parent);
  ~CEditorDialog() override;

  // Initialises the dialog (once) and runs it modally through the modal seam: IDOK after OK,
  // IDCANCEL when it was closed otherwise.
  int DoModal();
  // Runs the initialisation once; DoModal and modeless owners call it before showing.
  void InitDialog();
  bool IsInitialised() const { return initialised_; }

  // Copies the members into the controls (save false) or the controls into the members
  // (save true). A field that is not a number of its kind stops the read with the
  // framework's message, focuses its control, leaves every member as it was and answers
  // false.
  bool UpdateData(bool save);

  // Pixels of this dialog's font for a distance in dialog units.
  int DluToPixelsY(int dlu) const;
  // Moves a control by dy pixels; false when there is no such control.
  bool MoveItemBy(int id, int dy);

 protected:
  // The dialog's own initialisation, run once by InitDialog.
  virtual void OnInitDialog() = 0;
  // OK reads the fields back and closes with IDOK when they are valid; Cancel closes.
  void OnCommand(int id, int code) override;
  virtual void OnOK();

  // The dialog's members bound to its controls.
  void BindText(int id, std::string& member) { fields_.Text(id, Fields::Bind(member)); }
  void BindInt(int id, int32_t& member) { fields_.Int(id, Fields::Bind(member)); }
  void BindUInt(int id, uint32_t& member) { fields_.UInt(id, Fields::Bind(member)); }
  void BindDouble(int id, double& member) { fields_.Double(id, Fields::Bind(member)); }
  // Binds the rows the point dialogs share (ItemPropertyDialogs.cpp).
  template <class Dialog>
  static void BindPointRows(Dialog& dialog);

 private:
  // The bound values are the dialog's own members: the dialog is the bindings' record.
  using Fields = ui::FieldBindings<CEditorDialog>;

  Fields fields_;
  bool initialised_ = false;
};

}  // namespace tavix::atlaseditor
