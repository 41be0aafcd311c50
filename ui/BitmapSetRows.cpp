/*
 * Builds the controls of a skinned set from a table. RunSkinRows visits the rows in order with one
 * RowRunner, whose overload for the row's type has the set create the control, or places the edit
 * box itself, and then applies what the row asks for. Buttons share one caption colour, while text
 * rows bring theirs in their keys.
 */
#include "ui/BitmapSetRows.h"

#include "ui/CLoadBmp.h"
#include "ui/CLoadBmpEx.h"
#include "ui/CStaticEx.h"
#include "ui/CSupperEdit.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

namespace {

constexpr int kButtonCursor = 148;

void Dress(CxSkinButton& button, const std::string& caption, COLORREF colour, bool cursor) {
  button.SetButtonText(Tr(caption));
  button.SetTextColor(colour);
  if (cursor) button.SetButtonCursor(kButtonCursor);
}

struct RowRunner {
  CLoadBmp& set;
  COLORREF colour;

  void operator()(const ButtonRow& row) const {
    const std::string caption = row.keyCaption ? row.keys.Text : std::string();
    const bool flagged = row.keys.IsVisible == 1;
    // This case is dressed ahead of InitSkinButton, and the switch below leaves it alone so that
    // it is not dressed twice.
    if (row.dress == ButtonDress::kFullFirst) Dress(*row.button, caption, colour, true);
    set.InitSkinButton(flagged, row.keys.Position, Tr(row.keys.TipText), row.button, row.id);
    switch (row.dress) {
      case ButtonDress::kBare:
      case ButtonDress::kFullFirst:
        break;
      case ButtonDress::kFull:
        Dress(*row.button, caption, colour, true);
        break;
      case ButtonDress::kNoCursor:
        Dress(*row.button, caption, colour, false);
        break;
      case ButtonDress::kFullEnabled:
        Dress(*row.button, caption, colour, true);
        row.button->setEnabled(true);
        break;
    }
  }

  void operator()(const SheetButtonRow& row) const {
    auto* sheetSet = dynamic_cast<CLoadBmpEx*>(&set);
    if (!sheetSet) return;
    const SkinSheetButtonKeys& k = row.keys;
    sheetSet->InitSheetButton(k.IsVisible == 1, k.Position, k.Up, k.Over, k.Down, k.Disable, Tr(k.TipText),
                              row.button, row.id);
    Dress(*row.button, std::string(), colour, true);
  }

  void operator()(const TextRow& row) const {
    const SkinStaticKeys& k = row.keys;
    set.InitStaticText(k.Isvisible == 1, k.Position, k.BackColor, k.TextColor, row.text);
    row.text->SetText(row.caption);
    if (row.align) row.text->SetAlign(*row.align);
  }

  void operator()(const EditRow& row) const {
    QWidget* dialog = set.Dialog();
    // Parent first: the geometry below is relative to it, and setParent hides the widget, which is
    // why show is called at the end.
    row.edit->setParent(dialog);
    ui::CDialogControls::TagControl(row.edit, row.id);
    row.edit->setGeometry(CLoadBmp::ToQRect(ParseRect(row.position)));
    row.edit->setEchoMode(row.password ? QLineEdit::Password : QLineEdit::Normal);
    row.edit->setFocusPolicy(Qt::StrongFocus);
    // With no dialog the edit has no parent, and show would open it as a window of its own.
    if (dialog) row.edit->show();
  }
};

}  // namespace

void RunSkinRows(CLoadBmp& set, const std::vector<SkinRow>& rows, COLORREF captionColour) {
  const RowRunner runner{set, captionColour};
  for (const SkinRow& row : rows) std::visit(runner, row);
}

}  // namespace tavix
