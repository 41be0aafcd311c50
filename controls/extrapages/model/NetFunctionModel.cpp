/*
 * Moves address and phone lists between fixed-size text slots in a record and the string rows a
 * page edits. Reading bounds the stored counts and the slot lengths, so neither can lead past the
 * arrays. Writing clears the old slots first and then fills them from the front, so nothing of a
 * longer earlier list remains. Both kinds of list share the slot helpers, and the address lists
 * also carry counts that must match the slots filled.
 */
#include "controls/extrapages/model/NetFunctionModel.h"

#include <algorithm>
#include <cstring>

#include "ui/base/TextConvert.h"

namespace tavix::extrapages {

namespace nf = devproto::netfunc;

namespace {

template <size_t N>
std::string SlotText(const char (&slot)[N]) {
  return std::string(slot, strnlen(slot, N));
}

template <size_t N>
void PutSlot(char (&slot)[N], const std::string& text, size_t maxBytes) {
  // Callers pass one byte less than the slot size, so after the clearing below at least one zero
  // byte ends the text.
  const std::string cut = Utf8TruncateBytes(text, maxBytes);
  std::memset(slot, 0, N);
  std::memcpy(slot, cut.data(), std::min(cut.size(), N));
}

// Copying bytes instead of dereferencing works at any alignment of the field.
int32_t LoadI32(const void* at) {
  int32_t v = 0;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void StoreI32(void* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

std::vector<std::string> Addresses(const char (*stored)[nf::kFilterAddressText], int32_t count) {
  std::vector<std::string> rows;
  const int n = std::clamp<int32_t>(count, 0, nf::kFilterAddresses);
  for (int i = 0; i < n; ++i) rows.push_back(SlotText(stored[i]));
  return rows;
}

// All 16 bytes count, so a slot with leftover bytes after its terminator does not match; an
// address is padded with zeros before the comparison.
bool SameSlot(const char (&slot)[nf::kFilterAddressText], const std::string& address) {
  char padded[nf::kFilterAddressText] = {};
  std::memcpy(padded, address.data(), std::min(address.size(), sizeof padded));
  return std::memcmp(padded, slot, sizeof padded) == 0;
}

}  // namespace

namespace filterlist {

std::vector<std::string> White(const Record& record) { return Addresses(record.white, LoadI32(&record.whiteCount)); }
std::vector<std::string> Black(const Record& record) { return Addresses(record.black, LoadI32(&record.blackCount)); }

List FindStored(const Record& record, const std::string& address) {
  const int black = std::clamp<int32_t>(LoadI32(&record.blackCount), 0, kMaxRows);
  const int white = std::clamp<int32_t>(LoadI32(&record.whiteCount), 0, kMaxRows);
  for (int i = 0; i < black; ++i)
    if (SameSlot(record.black[i], address)) return List::Black;
  for (int i = 0; i < white; ++i)
    if (SameSlot(record.white[i], address)) return List::White;
  return List::None;
}

bool Collect(const Screen& screen, Record& record) {
  StoreI32(&record.enable, screen.enable ? 1 : 0);
  StoreI32(&record.mode, screen.mode);
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  // The two ranges are found by offsets, so the record must keep the black count and list before
  // the white ones, and those before the reserved bytes. The clearing has to come before the
  // fills, which it would otherwise erase.
  std::memset(bytes + offsetof(Record, whiteCount), 0, offsetof(Record, reserved6484) - offsetof(Record, whiteCount));
  std::memset(bytes + offsetof(Record, blackCount), 0, offsetof(Record, whiteCount) - offsetof(Record, blackCount));
  const auto fill = [](const std::vector<std::string>& rows, char (*stored)[nf::kFilterAddressText]) {
    // Rows past the 200th are dropped, and the number returned becomes the stored count.
    const int n = std::min<int>(static_cast<int>(rows.size()), kMaxRows);
    for (int i = 0; i < n; ++i) PutSlot(stored[i], rows[i], nf::kFilterAddressText - 1);
    return n;
  };
  StoreI32(&record.whiteCount, fill(screen.white, record.white));
  StoreI32(&record.blackCount, fill(screen.black, record.black));
  // The result is a verdict for the caller only; the record has been rewritten by now in either
  // case.
  return !(screen.enable && screen.mode == 0 && screen.white.empty());
}

}  // namespace filterlist

namespace phonelist {

std::vector<std::string> Rows(const Slots& stored) {
  std::vector<std::string> rows;
  for (int i = 0; i < kMaxRows; ++i) {
    // Both bytes must be zero to skip a slot, so one with only its second byte set still appears,
    // as an empty row.
    if (stored[i][0] == 0 && stored[i][1] == 0) continue;
    // There are never more rows than slots passed, so this is the end of the list: used slots 0
    // and 3 become rows 0 and 1, and a later Store writes them to slots 0 and 1.
    const size_t at = std::min<size_t>(static_cast<size_t>(i), rows.size());
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), SlotText(stored[i]));
  }
  return rows;
}

void Store(const std::vector<std::string>& rows, Slots& stored) {
  std::memset(stored, 0, sizeof(Slots));
  // Rows past the 100th are not stored.
  const int n = std::min<int>(static_cast<int>(rows.size()), kMaxRows);
  for (int i = 0; i < n; ++i) PutSlot(stored[i], rows[i], kMaxTextBytes);
}

// This is the same cut Store makes, so a row entered through it is saved without further
// shortening.
std::string Entry(const std::string& text) { return Utf8TruncateBytes(text, kMaxTextBytes); }

}  // namespace phonelist

}  // namespace tavix::extrapages
