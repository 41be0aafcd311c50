#pragma once
// Cuts a text into tokens at every occurrence of a separator text (any length) and hands
// the tokens out by index or one after the other. Used as a local object: it owns its
// strings and holds no other state.
#include <string>
#include <vector>

namespace tavix {

class CTextSplitter {
 public:
  // Replaces the separator (":" at first); the tokens stay until the next Split.
  void SetSeparator(const std::string& separator);
  // Trimming (on at first) removes spaces, tabs, CR and LF from both ends of each token.
  void SetTrim(bool on);

  // Clears the tokens and the cursor, then splits the text: empty pieces between two
  // separators are kept, and a text that ends with the separator gives one more, empty,
  // token ("a&&b&&" with "&&": "a", "b", ""). False, with no tokens, when the text or
  // the separator is empty.
  bool Split(const std::string& text);

  int GetCount() const;
  // index >= 0: that token (0-based), and the cursor moves to index + 1. A negative index:
  // the token after the one handed out last, the cursor moving on by one. Past the last
  // token the empty text (the cursor still moves).
  std::string GetToken(int index);
  // GetToken's decimal value: leading digits as atoi reads them, 0 for none.
  int GetTokenNumber(int index);

  const std::string& Text() const { return text_; }
  const std::vector<std::string>& Tokens() const { return tokens_; }

 private:
  std::string text_;
  std::string separator_ = ":";
  bool trim_ = true;
  int cursor_ = 0;  // 1-based number of the token handed out last
  std::vector<std::string> tokens_;
};

}  // namespace tavix
