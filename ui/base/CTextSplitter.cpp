/*
 * Cuts a text into a token list kept in the object and serves it by index or through a cursor,
 * which Split sets back to the first token.
 */
#include "ui/base/CTextSplitter.h"

#include <climits>

#include "ui/base/ParseText.h"

namespace tavix {

namespace {

std::string Trimmed(const std::string& token) {
  constexpr const char* kBlanks = " \t\r\n";
  const size_t first = token.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  const size_t last = token.find_last_not_of(kBlanks);
  return token.substr(first, last - first + 1);
}

}  // namespace

void CTextSplitter::SetSeparator(const std::string& separator) { separator_ = separator; }

void CTextSplitter::SetTrim(bool on) { trim_ = on; }

bool CTextSplitter::Split(const std::string& text) {
  tokens_.clear();
  cursor_ = 0;
  text_ = text;
  if (text.empty() || separator_.empty()) return false;
  // SplitString keeps the empty pieces between separators and drops an empty tail, which
  // comes back below as the token after a final separator.
  SplitString(text, separator_, tokens_);
  const bool endsWithSeparator = text.size() >= separator_.size() &&
                                 text.compare(text.size() - separator_.size(), separator_.size(), separator_) == 0;
  if (endsWithSeparator) tokens_.emplace_back();
  // Trimming follows the cut, so blanks that belong to the separator still count when the text is
  // split.
  if (trim_) {
    for (std::string& token : tokens_) token = Trimmed(token);
  }
  return true;
}

int CTextSplitter::GetCount() const { return static_cast<int>(tokens_.size()); }

std::string CTextSplitter::GetToken(int index) {
  if (index < 0) {
    index = cursor_;
  }
  // A negative index has become the cursor by now, so both ways of asking leave it one past the
  // token: after GetToken(2), GetToken(-1) gives token 3. At INT_MAX it stays put, as adding one
  // would overflow.
  cursor_ = index < INT_MAX ? index + 1 : index;
  if (static_cast<size_t>(index) >= tokens_.size()) return {};
  return tokens_[static_cast<size_t>(index)];
}

int CTextSplitter::GetTokenNumber(int index) { return ParseDecimal(GetToken(index)); }

}  // namespace tavix
