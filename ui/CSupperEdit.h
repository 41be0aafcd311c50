#pragma once
// A line edit that takes only certain characters and keeps its text within a length in
// UTF-8 bytes.
//
// Characters: always allowed are 8, 9, 12 and 13; then refused are those of the refused
// list, '&' and '\'; then, with an allowed list, only its characters. A typed character
// that is refused is dropped; Ctrl+V counts as the character 22.
//
// Every change the user makes (typing, pasting by any key or the menu, dropping, undo) is
// checked as a whole: a text holding a refused character or longer than the byte limit is
// refused, the text before the change comes back and the caret goes to its end. Text set
// by the program is not checked. Losing the focus cuts an over-long text by whole
// characters from its end.
//
// With paste blocked, the box has no context menu, takes no drop, ignores every paste key
// and the middle button, and Delete cannot empty it while a default text is set. With a
// default text, a typed character that empties the box brings the default text back.
//
// The box is marked "no translate": its text is data.
#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace tavix {

class CSupperEdit : public QLineEdit {
 public:
  explicit CSupperEdit(QWidget* parent = nullptr);
  ~CSupperEdit() override;

  // Appends every character of the text (UTF-8) to the list; repeated calls add up.
  void SetAllowChars(const std::string& chars);
  void SetRefuseChars(const std::string& chars);
  // Values below 1 mean no limit.
  void SetMaxByteLength(int bytes);
  int MaxByteLength() const { return maxBytes_; }
  // False blocks pasting, the context menu and emptying the box by Delete.
  void SetAllowPaste(bool allow);
  bool AllowPaste() const { return allowPaste_; }
  // Stored only; the box text is not changed at once.
  void SetDefaultText(const std::string& text);
  // Nothing: the filter works from the lists at once.
  void UpdateFilter() {}

  virtual bool IsCharAllowed(char32_t code) const;
  // Every character allowed and the UTF-8 length within the limit.
  bool IsTextAllowed(const QString& text) const;

  // Called after the box lost the focus and cut its text (the list's editor ends there).
  void SetFocusLostHandler(std::function<void()> handler) { focusLost_ = std::move(handler); }

  // The UTF-8 length of a text.
  static int ByteLength(const QString& text);
  // The text cut by whole characters from its end until it holds at most the bytes.
  static QString CutToBytes(const QString& text, int maxBytes);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  static void Append(std::vector<char32_t>& list, const std::string& chars);
  static bool Contains(const std::vector<char32_t>& list, char32_t code);
  void OnEdited(const QString& text);
  // True when the new text is the old one with one run of characters removed.
  static bool IsRemoval(const QString& before, const QString& after);
  void PutDefaultIfEmpty();
  // Delete in no-paste mode: true when it put the default text back instead.
  bool KeepDefaultOnDelete();

  std::string defaultText_;
  bool hasDefault_ = false;
  std::vector<char32_t> allowed_;
  std::vector<char32_t> alwaysAllowed_{8, 9, 12, 13};
  std::vector<char32_t> refused_;
  int maxBytes_ = -1;
  bool allowPaste_ = true;
  QString accepted_;  // the text before the change being made
  std::function<void()> focusLost_;
};

}  // namespace tavix
