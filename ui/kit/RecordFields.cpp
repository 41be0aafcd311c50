/*
 * Binds dialog controls to fields at byte offsets in a record buffer. The builder methods turn an
 * offset and width into a pair of read and write functions and add them to the shared set of
 * bindings, returning the builder so calls can be chained. Place fixes how the offset is found,
 * either constant or stepped by the current entry of a table. The byte helpers check bounds, so a
 * field outside the record reads as zero or empty and takes no write. Several writers leave the
 * bytes alone when the field already means the same, which preserves contents the control cannot
 * show.
 */
#include "ui/kit/RecordFields.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/base/TextConvert.h"

namespace tavix::ui {

namespace {

bool Fits(const RecordBytes& record, size_t offset, size_t width) {
  // Testing the width first keeps the subtraction from wrapping, and subtracting avoids an
  // overflow in offset + width. In a 10-byte record a 4-byte field fits at offset 6 but not at 7.
  return width <= record.size() && offset <= record.size() - width;
}

uint32_t OctetsValue(const RecordBytes& record, size_t at) {
  if (!Fits(record, at, 4)) return 0;
  // The first byte is the most significant, unlike in ReadLe: the bytes 192, 168, 1, 10 give
  // 0xC0A8010A.
  return uint32_t{record[at]} << 24 | uint32_t{record[at + 1]} << 16 | uint32_t{record[at + 2]} << 8 | record[at + 3];
}

}  // namespace

int EntryOfValue(const ListMap& map, int64_t value) {
  for (size_t i = 0; i < map.values.size(); ++i) {
    // With duplicate values the first entry wins. A value that is not listed shows as the fallback
    // entry.
    if (map.values[i] == value) return static_cast<int>(i);
  }
  return map.fallback;
}

uint64_t ReadLe(const RecordBytes& record, size_t offset, size_t width) {
  if (width > 8 || !Fits(record, offset, width)) return 0;
  uint64_t value = 0;
  // The lowest byte comes first: 0x34, 0x12 reads as 0x1234. The limit of 8 bytes keeps the shift
  // below 64 bits. The result is not sign-extended.
  for (size_t i = 0; i < width; ++i) value |= uint64_t{record[offset + i]} << (8 * i);
  return value;
}

void WriteLe(RecordBytes& record, size_t offset, size_t width, uint64_t value) {
  if (width > 8 || !Fits(record, offset, width)) return;
  // Bytes of the value above the width are dropped: 0x1234 written with width 1 stores 0x34.
  for (size_t i = 0; i < width; ++i) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string ReadFixedText(const RecordBytes& record, size_t offset, size_t width) {
  if (!Fits(record, offset, width)) return {};
  const auto* begin = reinterpret_cast<const char*>(record.data() + offset);
  // The text ends at the first zero byte or at the end of the field, since a full field has no
  // terminator.
  return std::string(begin, std::find(begin, begin + width, '\0'));
}

void WriteFixedText(RecordBytes& record, size_t offset, size_t width, const std::string& text, TextFill fill) {
  if (!Fits(record, offset, width)) return;
  const std::string cut = Utf8TruncateBytes(text, width);
  uint8_t* field = record.data() + offset;
  if (fill == TextFill::Zero) std::memset(field, 0, width);
  // The cut must be no longer than width, as this copy has no other bound.
  std::memcpy(field, cut.data(), cut.size());
  // The terminator is written only if there is room. Without the Zero fill the bytes after it keep
  // their old contents: "ab" over "abcdef" in an 8-byte field leaves "def" behind the terminator.
  if (cut.size() < width) field[cut.size()] = 0;
}

RecordFields& RecordFields::PerEntry(std::function<size_t()> entry, size_t stride) {
  // Applies to fields added after this call, until Shared; earlier bindings hold their own copy of
  // the placement.
  entry_ = std::move(entry);
  stride_ = stride;
  return *this;
}

RecordFields& RecordFields::Shared() {
  entry_ = nullptr;
  stride_ = 0;
  return *this;
}

std::function<size_t(size_t)> RecordFields::Place(size_t offset) const {
  if (!entry_) return [offset](size_t) { return offset; };
  // The entry is asked for at each access, not when the field is bound, so one control follows the
  // current selection. With offset 4, stride 32 and entry 3 the field is at 100. The function and
  // stride are captured by value, so the binding does not depend on this builder living on. The
  // size_t argument is ignored; callers pass 0.
  return [offset, entry = entry_, stride = stride_](size_t) { return offset + stride * entry(); };
}

RecordFields& RecordFields::UInt(int id, size_t offset, size_t width, uint64_t min, uint64_t max, std::string name) {
  const auto at = Place(offset);
  into_.UInt(id,
             FieldAccess<RecordBytes, uint64_t>{
                 [at, width](const RecordBytes& r) { return ReadLe(r, at(0), width); },
                 [at, width](RecordBytes& r, const uint64_t& v) {
                   if (ReadLe(r, at(0), width) != v) WriteLe(r, at(0), width, v);
                 }},
             min, max, std::move(name));
  return *this;
}

RecordFields& RecordFields::I32(int id, size_t offset, int64_t min, int64_t max, std::string name) {
  const auto at = Place(offset);
  into_.Int(id,
            FieldAccess<RecordBytes, int64_t>{
                [at](const RecordBytes& r) { return int64_t{static_cast<int32_t>(ReadLe(r, at(0), 4))}; },
                [at](RecordBytes& r, const int64_t& v) { WriteLe(r, at(0), 4, static_cast<uint32_t>(v)); }},
            min, max, std::move(name));
  return *this;
}

RecordFields& RecordFields::Check(int id, size_t offset, size_t width, std::string name) {
  const auto at = Place(offset);
  into_.Check(id,
              FieldAccess<RecordBytes, int64_t>{
                  [at, width](const RecordBytes& r) { return int64_t{ReadLe(r, at(0), width) != 0 ? 1 : 0}; },
                  [at, width](RecordBytes& r, const int64_t& v) {
                    // A switch that already says the same keeps its bytes.
                    if ((ReadLe(r, at(0), width) != 0) != (v != 0)) WriteLe(r, at(0), width, v != 0 ? 1 : 0);
                  }},
              std::move(name));
  return *this;
}

RecordFields& RecordFields::Text(int id, size_t offset, size_t width, size_t maxBytes, TextFill fill,
                                 std::string name) {
  const auto at = Place(offset);
  // A maxBytes of 0 means the whole field, and a larger one is capped: width 16 with maxBytes 40
  // gives 16. Passing 15 keeps one byte free for the terminator.
  const size_t limit = std::min(maxBytes == 0 ? width : maxBytes, width);
  into_.Text(id,
             FieldAccess<RecordBytes, std::string>{
                 [at, width](const RecordBytes& r) { return ReadFixedText(r, at(0), width); },
                 [at, width, fill, limit](RecordBytes& r, const std::string& v) {
                   // Cut before comparing, so that an overlong text whose kept part equals the
                   // stored one is not written again.
                   const std::string cut = Utf8TruncateBytes(v, limit);
                   if (ReadFixedText(r, at(0), width) != cut) WriteFixedText(r, at(0), width, cut, fill);
                 }},
             limit, std::move(name));
  return *this;
}

RecordFields& RecordFields::DottedIp(int id, size_t offset, size_t width, std::string name) {
  const auto at = Place(offset);
  FieldParams params;
  params.id = id;
  params.kind = FieldKind::IpAddress;
  params.name = std::move(name);
  into_.Add(FieldBinding<RecordBytes>::Of(std::move(params), FieldAccess<RecordBytes, uint64_t>{
      [at, width](const RecordBytes& r) { return field_detail::ParseDotted(ReadFixedText(r, at(0), width)); },
      [at, width](RecordBytes& r, const uint64_t& v) {
        // Compares the parsed addresses, not the texts, so a stored spelling that already parses
        // to this address keeps its bytes.
        if (field_detail::ParseDotted(ReadFixedText(r, at(0), width)) == v) return;
        // The longest dotted address takes 15 bytes; a narrower field would cut it.
        WriteFixedText(r, at(0), width, field_detail::FormatDotted(static_cast<uint32_t>(v)), TextFill::Zero);
      }}));
  return *this;
}

RecordFields& RecordFields::Octets(int id, size_t offset, std::string name) {
  const auto at = Place(offset);
  FieldParams params;
  params.id = id;
  params.kind = FieldKind::IpAddress;
  params.name = std::move(name);
  into_.Add(FieldBinding<RecordBytes>::Of(std::move(params), FieldAccess<RecordBytes, uint64_t>{
      [at](const RecordBytes& r) { return uint64_t{OctetsValue(r, at(0))}; },
      [at](RecordBytes& r, const uint64_t& v) {
        // The place is worked out once, so the check and all four bytes use the same entry.
        const size_t p = at(0);
        if (!Fits(r, p, 4)) return;
        // Shifts of 24, 16, 8 and 0 put the most significant byte first, the order OctetsValue
        // reads.
        for (size_t i = 0; i < 4; ++i) r[p + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
      }}));
  return *this;
}

RecordFields& RecordFields::List(int id, size_t offset, size_t width, ListMap map, std::string name) {
  const auto at = Place(offset);
  into_.ComboIndex(id,
                   FieldAccess<RecordBytes, int64_t>{
                       [at, width, map](const RecordBytes& r) {
                         // Fields narrower than 8 bytes are read unsigned, so a one-byte 0xFF
                         // matches a map value of 255, not -1.
                         return int64_t{EntryOfValue(map, static_cast<int64_t>(ReadLe(r, at(0), width)))};
                       },
                       [at, width, map](RecordBytes& r, const int64_t& entry) {
                         // An index outside the map, such as -1 for no selection, leaves the
                         // record as it is.
                         if (entry < 0 || static_cast<size_t>(entry) >= map.values.size()) return;
                         // Keeps a value the list does not know: with values 0, 1, 2 and fallback
                         // 0, a stored 9 shows as entry 0, and storing entry 0 leaves the 9, while
                         // entry 2 writes 2.
                         if (EntryOfValue(map, static_cast<int64_t>(ReadLe(r, at(0), width))) == entry) return;
                         WriteLe(r, at(0), width, static_cast<uint64_t>(map.values[static_cast<size_t>(entry)]));
                       }},
                   {}, 0, std::move(name));
  return *this;
}

}  // namespace tavix::ui
