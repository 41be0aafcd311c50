#pragma once
// Shared parts of the editor control's own dialogs. They are plain (no skin of the program)
// and translate through the control's language file only: their controls keep the English
// texts of their tables until TranslateWindowTexts runs at initialisation. Fields are
// exchanged with members by bindings, like the framework's data exchange: texts as they
// are, integers as "%d" or "%u", floating point as "%.15g".
#include <QPixmap>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "ui/kit/CTemplateDialog.h"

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
  // (save true). Reading stops at the first field that is not a number of its kind, with
  // the framework's message, and answers false.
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

  void BindText(int id, std::string& member);
  void BindInt(int id, int32_t& member);
  void BindUInt(int id, uint32_t& member);
  void BindDouble(int id, double& member);

 private:
  enum class Kind { Text, Int, UInt, Double };
  struct Binding {
    int id = 0;
    Kind kind = Kind::Text;
    void* member = nullptr;
  };

  std::vector<Binding> bindings_;
  bool initialised_ = false;
};

}  // namespace tavix::atlaseditor
