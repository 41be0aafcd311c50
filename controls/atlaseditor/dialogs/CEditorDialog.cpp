/*
 * Gives the template-built editor dialogs their common life cycle, along with the translation,
 * message box and icon helpers they call. The constructor passes the kit an untranslated copy of
 * the table, and DoModal runs InitDialog before the modal loop starts, so a subclass's
 * OnInitDialog can translate and fill the controls first. Clicks arrive in OnCommand; OK goes on
 * to the virtual OnOK, which here closes the dialog only if UpdateData(true) could read the
 * fields.
 */
#include "controls/atlaseditor/dialogs/CEditorDialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "controls/atlaseditor/model/EditorTexts.h"
#include "tools/skingen/ViewerPictures.h"
#include "ui/kit/ModalService.h"

namespace tavix::atlaseditor {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string Translated(const QString& text) {
  return text.isEmpty() ? std::string() : LoadLangText(text.toStdString());
}

// Every control of the table keeps its English text; the caption is set by the dialog.
ui::DialogTemplate Untranslated(const ui::DialogTemplate& dialogTemplate) {
  ui::DialogTemplate plain = dialogTemplate;
  plain.caption.clear();
  // OR-ing keeps the style bits the table already set, such as ReadOnly or Hidden.
  for (ui::ControlSpec& control : plain.controls) control.style |= ui::CtrlStyle::NoTranslate;
  return plain;
}

}  // namespace

// The text on show is itself the lookup key, so this has to run while the texts are still English;
// a second run would look up translations as keys.
void TranslateWindowTexts(QWidget* window) {
  if (!window) return;
  if (!window->windowTitle().isEmpty()) window->setWindowTitle(Q(Translated(window->windowTitle())));
  for (QObject* child : window->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) {
      continue;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (!button->text().isEmpty()) button->setText(Q(Translated(button->text())));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (!label->text().isEmpty()) label->setText(Q(Translated(label->text())));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      if (!group->title().isEmpty()) group->setTitle(Q(Translated(group->title())));
    }
  }
}

int EditorMessageBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type) {
  return ui::ModalMessageBox(owner, LoadLangText(text), LoadLangText(caption), type);
}

// Ids 231 to 238 map to the id plus five, so 236 gives 241; the others have their own entries,
// such as 268 giving 201. The two number ranges overlap: 238 is both a resource id and the picture
// for 233.
QPixmap EditorIcon(int resourceId) {
  // The control's icon resources drawn by the picture table the viewer control uses.
  int picture = 0;
  switch (resourceId) {
    case 233: picture = 238; break;  // camera facing up
    case 231: picture = 236; break;  // right-up
    case 235: picture = 240; break;  // right
    case 232: picture = 237; break;  // right-down
    case 234: picture = 239; break;  // down
    case 238: picture = 243; break;  // left-down
    case 236: picture = 241; break;  // left
    case 237: picture = 242; break;  // left-up
    case 268: picture = 201; break;  // speed dome
    case 278: picture = 285; break;  // alarm light
    case 279: picture = 283; break;  // network camera
    case 281: picture = 276; break;  // globe
    case 285: picture = 288; break;  // half sphere
    default: return QPixmap();
  }
  return QPixmap::fromImage(skingen::RenderViewerPicture(picture));
}

CEditorDialog::CEditorDialog(const ui::DialogTemplate& dialogTemplate, QWidget* parent)
    : ui::CTemplateDialog(Untranslated(dialogTemplate), parent) {
  // The base class received an empty caption, so the English one is set here and stays a key for
  // TranslateWindowTexts.
  setWindowTitle(Q(dialogTemplate.caption));
}

CEditorDialog::~CEditorDialog() = default;

int CEditorDialog::DoModal() {
  InitDialog();
  const int result = ui::RunModalDialog(this);
  return result == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CEditorDialog::InitDialog() {
  if (initialised_) return;
  // Set before the call, so an InitDialog reached from within OnInitDialog returns at once.
  initialised_ = true;
  OnInitDialog();
}

void CEditorDialog::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == platform::IDOK) {
    OnOK();
  } else if (id == platform::IDCANCEL) {
    reject();
  }
}

void CEditorDialog::OnOK() {
  // After a failed read UpdateData has already shown the message and moved the focus, so the
  // dialog just stays open.
  if (UpdateData(true)) accept();
}

bool CEditorDialog::UpdateData(bool save) {
  const ui::FieldError error = fields_.UpdateData(*this, *this, save);
  if (!error) return true;
  ui::ModalMessageBox(this, ui::FieldErrorText(error, LoadLangText), LoadLangText(windowTitle().toStdString()),
                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
  if (QWidget* control = GetDlgItem(error.id)) control->setFocus();
  return false;
}

// A 13-pixel classic distance is first turned into (13 * 8 + 6) / 13 = 8 units by
// ClassicPixelsToDluY, then scaled here to the current font.
int CEditorDialog::DluToPixelsY(int dlu) const { return ui::DluToPixelsY(ui::DluBaseOf(font()), dlu); }

bool CEditorDialog::MoveItemBy(int id, int dy) {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return false;
  // The move is relative, so repeated calls add up; a negative dy moves the control up.
  widget->move(widget->x(), widget->y() + dy);
  return true;
}

}  // namespace tavix::atlaseditor
