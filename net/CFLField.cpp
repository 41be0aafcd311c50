/*
 * Converts message members to and from their wire text, driven by the kind stored with each field.
 * A binder holds untyped pointers into one message object, and the switches below cast them back
 * according to kind, so kind and member type must agree. Formatting and storing mirror each other
 * and have to be changed together, along with the length limit. SplitKeys turns layout strings
 * into the names that Find then looks up.
 */
#include "net/CFLField.h"

#include "net/HttpText.h"

namespace tavix::net {

// Scans in binding order, so the first of two equal keys wins. The result points into the vector
// and may dangle once another field is added.
const CFLField* CFLFieldBinder::Find(std::string_view key) const {
  for (const CFLField& f : fields_) {
    if (key == f.key) return &f;
  }
  return nullptr;
}

std::string FormatFieldValue(const CFLField& field) {
  switch (field.kind) {
    case CFLFieldKind::U32: return std::to_string(*static_cast<uint32_t*>(field.data));
    case CFLFieldKind::U16: return std::to_string(*static_cast<uint16_t*>(field.data));
    case CFLFieldKind::U8: return std::to_string(*static_cast<uint8_t*>(field.data));
    // Widening with the sign first makes -1 travel as 4294967295; storing cuts that back to the
    // low bits, which gives -1 again.
    case CFLFieldKind::S16:
      return std::to_string(static_cast<uint32_t>(static_cast<int32_t>(*static_cast<int16_t*>(field.data))));
    case CFLFieldKind::S8:
      return std::to_string(static_cast<uint32_t>(static_cast<int32_t>(*static_cast<int8_t*>(field.data))));
    case CFLFieldKind::Text: return *static_cast<std::string*>(field.data);
    case CFLFieldKind::Mask256: {
      const uint8_t* flags = static_cast<const uint8_t*>(field.data);
      int last = -1;
      // Trailing zeros are dropped: with flags 0 and 2 set the text is "101", and with none set it
      // is "0".
      for (int i = 0; i < 256; ++i) {
        if (flags[i] != 0) last = i;
      }
      if (last < 0) return "0";
      std::string text;
      for (int i = 0; i <= last; ++i) text.push_back(flags[i] != 0 ? '1' : '0');
      return text;
    }
    case CFLFieldKind::Mask32: {
      const uint8_t* flags = static_cast<const uint8_t*>(field.data);
      uint32_t mask = 0;
      // Only the lowest bit of a flag counts here, while Mask256 treats any nonzero byte as set.
      // Flags 0 and 3 give 1 + 8, written as "9".
      for (int i = 0; i < 32; ++i) mask |= static_cast<uint32_t>(flags[i] & 1u) << i;
      return std::to_string(mask);
    }
    case CFLFieldKind::I64: return std::to_string(*static_cast<int64_t*>(field.data));
    case CFLFieldKind::Time64:
      return std::to_string(static_cast<uint32_t>(*static_cast<uint64_t*>(field.data) & 0xFFFFFFFFu));
  }
  // Reached only when kind is none of the enumerators.
  return std::string();
}

void StoreFieldValue(const CFLField& field, std::string_view value) {
  switch (field.kind) {
    case CFLFieldKind::U32: *static_cast<uint32_t*>(field.data) = ParseUnsigned32(value); return;
    case CFLFieldKind::U16: *static_cast<uint16_t*>(field.data) = static_cast<uint16_t>(ParseUnsigned32(value)); return;
    case CFLFieldKind::U8: *static_cast<uint8_t*>(field.data) = static_cast<uint8_t>(ParseUnsigned32(value)); return;
    case CFLFieldKind::S16: *static_cast<int16_t*>(field.data) = static_cast<int16_t>(ParseUnsigned32(value)); return;
    case CFLFieldKind::S8: *static_cast<int8_t*>(field.data) = static_cast<int8_t>(ParseUnsigned32(value)); return;
    // The capacity must be at least 1, because the subtraction is unsigned and would wrap at zero.
    case CFLFieldKind::Text:
      *static_cast<std::string*>(field.data) = CutText(value, field.capacity - 1);
      return;
    case CFLFieldKind::Mask256: {
      uint8_t* flags = static_cast<uint8_t*>(field.data);
      // Writes as many flags as the text has characters. After "101", flags 3 to 255 keep what
      // they held before.
      for (size_t i = 0; i < value.size() && i < 256; ++i) flags[i] = value[i] != '0' ? 1 : 0;
      return;
    }
    case CFLFieldKind::Mask32: {
      uint8_t* flags = static_cast<uint8_t*>(field.data);
      const uint32_t mask = ParseUnsigned32(value);
      for (int i = 0; i < 32; ++i) flags[i] = (mask >> i) & 1u;
      return;
    }
    case CFLFieldKind::I64: {
      // Base 10 into an unsigned 64-bit value; a leading '-' negates.
      const std::string kept = CutText(value, 63);
      // This is a view into kept, which therefore has to stay a named variable until the digits
      // are read.
      const std::string_view text = TrimHttpView(kept);
      size_t i = 0;
      bool negative = false;
      if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
      uint64_t v = 0;
      // Stops at the first character that is not a digit, so "12x" gives 12 and an empty text
      // gives 0. There is no range check; the unsigned value wraps on overflow.
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + static_cast<uint64_t>(text[i] - '0');
      *static_cast<int64_t*>(field.data) = static_cast<int64_t>(negative ? 0 - v : v);
      return;
    }
    case CFLFieldKind::Time64: *static_cast<uint64_t*>(field.data) = ParseUnsigned32(value); return;
  }
}

// Ten characters fit 4294967295, the largest 32-bit number, and twenty fit -9223372036854775808.
// Mask32 and Time64 also travel as 32-bit numbers and use the default.
size_t LongestFieldValue(const CFLField& field) {
  switch (field.kind) {
    case CFLFieldKind::Text: return field.capacity - 1;
    case CFLFieldKind::Mask256: return 256;
    case CFLFieldKind::I64: return 20;
    default: return 10;
  }
}

// Repeated, leading and trailing spaces yield no empty entries. "level?" becomes the name "level"
// with optional set; a trailing '~' stays in the name, and CFLFormRequest deals with it.
std::vector<CFLKey> SplitKeys(std::string_view list) {
  std::vector<CFLKey> keys;
  size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && list[pos] == ' ') ++pos;
    size_t end = list.find(' ', pos);
    if (end == std::string_view::npos) end = list.size();
    if (end > pos) {
      CFLKey k;
      k.name = std::string(list.substr(pos, end - pos));
      if (!k.name.empty() && k.name.back() == '?') {
        k.optional = true;
        k.name.pop_back();
      }
      keys.push_back(k);
    }
    pos = end;
  }
  return keys;
}

}  // namespace tavix::net
