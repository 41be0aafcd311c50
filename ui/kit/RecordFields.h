#pragma once
// Bindings over a record's bytes by offset, in the forms device records use: little-endian
// integers of 1, 2 or 4 bytes, switches, fixed texts (zero-filled, or written over the
// previous bytes), addresses as dotted text, as four octets and as a network-order word,
// and lists whose entries stand for values.
//
// A field whose value is the one the record already holds keeps its bytes as they are, so
// storing what was shown gives back the device's record byte for byte (bytes after a
// text's end, a switch word of 2, "010.0.0.1" all stay). A field beyond the record's end
// reads as zero or empty and takes no write.
//
// Fields of a list of entries (one per channel, one per server) sit at offset + stride ×
// the entry the page shows, which the page keeps and the fields ask for on every access.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/FieldBindings.h"
#include "ui/kit/PageSpec.h"

namespace tavix::ui {

// How a text is written into its field.
enum class TextFill {
  Zero,          // the whole field zero-filled, then the text
  OverPrevious,  // the text and, when it is shorter than the field, one NUL; the rest kept
};

// A list's entries and the value each stands for. A stored value no entry holds shows
// `fallback` (an entry index; -1 selects nothing, and the stored value is kept).
struct ListMap {
  std::vector<int64_t> values;
  int fallback = -1;
};

// The entry of a value under the map; -1 for none.
int EntryOfValue(const ListMap& map, int64_t value);

// Little-endian unsigned integers of 1, 2, 4 or 8 bytes over the record, bounds checked.
uint64_t ReadLe(const RecordBytes& record, size_t offset, size_t width);
void WriteLe(RecordBytes& record, size_t offset, size_t width, uint64_t value);
// A fixed text field: the bytes up to its first NUL or its width.
std::string ReadFixedText(const RecordBytes& record, size_t offset, size_t width);
// Writes the text (cut to the width at a character boundary) in the given way.
void WriteFixedText(RecordBytes& record, size_t offset, size_t width, const std::string& text, TextFill fill);

class RecordFields {
 public:
  explicit RecordFields(FieldBindings<RecordBytes>& into) : into_(into) {}

  // Fields added from here on belong to the entry `entry` gives, `stride` bytes apart;
  // Shared() goes back to fields of the whole record.
  RecordFields& PerEntry(std::function<size_t()> entry, size_t stride);
  RecordFields& Shared();

  // Unsigned integers of `width` bytes (1, 2 or 4) in a range (the framework's range
  // prompt outside it).
  RecordFields& UInt(int id, size_t offset, size_t width, uint64_t min, uint64_t max, std::string name = {});
  RecordFields& U8(int id, size_t offset, uint64_t min = 0, uint64_t max = 0xFF, std::string name = {}) {
    return UInt(id, offset, 1, min, max, std::move(name));
  }
  RecordFields& U16(int id, size_t offset, uint64_t min = 0, uint64_t max = 0xFFFF, std::string name = {}) {
    return UInt(id, offset, 2, min, max, std::move(name));
  }
  RecordFields& U32(int id, size_t offset, uint64_t min = 0, uint64_t max = 0xFFFFFFFF, std::string name = {}) {
    return UInt(id, offset, 4, min, max, std::move(name));
  }
  // A signed 32-bit integer in a range.
  RecordFields& I32(int id, size_t offset, int64_t min, int64_t max, std::string name = {});
  // A check box over a switch of `width` bytes: non-zero ticks it; stored as 1 or 0.
  RecordFields& Check(int id, size_t offset, size_t width, std::string name = {});
  // A text of a fixed field of `width` bytes, at most `maxBytes` bytes of UTF-8 (cut at a
  // whole character), read up to its NUL or the field's end.
  RecordFields& Text(int id, size_t offset, size_t width, size_t maxBytes, TextFill fill = TextFill::Zero,
                     std::string name = {});
  // An address box over a dotted text ("%d.%d.%d.%d") in a zero-filled field; a blank box
  // stores "0.0.0.0", text that is no address shows blank.
  RecordFields& DottedIp(int id, size_t offset, size_t width, std::string name = {});
  // An address box over four bytes, the first part first. A network-order 32-bit word
  // (the first part in its lowest byte) is the same four bytes.
  RecordFields& Octets(int id, size_t offset, std::string name = {});
  RecordFields& NetOrderWord(int id, size_t offset, std::string name = {}) { return Octets(id, offset, std::move(name)); }
  // A list over a value of `width` bytes: entry i stores map.values[i].
  RecordFields& List(int id, size_t offset, size_t width, ListMap map, std::string name = {});

 private:
  std::function<size_t(size_t)> Place(size_t offset) const;

  FieldBindings<RecordBytes>& into_;
  std::function<size_t()> entry_;
  size_t stride_ = 0;
};

}  // namespace tavix::ui
