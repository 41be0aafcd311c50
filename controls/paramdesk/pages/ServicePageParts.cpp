/*
 * Swaps a line edit for a CFilterEdit with the same look, state and id. The text is not carried
 * over, so swap before filling the page.
 */
#include "controls/paramdesk/pages/ServicePageParts.h"

#include <QLineEdit>

#include "controls/configkit/CFilterEdit.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::paramdesk::serviceparts {

configkit::CFilterEdit* ReplaceWithFilterEdit(ui::CDialogControls& controls, int id, std::function<void()> changed) {
  auto* old = controls.Item<QLineEdit>(id);
  if (!old) return nullptr;
  auto* edit = new configkit::CFilterEdit(old->parentWidget());
  edit->setGeometry(old->geometry());
  edit->setFont(old->font());
  edit->setEchoMode(old->echoMode());
  edit->setEnabled(old->isEnabled());
  // isHidden tells the edit's own setting; isVisible would also be false while the parent is not
  // yet shown.
  edit->setVisible(!old->isHidden());
  edit->setMaxLength(old->maxLength());
  edit->stackUnder(old);
  // The old edit gives up the id before the new one takes it, so the two never share it.
  ui::CDialogControls::TagControl(old, 0);
  old->setObjectName(QString());
  delete old;
  ui::CDialogControls::TagControl(edit, id);
  if (changed) QObject::connect(edit, &QLineEdit::textEdited, edit, [changed](const QString&) { changed(); });
  return edit;
}

}  // namespace tavix::paramdesk::serviceparts
