/*
 * Checks line-edit input as a whole: a text is either acceptable or invalid, with no intermediate
 * state, and an empty text passes.
 */
#include "ui/kit/EditTextValidator.h"

namespace tavix::ui {

EditTextValidator::EditTextValidator(QObject* parent) : QValidator(parent) {}

EditTextValidator::~EditTextValidator() = default;

QValidator::State EditTextValidator::validate(QString& input, int& /*pos*/) const {
  if (digitsOnly_) {
    for (const QChar c : input) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
    }
  }
  if (maxChars_ > 0 && CodePoints(input) > maxChars_) return Invalid;
  return Acceptable;
}

int EditTextValidator::CodePoints(const QString& text) {
  int count = 0;
  for (int i = 0; i < text.size(); ++i) {
    // Skips the second half of a pair; a surrogate without its partner counts as one character.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    ++count;
  }
  return count;
}

}  // namespace tavix::ui
