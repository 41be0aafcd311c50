#pragma once
// Validator of typed and pasted text in line edits: optionally digits only, optionally at
// most a number of characters (code points). Text set by the program is not checked.
#include <QValidator>

namespace tavix::ui {

class EditTextValidator : public QValidator {
 public:
  explicit EditTextValidator(QObject* parent = nullptr);
  ~EditTextValidator() override;

  void SetDigitsOnly(bool on) { digitsOnly_ = on; }
  bool DigitsOnly() const { return digitsOnly_; }
  // 0: no limit.
  void SetMaxChars(int maxChars) { maxChars_ = maxChars < 0 ? 0 : maxChars; }
  int MaxChars() const { return maxChars_; }

  State validate(QString& input, int& pos) const override;

  // Code points of a text (a surrogate pair counts once).
  static int CodePoints(const QString& text);

 private:
  bool digitsOnly_ = false;
  int maxChars_ = 0;
};

}  // namespace tavix::ui
