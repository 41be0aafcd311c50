/*
 * Filters what the user can put into a line edit, by character lists and a UTF-8 byte limit. Key
 * presses are checked before the base class sees them; whatever changes the text by another way,
 * such as a paste, is checked afterwards in OnEdited, which restores accepted_, the last text
 * held. Text set by the program skips both checks, and only its byte length is corrected, when the
 * focus leaves. With pasting off, the shortcut, mouse, menu and drop routes are closed one by one.
 */
#include "ui/CSupperEdit.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <algorithm>

namespace tavix {
namespace {

constexpr char32_t kPasteChar = 22;  // Ctrl+V typed as a character

// Control characters other than Ctrl+V (Escape, say) pass on to the dialog unfiltered.
bool IsPrintable(const QString& text) {
  if (text.isEmpty()) return false;
  const char16_t first = text.at(0).unicode();
  return first >= 0x20 && first != 0x7F;
}

}  // namespace

CSupperEdit::CSupperEdit(QWidget* parent) : QLineEdit(parent) {
  setProperty("tavixNoTranslate", true);
  // textEdited comes before textChanged: accepted_ still holds the text before a user
  // change when it is checked.
  QObject::connect(this, &QLineEdit::textChanged, this, [this](const QString&) { accepted_ = text(); });
  QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) { OnEdited(edited); });
}

CSupperEdit::~CSupperEdit() = default;

void CSupperEdit::Append(std::vector<char32_t>& list, const std::string& chars) {
  for (char32_t code : QString::fromStdString(chars).toUcs4()) list.push_back(code);
}

bool CSupperEdit::Contains(const std::vector<char32_t>& list, char32_t code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

void CSupperEdit::SetAllowChars(const std::string& chars) { Append(allowed_, chars); }

void CSupperEdit::SetRefuseChars(const std::string& chars) { Append(refused_, chars); }

// Any value below 1 turns the limit off.
void CSupperEdit::SetMaxByteLength(int bytes) { maxBytes_ = bytes < 1 ? -1 : bytes; }

void CSupperEdit::SetAllowPaste(bool allow) {
  allowPaste_ = allow;
  setAcceptDrops(allow);
}

void CSupperEdit::SetDefaultText(const std::string& text) {
  defaultText_ = text;
  hasDefault_ = true;
}

// The order decides: alwaysAllowed_ beats the refused list, which beats the allowed list. '&' and
// '\' pass only through alwaysAllowed_, even when SetAllowChars names them. An empty allowed list
// admits everything left.
bool CSupperEdit::IsCharAllowed(char32_t code) const {
  if (Contains(alwaysAllowed_, code)) return true;
  if (Contains(refused_, code)) return false;
  if (code == U'&' || code == U'\\') return false;
  if (allowed_.empty()) return true;
  return Contains(allowed_, code);
}

bool CSupperEdit::IsTextAllowed(const QString& text) const {
  if (maxBytes_ > 0 && ByteLength(text) > maxBytes_) return false;
  const QList<uint> codes = text.toUcs4();
  return std::all_of(codes.begin(), codes.end(), [this](uint code) { return IsCharAllowed(static_cast<char32_t>(code)); });
}

int CSupperEdit::ByteLength(const QString& text) { return static_cast<int>(text.toUtf8().size()); }

// Cuts at whole characters, taking a surrogate pair as one step so that it is never split. With a
// limit of 4, "aé€" (1 + 2 + 3 bytes) becomes "aé", since the third character would make 6. A
// limit of 0 gives an empty text, a negative one no cut.
QString CSupperEdit::CutToBytes(const QString& text, int maxBytes) {
  if (maxBytes < 0) return text;
  int bytes = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    const qsizetype step = (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    const int size = ByteLength(text.mid(end, step));
    if (bytes + size > maxBytes) break;
    bytes += size;
    end += step;
  }
  return text.left(end);
}

// True when one contiguous piece was taken out and nothing put in: the common start and end must
// cover the whole new text. "abcde" to "abe" has prefix 2 and suffix 1, which makes 3, so it is a
// removal; "abcd" to "xd" covers only 1 of 2, so it is a replacement.
bool CSupperEdit::IsRemoval(const QString& before, const QString& after) {
  if (after.size() >= before.size()) return false;
  qsizetype prefix = 0;
  while (prefix < after.size() && after.at(prefix) == before.at(prefix)) ++prefix;
  qsizetype suffix = 0;
  // Bounded by what the prefix left, so that no character counts twice: "aaa" to "aa" gives 2 + 0,
  // not 2 + 2.
  while (suffix < after.size() - prefix &&
         after.at(after.size() - 1 - suffix) == before.at(before.size() - 1 - suffix)) {
    ++suffix;
  }
  return prefix + suffix == after.size();
}

void CSupperEdit::OnEdited(const QString& edited) {
  // Removing characters is always taken, so a text the program set against the rules can
  // be corrected.
  if (IsTextAllowed(edited) || IsRemoval(accepted_, edited)) return;
  const QString before = accepted_;
  // setText emits textChanged but not textEdited, so this does not call itself again. The
  // textChanged of the refused edit still follows; its handler reads text() instead of the
  // argument, so accepted_ keeps the restored text.
  setText(before);
  deselect();
  setCursorPosition(static_cast<int>(before.size()));
}

void CSupperEdit::PutDefaultIfEmpty() {
  if (hasDefault_ && !defaultText_.empty() && text().isEmpty()) setText(QString::fromStdString(defaultText_));
}

bool CSupperEdit::KeepDefaultOnDelete() {
  if (!hasDefault_ || defaultText_.empty()) return false;
  const QString current = text();
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
  // Acts only when Delete would empty the field: the caret before a single character, or a
  // selection of the whole text. In "123" with the caret at 0, end is 0 and not 3, so the key
  // deletes normally. An already empty field gets the default too.
  if (start != 0 || (current.size() != 1 && end != current.size())) return false;
  setText(QString::fromStdString(defaultText_));
  return true;
}

void CSupperEdit::keyPressEvent(QKeyEvent* event) {
  if (!allowPaste_) {
    if (event->matches(QKeySequence::Paste)) {
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Delete && KeepDefaultOnDelete()) {
      event->accept();
      return;
    }
  }
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  // Applies even with pasting on: an allowed list of digits blocks Ctrl+V unless character 22 is
  // listed as well. Ctrl with Alt is left out because AltGr can arrive as that pair.
  if (control && !(event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_V && !IsCharAllowed(kPasteChar)) {
    event->accept();
    return;
  }
  const QString typed = event->text();
  const bool isTyped = !typed.isEmpty() && !control;
  if (isTyped && IsPrintable(typed)) {
    for (uint code : typed.toUcs4()) {
      if (!IsCharAllowed(static_cast<char32_t>(code))) {
        event->accept();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
  // Backspace arrives with a control character as its text, so it skips the filter but still
  // brings the default back when it empties the field.
  if (isTyped) PutDefaultIfEmpty();
}

void CSupperEdit::focusOutEvent(QFocusEvent* event) {
  // Catches an overlong text the program set, or one the user only shortened, since OnEdited
  // accepts removals above the limit.
  if (maxBytes_ > 0 && ByteLength(text()) > maxBytes_) {
    const QString cut = CutToBytes(text(), maxBytes_);
    setText(cut);
    deselect();
    setCursorPosition(static_cast<int>(cut.size()));
  }
  QLineEdit::focusOutEvent(event);
  // Called last, so the handler finds the text already cut.
  if (focusLost_) focusLost_();
}

void CSupperEdit::mousePressEvent(QMouseEvent* event) {
  if (!allowPaste_ && (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void CSupperEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection on release.
  if (!allowPaste_ && (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void CSupperEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (!allowPaste_) {
    event->accept();
    return;
  }
  QLineEdit::contextMenuEvent(event);
}

void CSupperEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Ignoring the event refuses the drag, whereas the mouse and menu handlers accept theirs to stop
  // them reaching the parent.
  if (!allowPaste_) {
    event->ignore();
    return;
  }
  QLineEdit::dragEnterEvent(event);
}

void CSupperEdit::dropEvent(QDropEvent* event) {
  if (!allowPaste_) {
    event->ignore();
    return;
  }
  QLineEdit::dropEvent(event);
}

}  // namespace tavix
