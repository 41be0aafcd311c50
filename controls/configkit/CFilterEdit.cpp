/*
 * Filters text on its way into a line edit. Printable key presses and input method commits go
 * through Admit, which applies IsCharAllowed and the byte limit, and RestoreDefault then refills a
 * text left empty. Losing the focus filters the whole text again by the lists. Paste keys and the
 * middle button are swallowed, while allowPaste_ governs the context menu and drops.
 */
#include "controls/configkit/CFilterEdit.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace tavix::configkit {

namespace {

bool Contains(const std::vector<char32_t>& list, char32_t code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

void AppendCodes(std::vector<char32_t>& list, const std::string& text) {
  for (char32_t code : QString::fromStdString(text).toUcs4()) list.push_back(code);
}

int Utf8Size(const QString& text) { return static_cast<int>(text.toUtf8().size()); }

}  // namespace

CFilterEdit::CFilterEdit(QWidget* parent) : QLineEdit(parent) {}

CFilterEdit::~CFilterEdit() = default;

bool CFilterEdit::IsCharAllowed(char32_t code) const {
  if (Contains(always_, code)) return true;
  if (Contains(forbidden_, code)) return false;
  return allowed_.empty() || Contains(allowed_, code);
}

// Appends the control codes on each call; the duplicates do no harm, as the list is only searched.
// forbidden_ is left as it is.
void CFilterEdit::ResetLists() {
  allowed_.clear();
  always_.insert(always_.end(), controlChars_.begin(), controlChars_.end());
}

void CFilterEdit::AddAllowedChars(const std::string& text) { AppendCodes(allowed_, text); }

void CFilterEdit::SetAllowedList(const std::vector<char32_t>& codes) {
  ResetLists();
  allowed_.insert(allowed_.end(), codes.begin(), codes.end());
}

void CFilterEdit::AddForbiddenChars(const std::string& text) { AppendCodes(forbidden_, text); }

void CFilterEdit::SetForbiddenChars(const std::vector<char32_t>& codes) {
  // This empties allowed_ too, so afterwards characters outside forbidden_ pass.
  ResetLists();
  forbidden_.insert(forbidden_.end(), codes.begin(), codes.end());
}

std::string CFilterEdit::GetAllowedText() const {
  return QString::fromUcs4(allowed_.data(), static_cast<qsizetype>(allowed_.size())).toStdString();
}

void CFilterEdit::SetDefaultText(const std::string& text) {
  defaultText_ = text;
  useDefaultText_ = true;
}

void CFilterEdit::SetAllowPaste(bool allow) {
  allowPaste_ = allow;
  setAcceptDrops(allow);
}

QString CFilterEdit::Admit(const QString& typed) const {
  QString kept = text();
  // The selection will be replaced, so its bytes do not count against the limit.
  if (hasSelectedText()) kept.remove(selectionStart(), selectedText().size());
  int length = Utf8Size(kept);
  QString admitted;
  for (char32_t code : typed.toUcs4()) {
    if (!IsCharAllowed(code)) continue;
    const QString one = QString::fromUcs4(&code, 1);
    const int size = Utf8Size(one);
    // With a limit of 10 and 8 bytes kept, a two-byte character fits and a three-byte one is
    // skipped. The loop goes on, so a shorter character after it may still get in.
    if (maxUtf8Length_ >= 0 && length + size > maxUtf8Length_) continue;
    admitted += one;
    length += size;
  }
  return admitted;
}

void CFilterEdit::RestoreDefault() {
  if (useDefaultText_ && !defaultText_.empty() && text().isEmpty()) setText(QString::fromStdString(defaultText_));
}

void CFilterEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste) ||
      (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier))) {
    event->accept();
    return;
  }
  const QString typed = event->text();
  if (event->key() == Qt::Key_Backspace) {
    // Backspace counts as code 8: once allowed_ has entries, it works only if ResetLists has put 8
    // in always_ or 8 itself is allowed.
    if (IsCharAllowed(8)) QLineEdit::keyPressEvent(event);
    RestoreDefault();
    return;
  }
  const bool printable = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
  if (!printable) {  // navigation, deletion and shortcuts
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QString admitted = Admit(typed);
  // Untouched input takes the normal path; otherwise insert puts in just the admitted part,
  // replacing the selection as Admit assumed. With nothing admitted the selection stays.
  if (admitted == typed) {
    QLineEdit::keyPressEvent(event);
  } else {
    if (!admitted.isEmpty()) insert(admitted);
    event->accept();
  }
  RestoreDefault();
}

void CFilterEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString typed = event->commitString();
  // Without a commit string there is only composition text, so there is nothing to filter yet.
  if (typed.isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent admitted(event->preeditString(), event->attributes());
  admitted.setCommitString(Admit(typed), event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&admitted);
  event->accept();
  RestoreDefault();
}

void CFilterEdit::focusOutEvent(QFocusEvent* event) {
  QString kept;
  for (char32_t code : text().toUcs4()) {
    if (IsCharAllowed(code)) kept += QString::fromUcs4(&code, 1);
  }
  // setText moves the cursor and clears the undo history, so it is called only on a real change.
  if (kept != text()) setText(kept);
  QLineEdit::focusOutEvent(event);
}

void CFilterEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (!allowPaste_) {
    event->accept();
    return;
  }
  QLineEdit::contextMenuEvent(event);
}

void CFilterEdit::mousePressEvent(QMouseEvent* event) {
  if (!allowPaste_ && event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  if (event->button() == Qt::MiddleButton) {  // the selection's paste
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void CFilterEdit::mouseReleaseEvent(QMouseEvent* event) {
  // QLineEdit pastes the X11 selection on this release, so swallowing the press alone would not
  // stop it.
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

}  // namespace tavix::configkit
