/*
 * Converts a classic filter string in one pass: zero bytes become bars, the text is cut at the
 * bars, and the pieces are read two at a time as description and patterns. Split serves both
 * levels, bars between pieces and semicolons between patterns, and Trim cleans what comes out.
 * Nothing is kept between calls.
 */
#include "ui/kit/FileDialogFilter.h"

#include <vector>

namespace tavix::ui {
namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // The <= lets a separator at the very end yield a last empty piece: "a|" gives "a" and "", and
  // an empty text gives one empty piece.
  while (start <= text.size()) {
    const size_t next = text.find(separator, start);
    if (next == std::string::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, next - start));
    start = next + 1;
  }
  return pieces;
}

}  // namespace

std::string ConvertFileFilter(const std::string& classic) {
  std::string text = classic;
  for (char& c : text) {
    if (c == '\0') c = '|';
  }
  std::vector<std::string> pieces = Split(text, '|');
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();

  std::string result;
  // Needs both halves of a pair, so a last description without patterns is left out: "A|*.a|B"
  // yields only "A (*.a)".
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    std::string patterns;
    for (const std::string& pattern : Split(pieces[i + 1], ';')) {
      const std::string trimmed = Trim(pattern);
      if (trimmed.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += trimmed;
    }
    if (patterns.empty()) continue;
    std::string description = Trim(pieces[i]);
    // A trailing "(...)" that lists patterns is replaced by the real ones.
    if (!description.empty() && description.back() == ')') {
      const size_t open = description.rfind('(');
      if (open != std::string::npos && description.find('*', open) != std::string::npos) {
        description = Trim(description.substr(0, open));
      }
    }
    if (!result.empty()) result += ";;";
    result += description.empty() ? "(" + patterns + ")" : description + " (" + patterns + ")";
  }
  return result;
}

}  // namespace tavix::ui
