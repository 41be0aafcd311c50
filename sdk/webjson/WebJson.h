#pragma once
// The JSON helper: converts the records of the named configurations to JSON text and back
// (docs/webjson.md). A text is one object {"name": ..., "size": ..., "fields": {...}};
// every byte of a record belongs to one field, so a record packed and parsed again is
// byte for byte the same. Texts from devices are untrusted: a parse checks everything
// before it writes the caller's record, and a refused text leaves the record as it was.
#include <stddef.h>
#include <stdint.h>

#define WEBJSON_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Error output of WEB_CLIENT_ParseData (0 after a parse that succeeded).
enum {
  WEBJSON_OK = 0,
  WEBJSON_ERR_ARGUMENT = 1,       // a missing name, text or record
  WEBJSON_ERR_UNKNOWN_NAME = 2,   // the name is not one of docs/webjson.md
  WEBJSON_ERR_WRONG_SIZE = 3,     // the record size is not the name's
  WEBJSON_ERR_TOO_LONG = 4,       // the text is longer than WEBJSON_MAX_TEXT
  WEBJSON_ERR_SYNTAX = 5,         // not JSON, or not the object form
  WEBJSON_ERR_TOO_DEEP = 6,       // nested deeper than WEBJSON_MAX_DEPTH
  WEBJSON_ERR_NAME_MISMATCH = 7,  // the text's "name" or "size" differs from the call's
  WEBJSON_ERR_MISSING_FIELD = 8,
  WEBJSON_ERR_UNKNOWN_FIELD = 9,  // a field the name does not have, or one given twice
  WEBJSON_ERR_OUT_OF_RANGE = 10,  // a number outside its field's range, or of the wrong type
  WEBJSON_ERR_TEXT_LONG = 11,     // a text longer than its field holds, or not UTF-8
  WEBJSON_ERR_BAD_BASE64 = 12,    // malformed base64, or more bytes than the field holds
};

enum { WEBJSON_MAX_TEXT = 96 * 1024, WEBJSON_MAX_DEPTH = 4 };

// Field kinds of WebJsonField.
enum {
  WEBJSON_U8 = 1,
  WEBJSON_I8 = 2,
  WEBJSON_U16 = 3,
  WEBJSON_U32 = 4,
  WEBJSON_I32 = 5,
  WEBJSON_TEXT = 6,   // UTF-8, NUL-terminated and zero-padded: at most width - 1 bytes
  WEBJSON_BYTES = 7,  // base64 of the bytes up to the last non-zero one; the rest is 0
  WEBJSON_WORDS = 8,  // 32-bit words as a JSON array up to the last non-zero one
};

typedef struct WebJsonField {
  const char* name;
  uint32_t offset;
  uint32_t width;  // bytes
  int32_t kind;
} WebJsonField;

// Fills `record` (exactly the name's size) from a NUL-terminated text. 1 = done; 0 =
// refused, with the reason in *error (when given) and the record untouched.
WEBJSON_API int32_t WEB_CLIENT_ParseData(const char* name, const char* text, void* record, uint32_t size,
                                         int32_t* error);
// Writes the text of a record (exactly the name's size) with its NUL into `text`. 1 =
// done; 0 = an unknown name, a wrong size, a text field that is not a clean UTF-8 text, or
// a text that does not fit the capacity (then `text` holds an empty string when capacity
// allows).
WEBJSON_API int32_t WEB_CLIENT_PacketData(const char* name, const void* record, uint32_t size, char* text,
                                          uint32_t capacity);
// The record size of a name, 0 for an unknown name.
WEBJSON_API uint32_t WEB_CLIENT_RecordSize(const char* name);
// The fields of a name in offset order (unnamed bytes included, as "reserved@<offset>");
// null for an unknown name.
WEBJSON_API const WebJsonField* WEB_CLIENT_Fields(const char* name, uint32_t* count);

#ifdef __cplusplus
}
#endif
