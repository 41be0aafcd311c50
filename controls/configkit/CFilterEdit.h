#pragma once
// An edit that decides for every typed character whether it may enter the text (an
// allowed list, a forbidden list, and control characters that always pass), limits the
// text by its length in UTF-8 (as the device stores it), can refill an emptied text with a
// default, blocks pasting, and on losing the focus drops every character the lists reject.
// Characters are Unicode code points; texts are UTF-8.
#include <QLineEdit>
#include <string>
#include <vector>

namespace tavix::configkit {

class CFilterEdit : public QLineEdit {
 public:
  explicit CFilterEdit(QWidget* parent = nullptr);
  ~CFilterEdit() override;

  // Always-passing codes first, then forbidden, then the allowed list (empty: all).
  virtual bool IsCharAllowed(char32_t code) const;
  // Empties the allowed list and adds the control characters to the always-passing ones.
  void ResetLists();
  void AddAllowedChars(const std::string& text);
  void SetAllowedList(const std::vector<char32_t>& codes);
  void AddForbiddenChars(const std::string& text);
  // Earlier forbidden codes stay.
  void SetForbiddenChars(const std::vector<char32_t>& codes);
  std::string GetAllowedText() const;
  // -1: no limit.
  void SetMaxUtf8Length(int n) { maxUtf8Length_ = n; }
  void SetDefaultText(const std::string& text);
  void SetAllowPaste(bool allow);

  std::string Utf8Text() const { return text().toStdString(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The typed characters that may go in at the cursor (the selection replaced): those the
  // lists pass, as long as the UTF-8 length stays within the limit.
  QString Admit(const QString& typed) const;
  void RestoreDefault();

  std::vector<char32_t> allowed_;
  std::vector<char32_t> always_;
  std::vector<char32_t> forbidden_;
  const std::vector<char32_t> controlChars_{8, 9, 12, 13};
  int maxUtf8Length_ = -1;
  std::string defaultText_;
  bool useDefaultText_ = false;
  bool allowPaste_ = true;
};

}  // namespace tavix::configkit
