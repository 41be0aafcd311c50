// Feeds arbitrary bytes to the text parsers, the password scrambler and the UTF-8 helpers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/base/ParseText.h"
#include "ui/base/PasswordScramble.h"
#include "ui/base/TextConvert.h"

// Calls whose results are dropped only have to return; the split, scramble and UTF-8 results are
// checked against rules that must hold for any input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  using namespace tavix;
  ParseColor(text);
  uint8_t r = 0, g = 0, b = 0;
  ParseColorParts(text, r, g, b);
  ParsePoint(text);
  ParseSize(text);
  ParseRect(text);
  ParseLayoutValues(text);
  ParseDateText(text);
  IsDateInRange(size, size % 13, size % 32);

  for (const char* separator : {";", ","}) {
    std::vector<std::string> pieces;
    // Even an empty text must split into at least one piece.
    if (SplitString(text, separator, pieces) != 0 || pieces.empty()) std::abort();
  }

  UnscramblePassword(text, 0);
  const std::string digits = ScramblePassword(text, 0);
  // Four characters per byte: a 3-byte text must give 12.
  if (digits.size() != text.size() * 4) std::abort();
  if (UnscramblePassword(digits, 0) != text) std::abort();

  const std::string clean = Utf8FromWide(WideFromUtf8(text));
  if (!IsValidUtf8(clean)) std::abort();
  // Malformed bytes may change on the way through wide text, so only valid input must come back
  // unchanged.
  if (IsValidUtf8(text) && clean != text) std::abort();
  const size_t half = size / 2;
  const std::string cutBytes = Utf8TruncateBytes(clean, half);
  // The limit can fall inside a character: for a lone 3-byte character half is 1, and the cut must
  // be empty.
  if (cutBytes.size() > half || !IsValidUtf8(cutBytes)) std::abort();
  const std::string cutChars = Utf8TruncateChars(clean, half);
  if (Utf8Length(cutChars) > half || !IsValidUtf8(cutChars)) std::abort();
  TrimBlanks(text);
  return 0;
}
