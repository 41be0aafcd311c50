/*
 * Turns a rights text into per-code flags and channel lists, and back again. Parse splits the text
 * at `$` into codes, each with an optional `:` and comma-separated channels, and stores them
 * through SetFlag and Grant; Format reads them back through Flag and Granted. For example,
 * "9008:1,33$9005" comes back as "9005$9008:1", because codes are written in rising order and 9008
 * has only 32 channels.
 */
#include "controls/emap/CFLRights.h"

#include <vector>

#include "controls/emap/EmapFields.h"

namespace tavix::emap {

namespace {

bool InRange(int32_t code) { return code >= CFLRights::kFirstCode && code <= CFLRights::kLastCode; }

// Empty pieces vanish, so "a$$b" gives a and b. The pieces are views into `text`, which must
// outlive them.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

// A length of 0 also marks a code out of range, so the channel test in Granted and Grant guards
// the code index too.
int32_t CFLRights::ListLength(int32_t code) {
  if (!InRange(code) || code == 9005 || code == 9006) return 0;
  return code == 9008 ? 32 : 256;
}

bool CFLRights::Flag(int32_t code) const { return InRange(code) && flags_[static_cast<size_t>(code - kFirstCode)] != 0; }

void CFLRights::SetFlag(int32_t code, bool on) {
  if (InRange(code)) flags_[static_cast<size_t>(code - kFirstCode)] = on ? 1 : 0;
}

bool CFLRights::Granted(int32_t code, int32_t channel) const {
  if (channel < 1 || channel > ListLength(code)) return false;
  return lists_[static_cast<size_t>(code - kFirstCode)][static_cast<size_t>(channel - 1)] != 0;
}

// Does not set the code's flag, and Format skips codes without one.
void CFLRights::Grant(int32_t code, int32_t channel) {
  if (channel < 1 || channel > ListLength(code)) return;
  lists_[static_cast<size_t>(code - kFirstCode)][static_cast<size_t>(channel - 1)] = 1;
}

// A union: no right already held is lost.
void CFLRights::Merge(const CFLRights& other) {
  present_ |= other.present_;
  for (size_t c = 0; c < kCodes; ++c) {
    flags_[c] |= other.flags_[c];
    for (size_t i = 0; i < lists_[c].size(); ++i) lists_[c][i] |= other.lists_[c][i];
  }
}

CFLRights CFLRights::Parse(std::string_view text) {
  CFLRights rights;
  const std::vector<std::string_view> pieces = SplitNonEmpty(text, '$');
  if (pieces.empty()) return rights;
  // Set by any non-empty piece, even when no code in the text is in range.
  rights.present_ = 1;
  for (const std::string_view piece : pieces) {
    const size_t colon = piece.find(':');
    const std::string_view codeText = colon == std::string_view::npos ? piece : piece.substr(0, colon).substr(0, 15);
    const int32_t code = ReadSigned32(codeText);
    if (!InRange(code)) continue;
    // A repeated code adds its channels to those already granted.
    rights.SetFlag(code, true);
    if (ListLength(code) == 0 || colon == std::string_view::npos) continue;
    for (const std::string_view entry : SplitNonEmpty(piece.substr(colon + 1), ',')) {
      // A channel number is read from at most four characters; the rest of the entry is dropped.
      const uint32_t channel = ReadUnsigned32(entry.substr(0, 4));
      if (channel >= 1 && channel <= static_cast<uint32_t>(ListLength(code))) rights.Grant(code, static_cast<int32_t>(channel));
    }
  }
  return rights;
}

std::string CFLRights::Format() const {
  std::string out;
  for (int32_t code = kFirstCode; code <= 9010; ++code) {
    if (!Flag(code)) continue;
    if (!out.empty()) out += '$';
    out += FormatSigned(code);
    bool first = true;
    for (int32_t channel = 1; channel <= ListLength(code); ++channel) {
      if (!Granted(code, channel)) continue;
      out += first ? ':' : ',';
      out += FormatSigned(channel);
      first = false;
    }
  }
  return out;
}

}  // namespace tavix::emap
