#pragma once
// Private-profile INI functions: plain "key=value" lines under "[section]" headers.
//  - section and key names are compared without case, surrounding blanks ignored,
//    in the file and in the request alike; the first matching section and key win;
//  - a line that starts with ';' (after blanks) is a comment; "[ name ]" opens a section
//    (text after ']' is ignored); "key=value" splits at the first '='; lines before the
//    first section belong to none;
//  - a line without '=' is a bare name, not a key: reads pass over it (the default comes
//    back unless a later line gives the key), the key list shows it, a write gives it its
//    value and a delete removes it;
//  - names with non-ASCII letters compare with Unicode simple case folding;
//  - values are trimmed and lose one pair of enclosing double or single quotes;
//  - the caller gives the capacity and gets at most capacity - 1 characters (code points,
//    never a split UTF-8 sequence);
//  - a missing file, section or key gives the default;
//  - a write creates the file, section and key but no folder, leaves every other line as
//    it was and replaces the file atomically (temporary file and rename, permissions kept);
//    a rewritten key keeps its name as the file spells it (case, blanks inside the name),
//    but the line becomes "name=value": blanks before the name and around '=' are dropped;
//    a UTF-8 byte-order mark and CRLF line ends are kept, new lines use the file's line end.
// There is no cache: every call reads the file.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

// The text of an INI file parsed once, for a caller that reads many keys of one file. Its
// reads follow the rules above exactly: GetPrivateProfileString reads through one too.
class TAVIX_PLATFORM_API ProfileText {
 public:
  // Parses the bytes of an INI file.
  static ProfileText Parse(const std::string& bytes);
  // Reads and parses the file; false (and an empty text) when it is missing or unreadable.
  static bool Load(const std::string& path, ProfileText& out);

  // The value of the key as GetPrivateProfileString gives it, or the default.
  std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue,
                        size_t capacity) const;
  // The whole value of the key; null when section or key is missing.
  const std::string* Find(const std::string& section, const std::string& key) const;

 private:
  // Folded names: the first section of a name, and in it the first key with a value.
  using Keys = std::unordered_map<std::string, std::string>;
  std::unordered_map<std::string, Keys> sections_;
};

// The value of the key, or the default; at most capacity - 1 characters.
TAVIX_PLATFORM_API std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                                       const std::string& defaultValue, size_t capacity,
                                                       const std::string& path);

// The integer of the key: optional blanks and sign, then leading decimal digits, or hex
// digits after "0x" or "0X" (no digits give 0, later text is ignored; values beyond the int
// range clamp to it). A missing file, section or key, or an
// empty value, gives the default.
TAVIX_PLATFORM_API int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                                            const std::string& path);

// Writes the value as given (creating file, section and key as needed): a new key goes
// after the section's last key line, a new section at the end of the file. Returns false
// on failure, for example when the folder does not exist, and refuses (false, file
// untouched) a text with a line break or NUL, an empty name, a key with '=' or starting
// with ';' or '[', and a section name with ']'.
TAVIX_PLATFORM_API bool WritePrivateProfileString(const std::string& section, const std::string& key,
                                                  const std::string& value, const std::string& path);

// Removes one key (every line of it in the first matching section), or a whole section
// (every section of that name). Returns false on a write failure; a missing file, key or
// section is not a failure.
TAVIX_PLATFORM_API bool DeletePrivateProfileKey(const std::string& section, const std::string& key,
                                                const std::string& path);
TAVIX_PLATFORM_API bool DeletePrivateProfileSection(const std::string& section, const std::string& path);

// The key names of a section in file order (the first of duplicates only).
TAVIX_PLATFORM_API std::vector<std::string> GetPrivateProfileKeys(const std::string& section,
                                                                  const std::string& path);

// Binary structures as a key's value: each byte as two upper-case hexadecimal digits, then
// a checksum byte (the sum of the bytes modulo 256) the same way. Write returns false on a
// write failure or a null buffer with a size.
TAVIX_PLATFORM_API bool WritePrivateProfileStruct(const std::string& section, const std::string& key,
                                                  const void* data, size_t size, const std::string& path);
// Reads exactly size bytes into data; false, data untouched, when the key is missing, its
// length is not that of size bytes, a digit is not hexadecimal or the checksum differs.
TAVIX_PLATFORM_API bool GetPrivateProfileStruct(const std::string& section, const std::string& key, void* data,
                                                size_t size, const std::string& path);

// The value text of a structure as WritePrivateProfileStruct writes it, and its reading
// (the checks of GetPrivateProfileStruct), for callers that build or parse a whole file.
TAVIX_PLATFORM_API std::string ProfileStructText(const void* data, size_t size);
TAVIX_PLATFORM_API bool ParseProfileStructText(const std::string& text, void* data, size_t size);

}  // namespace tavix::platform
