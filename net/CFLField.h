#pragma once
// Fields of the platform message bodies, bound to the members of one message object so
// that one generic codec writes and reads every operation's form and XML bodies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::net {

enum class CFLFieldKind {
  U32,      // uint32_t, decimal
  U16,      // uint16_t, low 16 bits kept
  U8,       // uint8_t, low 8 bits kept
  S16,      // int16_t, written sign-widened as unsigned 32-bit
  S8,       // int8_t, the same
  Text,     // std::string of capacity bytes (capacity - 1 kept)
  Mask256,  // uint8_t[256] channel flags as '0'/'1' text
  Mask32,   // uint8_t[32] output flags as a 32-bit number
  I64,      // int64_t written in signed decimal
  Time64,   // uint64_t of which only the low 32 bits travel
};

struct CFLField {
  const char* key;
  CFLFieldKind kind;
  void* data;
  size_t capacity;  // Text only
};

// Collects the fields of one object; each message class lists its own.
class CFLFieldBinder {
 public:
  void U32(const char* key, uint32_t& v) { Add(key, CFLFieldKind::U32, &v); }
  void U16(const char* key, uint16_t& v) { Add(key, CFLFieldKind::U16, &v); }
  void U8(const char* key, uint8_t& v) { Add(key, CFLFieldKind::U8, &v); }
  void S16(const char* key, int16_t& v) { Add(key, CFLFieldKind::S16, &v); }
  void S8(const char* key, int8_t& v) { Add(key, CFLFieldKind::S8, &v); }
  void Text(const char* key, std::string& v, size_t capacity) { Add(key, CFLFieldKind::Text, &v, capacity); }
  void Mask256(const char* key, uint8_t (&v)[256]) { Add(key, CFLFieldKind::Mask256, v); }
  void Mask32(const char* key, uint8_t (&v)[32]) { Add(key, CFLFieldKind::Mask32, v); }
  void I64(const char* key, int64_t& v) { Add(key, CFLFieldKind::I64, &v); }
  void Time64(const char* key, uint64_t& v) { Add(key, CFLFieldKind::Time64, &v); }

  const std::vector<CFLField>& Fields() const { return fields_; }
  // The field of a key, or nullptr.
  const CFLField* Find(std::string_view key) const;

 private:
  void Add(const char* key, CFLFieldKind kind, void* data, size_t capacity = 0) {
    fields_.push_back(CFLField{key, kind, data, capacity});
  }
  std::vector<CFLField> fields_;
};

// The value of a field as its body writes it.
std::string FormatFieldValue(const CFLField& field);
// Stores a received value into a field (numbers cut to their width, texts to capacity - 1).
void StoreFieldValue(const CFLField& field, std::string_view value);
// The longest value text a field can have on the wire.
size_t LongestFieldValue(const CFLField& field);

// Splits a space-separated key list ("a b? c"); a trailing '?' marks an optional key.
struct CFLKey {
  std::string name;
  bool optional = false;
};
std::vector<CFLKey> SplitKeys(std::string_view list);

}  // namespace tavix::net
