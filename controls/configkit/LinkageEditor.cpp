/*
 * Moves linkage settings between a record's flag word and the dialog page's controls. A table of
 * control ids and bits drives both directions, so showing and reading actions stay in agreement.
 * The single-box helpers at the end also serve the header's row templates.
 */
#include "controls/configkit/LinkageEditor.h"

#include <QFont>
#include <QWidget>

#include "ui/kit/CDialogControls.h"

namespace tavix::configkit {

void CLinkageEditor::ShowActions(uint32_t flags, uint32_t enabled) {
  for (const linkage::Action& a : options_.actions) {
    page_.CheckDlgButton(a.id, (flags & a.bit) != 0 ? 1 : 0);
    page_.EnableItem(a.id, (enabled & a.bit) != 0);
  }
  // Followers are only enabled or disabled; they hold no check state and ReadActions does not look
  // at them.
  for (const linkage::Action& f : options_.followers) page_.EnableItem(f.id, (enabled & f.bit) != 0);
}

uint32_t CLinkageEditor::ReadActions() const {
  uint32_t flags = 0;
  for (const linkage::Action& a : options_.actions) {
    if (Checked(a.id)) flags |= a.bit;
  }
  return flags;
}

void CLinkageEditor::SetBoxFont(std::initializer_list<int> firsts, int boxes) {
  for (int first : firsts) {
    if (!first) continue;
    for (int k = 0; k < boxes; ++k) {
      QWidget* box = page_.GetDlgItem(first + k);
      if (!box) continue;
      QFont font = box->font();
      // A font sized in pixels reports a point size of -1 and keeps its size. The factor applies
      // to the box's current font, so call this once per box: 10 becomes 8, a second call would
      // make it 6.4.
      if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.8);
      box->setFont(font);
      box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 1px; }"));
    }
  }
}

bool CLinkageEditor::Checked(int id) const { return page_.IsDlgButtonChecked(id) == 1; }
void CLinkageEditor::CheckBox(int id, bool on) { page_.CheckDlgButton(id, on ? 1 : 0); }
void CLinkageEditor::Enable(int id, bool on) { page_.EnableItem(id, on); }

}  // namespace tavix::configkit
