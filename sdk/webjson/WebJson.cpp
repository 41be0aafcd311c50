// WEB_CLIENT_ParseData and WEB_CLIENT_PacketData over the field tables.
#include "sdk/webjson/WebJson.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base64.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/webjson/internal/FieldTables.h"
#include "sdk/webjson/internal/JsonValue.h"

namespace {

using tavix::webjson::FieldTable;
using tavix::webjson::JsonValue;
using Type = JsonValue::Type;

// The bytes of a field up to its last non-zero one.
size_t UsedBytes(const uint8_t* bytes, size_t width) {
  while (width > 0 && bytes[width - 1] == 0) --width;
  // Inner zeros count: 01 00 02 00 gives 3, and an all-zero field gives 0. The dropped tail comes
  // back because Parse starts from a zeroed record.
  return width;
}

// Both bounds are inclusive. False means the kind is not a plain integer, and ParseField then
// refuses the value.
bool IntRange(int kind, int64_t& low, int64_t& high) {
  switch (kind) {
    case WEBJSON_U8: low = 0; high = 0xFF; return true;
    case WEBJSON_I8: low = -128; high = 127; return true;
    case WEBJSON_U16: low = 0; high = 0xFFFF; return true;
    case WEBJSON_U32: low = 0; high = 0xFFFFFFFFLL; return true;
    case WEBJSON_I32: low = std::numeric_limits<int32_t>::min(); high = std::numeric_limits<int32_t>::max(); return true;
    default: return false;
  }
}

// int64_t holds every integer kind without loss. The signed kinds reinterpret the stored bits, so
// an I8 byte of FF reads as -1.
int64_t ReadInt(int kind, const uint8_t* p) {
  switch (kind) {
    case WEBJSON_U8: return p[0];
    case WEBJSON_I8: return static_cast<int8_t>(p[0]);
    case WEBJSON_U16: return tavix::devproto::ReadU16(p);
    case WEBJSON_U32: return tavix::devproto::ReadU32(p);
    default: return static_cast<int32_t>(tavix::devproto::ReadU32(p));
  }
}

// The value must already have passed IntRange, because the casts cut silently: 300 would be stored
// in a U8 as 44. U32 and I32 share the default branch, as -1 and 0xFFFFFFFF have the same bits.
void WriteInt(int kind, uint8_t* p, int64_t value) {
  switch (kind) {
    case WEBJSON_U8:
    case WEBJSON_I8: p[0] = static_cast<uint8_t>(value); break;
    case WEBJSON_U16: tavix::devproto::WriteU16(p, static_cast<uint16_t>(value)); break;
    default: tavix::devproto::WriteU32(p, static_cast<uint32_t>(value)); break;
  }
}

// The text of a text field: NUL within the width, zeros after it, UTF-8 before it.
bool FieldText(const uint8_t* p, size_t width, std::string_view& text) {
  const void* nul = std::memchr(p, 0, width);
  // A field filled to its last byte has no terminator and is refused, which matches the width - 1
  // limit in ParseField.
  if (!nul) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
  // Bytes after the terminator would not appear in the JSON text and would come back as zeros, so
  // a record holding them cannot be packed faithfully.
  for (size_t i = length; i < width; ++i) {
    if (p[i] != 0) return false;
  }
  // This view points into the record and is valid only as long as the record is.
  text = std::string_view(reinterpret_cast<const char*>(p), length);
  return tavix::webjson::IsUtf8(text);
}

// Replaces the contents of `out` and writes the fields in table order. Only a text field can make
// it fail, and `out` then holds an unfinished text that the caller must drop.
bool Pack(const FieldTable& table, const char* name, const uint8_t* record, std::string& out) {
  out = "{\"name\":";
  tavix::webjson::AppendJsonString(out, name);
  out += ",\"size\":" + std::to_string(table.size) + ",\"fields\":{";
  bool first = true;
  for (const WebJsonField& field : table.fields) {
    if (!first) out += ',';
    first = false;
    tavix::webjson::AppendJsonString(out, field.name);
    out += ':';
    const uint8_t* p = record + field.offset;
    switch (field.kind) {
      case WEBJSON_TEXT: {
        std::string_view text;
        if (!FieldText(p, field.width, text)) return false;
        tavix::webjson::AppendJsonString(out, text);
        break;
      }
      case WEBJSON_BYTES:
        // The base64 alphabet has no quote, backslash or control character, so this string needs
        // no escaping.
        out += '"' + tavix::platform::EncodeBase64(p, UsedBytes(p, field.width)) + '"';
        break;
      case WEBJSON_WORDS: {
        // Trailing zero words are dropped and inner ones kept: 5, 0, 7, 0 is written as [5,0,7],
        // and all zeros as [].
        size_t words = field.width / 4;
        while (words > 0 && tavix::devproto::ReadU32(p + (words - 1) * 4) == 0) --words;
        out += '[';
        for (size_t i = 0; i < words; ++i) {
          if (i) out += ',';
          out += std::to_string(tavix::devproto::ReadU32(p + i * 4));
        }
        out += ']';
        break;
      }
      default:
        out += std::to_string(ReadInt(field.kind, p));
        break;
    }
  }
  out += "}}";
  return true;
}

// Writes only the bytes the value supplies and relies on the record being zeroed beforehand: text
// terminators, padding and omitted trailing words are never written here.
int32_t ParseField(const WebJsonField& field, const JsonValue& value, uint8_t* record) {
  uint8_t* p = record + field.offset;
  switch (field.kind) {
    case WEBJSON_TEXT:
      if (value.type != Type::String) return WEBJSON_ERR_OUT_OF_RANGE;
      if (value.text.size() >= field.width || value.text.find('\0') != std::string::npos) {
        return WEBJSON_ERR_TEXT_LONG;
      }
      std::memcpy(p, value.text.data(), value.text.size());
      return WEBJSON_OK;
    case WEBJSON_BYTES: {
      if (value.type != Type::String) return WEBJSON_ERR_OUT_OF_RANGE;
      std::vector<uint8_t> bytes;
      if (!tavix::platform::DecodeBase64(value.text, bytes) || bytes.size() > field.width) {
        return WEBJSON_ERR_BAD_BASE64;
      }
      // data() of an empty vector may be null, which memcpy does not allow even for zero bytes.
      if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
      return WEBJSON_OK;
    }
    case WEBJSON_WORDS: {
      if (value.type != Type::Array || value.items.size() > field.width / 4) return WEBJSON_ERR_OUT_OF_RANGE;
      for (size_t i = 0; i < value.items.size(); ++i) {
        const JsonValue& item = value.items[i];
        // `integral` is tested before `number`, which is not set for fractions, exponents or
        // oversized values.
        if (item.type != Type::Number || !item.integral || item.number < 0 || item.number > 0xFFFFFFFFLL) {
          return WEBJSON_ERR_OUT_OF_RANGE;
        }
        tavix::devproto::WriteU32(p + i * 4, static_cast<uint32_t>(item.number));
      }
      return WEBJSON_OK;
    }
    default: {
      int64_t low = 0;
      int64_t high = 0;
      // IntRange has to run first, since it fills the bounds used at the end of this condition.
      if (!IntRange(field.kind, low, high) || value.type != Type::Number || !value.integral || value.number < low ||
          value.number > high) {
        return WEBJSON_ERR_OUT_OF_RANGE;
      }
      WriteInt(field.kind, p, value.number);
      return WEBJSON_OK;
    }
  }
}

// Builds the result in `record`, a scratch buffer that may be half filled when an error is
// returned; the caller copies it out only on success.
int32_t Parse(const FieldTable& table, const char* name, const char* text, std::vector<uint8_t>& record) {
  // Scans at most one byte past the limit. That is enough for ParseJson to report a longer text as
  // too long, however far its terminator is.
  const size_t length = strnlen(text, static_cast<size_t>(WEBJSON_MAX_TEXT) + 1);
  JsonValue root;
  switch (tavix::webjson::ParseJson(std::string_view(text, length), WEBJSON_MAX_DEPTH, WEBJSON_MAX_TEXT, root)) {
    case tavix::webjson::JsonError::None: break;
    case tavix::webjson::JsonError::TooLong: return WEBJSON_ERR_TOO_LONG;
    case tavix::webjson::JsonError::TooDeep: return WEBJSON_ERR_TOO_DEEP;
    case tavix::webjson::JsonError::Syntax: return WEBJSON_ERR_SYNTAX;
  }
  // Exactly three members, with unknown and repeated keys refused in the loop, means that all
  // three pointers are set once the loop ends. They point into `root`, which must stay unchanged
  // while they are used.
  if (root.type != Type::Object || root.members.size() != 3) return WEBJSON_ERR_SYNTAX;
  const JsonValue* textName = nullptr;
  const JsonValue* textSize = nullptr;
  const JsonValue* fields = nullptr;
  for (const auto& [key, value] : root.members) {
    const JsonValue** slot = key == "name" ? &textName : key == "size" ? &textSize : key == "fields" ? &fields : nullptr;
    if (!slot || *slot) return WEBJSON_ERR_SYNTAX;
    *slot = &value;
  }
  if (textName->type != Type::String || textName->text != name) return WEBJSON_ERR_NAME_MISMATCH;
  if (textSize->type != Type::Number || !textSize->integral || textSize->number != table.size) {
    return WEBJSON_ERR_NAME_MISMATCH;
  }
  if (fields->type != Type::Object) return WEBJSON_ERR_SYNTAX;
  std::vector<bool> seen(table.fields.size(), false);
  size_t given = 0;
  // The zero fill is what ParseField depends on for every byte it does not write.
  record.assign(table.size, 0);
  for (const auto& [key, value] : fields->members) {
    const auto found = table.index.find(key);
    // The index maps a key to its position in table.fields, which also serves as the position in
    // `seen`. A repeated field gets the same error as an unknown one.
    if (found == table.index.end() || seen[found->second]) return WEBJSON_ERR_UNKNOWN_FIELD;
    seen[found->second] = true;
    ++given;
    const WebJsonField& field = table.fields[found->second];
    if (const int32_t error = ParseField(field, value, record.data()); error != WEBJSON_OK) return error;
  }
  // No field is counted twice, so the totals match only when every field of the table was given.
  if (given != table.fields.size()) return WEBJSON_ERR_MISSING_FIELD;
  return WEBJSON_OK;
}

}  // namespace

extern "C" {

int32_t WEB_CLIENT_ParseData(const char* name, const char* text, void* record, uint32_t size, int32_t* error) {
  int32_t code = WEBJSON_OK;
  std::vector<uint8_t> parsed;
  const FieldTable* table = tavix::webjson::TableOf(name);
  if (!name || !text || !record) {
    code = WEBJSON_ERR_ARGUMENT;
  } else if (!table) {
    code = WEBJSON_ERR_UNKNOWN_NAME;
  } else if (size != table->size) {
    code = WEBJSON_ERR_WRONG_SIZE;
  } else {
    code = Parse(*table, name, text, parsed);
  }
  if (error) *error = code;
  if (code != WEBJSON_OK) return 0;
  // Reached only after full success, so a refusal never touches the caller's record. The length is
  // table->size, which `size` was checked to equal.
  std::memcpy(record, parsed.data(), parsed.size());
  return 1;
}

int32_t WEB_CLIENT_PacketData(const char* name, const void* record, uint32_t size, char* text, uint32_t capacity) {
  // Emptied before the checks, so the early returns below need no cleanup of their own.
  if (text && capacity > 0) text[0] = 0;
  const FieldTable* table = tavix::webjson::TableOf(name);
  if (!table || !record || !text || size != table->size) return 0;
  std::string packed;
  if (!Pack(*table, name, static_cast<const uint8_t*>(record), packed)) return 0;
  // The terminator counts: a text of 99 bytes needs a capacity of 100. Packing into a local string
  // first means no partial text reaches the caller.
  if (packed.size() + 1 > capacity) return 0;
  std::memcpy(text, packed.c_str(), packed.size() + 1);
  return 1;
}

uint32_t WEB_CLIENT_RecordSize(const char* name) {
  const FieldTable* table = tavix::webjson::TableOf(name);
  return table ? table->size : 0;
}

// Returns the table's own array, not a copy, so the caller must not free it. `count` may be null.
const WebJsonField* WEB_CLIENT_Fields(const char* name, uint32_t* count) {
  const FieldTable* table = tavix::webjson::TableOf(name);
  if (count) *count = table ? static_cast<uint32_t>(table->fields.size()) : 0;
  return table ? table->fields.data() : nullptr;
}

}  // extern "C"
