#pragma once
// File handling shared by the XML stores: reading a store file (an unparsable file is set
// aside, never overwritten later), atomic saving, ".\" path resolution and lenient
// attribute reading.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <tinyxml2.h>

namespace tavix {

// Result codes shared by the XML stores.
enum XmlStoreResult : int {
  kXmlOk = 0,
  kXmlNoPath = -101,
  kXmlFileFailed = -102,
  kXmlLoadFailed = -103,  // save refused: the last load found the file but could not read it
  kXmlNoRoot = -201,
};

enum class XmlFileStatus { Ok, Missing, Empty, Unreadable, Malformed };

// Reads and parses the file into the document. Missing: nothing at the path. Unreadable:
// something is there but cannot be read (not a regular file, no permission, an I/O error);
// it is left in place with a logged warning, and a store must not save over it. A file that
// exists, holds bytes and cannot be parsed is renamed to "<path>.bad-<YYYYmmdd-HHMMSS>" (a counter is added when that
// name is taken) with a logged warning, so that the next save cannot silently replace the
// only copy of the operator's data. Missing and empty files are left alone.
XmlFileStatus ReadXmlStoreFile(const std::string& path, tinyxml2::XMLDocument& doc);

// Parses bytes into the document; Empty for no bytes, Malformed when parsing fails.
XmlFileStatus ParseXmlStoreText(std::string_view text, tinyxml2::XMLDocument& doc);

// Prints the document and replaces the file through platform::ReplaceFileAtomically (an
// existing file keeps its permission bits; no folder is created). False, with a logged
// warning, when anything fails; the old file is then left as it was.
bool WriteXmlStoreFile(const std::string& path, const tinyxml2::XMLDocument& doc);

// The document as text, as WriteXmlStoreFile would write it.
std::string PrintXmlStore(const tinyxml2::XMLDocument& doc);

// A stored path made usable: every ".\" or "./" that starts the path or a part of it names
// the program folder, and '\' separators become '/'.
std::string ResolveStorePath(const std::string& path);

// Starts a document with the declaration version "1.0", encoding "UTF-8" and, with
// standalone, standalone "yes".
void StartXmlStoreDocument(tinyxml2::XMLDocument& doc, bool standalone);

// Reads a decimal attribute the way the stores have always read numbers: leading blanks,
// an optional sign, then digits up to the first non-digit ("12abc" is 12, "abc" is 0). The
// value is taken modulo 2^32, so an unsigned text such as "4294967295" reads back as -1.
// False when the attribute is missing (out unchanged).
bool ReadIntAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t& out);

// The attribute's value, or an empty text; false when the attribute is missing.
bool ReadTextAttribute(const tinyxml2::XMLElement* element, const char* name, std::string& out);

// The attribute as a number, 0 when missing.
int32_t IntAttributeOr0(const tinyxml2::XMLElement* element, const char* name);

// As ReadIntAttribute with 64 bits: the value is taken modulo 2^64.
bool ReadInt64Attribute(const tinyxml2::XMLElement* element, const char* name, int64_t& out);

// Test seam over platform::SetAtomicWriteHookForTesting: before each step of every atomic
// write ("create", "chmod", "write", "sync", "close", "rename") the hook is asked for an
// error number to fail that step with (0: go on). An empty hook removes it.
using XmlWriteFaultHook = std::function<int(const char* step)>;
void SetXmlWriteFaultHookForTesting(XmlWriteFaultHook hook);

// Test seam: before an existing store file is read the hook is asked for an error number
// to fail the read with (0: go on). An empty hook removes it.
using XmlReadFaultHook = std::function<int(const std::string& path)>;
void SetXmlReadFaultHookForTesting(XmlReadFaultHook hook);

}  // namespace tavix
