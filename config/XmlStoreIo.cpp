/*
 * Loads and saves the XML store files and reads their attributes. A load reads the whole file into
 * memory, parses it and sorts the outcome into missing, unreadable, empty, malformed or ok; only a
 * malformed file is set aside, the others stay where they are. A save prints the document to text
 * and hands it to the atomic replace. The test hooks inject faults into both directions, and the
 * read hook is shared under a mutex.
 */
#include "config/internal/XmlStoreIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

void SetAside(const std::string& path, const char* reason) {
  const std::string target = platform::SetFileAside(path);
  if (!target.empty()) {
    TAVIX_LOG_WARN("store file " + path + " cannot be parsed (" + reason + "); kept as " + target);
  } else {
    TAVIX_LOG_WARN("store file " + path + " cannot be parsed (" + reason + ") and cannot be set aside: " +
                   std::strerror(errno));
  }
}

}  // namespace

// The document is cleared first, so an empty text leaves no old content behind. Text of only white
// space is not empty here: the parser reports an error for it and the result is Malformed.
XmlFileStatus ParseXmlStoreText(std::string_view text, tinyxml2::XMLDocument& doc) {
  doc.Clear();
  if (text.empty()) return XmlFileStatus::Empty;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return XmlFileStatus::Malformed;
  return XmlFileStatus::Ok;
}

namespace {

std::mutex g_readFaultMutex;
XmlReadFaultHook g_readFaultHook;  // guarded by g_readFaultMutex

int InjectedReadFault(const std::string& path) {
  // The hook runs with the mutex held, so it must not set the read hook itself; that would lock
  // the same mutex twice.
  std::lock_guard<std::mutex> guard(g_readFaultMutex);
  return g_readFaultHook ? g_readFaultHook(path) : 0;
}

// The whole regular file at the path; 0, ENOENT when nothing is there, or the error that
// kept it from being read (EISDIR and the like for something other than a regular file).
int ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // The type is checked before the open because opening a named pipe for reading can block until a
  // writer appears.
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (int error = InjectedReadFault(path)) return error;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[16384];
  int error = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // A read that fails midway hands out no partial text along with its error.
  if (error) out.clear();
  return error;
}

}  // namespace

XmlFileStatus ReadXmlStoreFile(const std::string& path, tinyxml2::XMLDocument& doc) {
  doc.Clear();
  std::string text;
  if (int error = ReadWholeFile(path, text)) {
    // Missing and Unreadable are kept apart so the caller can tell an absent file from one whose
    // content still exists.
    if (error == ENOENT) return XmlFileStatus::Missing;
    TAVIX_LOG_WARN("store file " + path + " cannot be read (" + std::strerror(error) + "); it is kept as it is");
    return XmlFileStatus::Unreadable;
  }
  XmlFileStatus status = ParseXmlStoreText(text, doc);
  if (status == XmlFileStatus::Malformed) SetAside(path, doc.ErrorName());
  return status;
}

void SetXmlReadFaultHookForTesting(XmlReadFaultHook hook) {
  std::lock_guard<std::mutex> guard(g_readFaultMutex);
  g_readFaultHook = std::move(hook);
}

std::string PrintXmlStore(const tinyxml2::XMLDocument& doc) {
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // The printer's size counts the closing zero byte: a size of 10 means 9 characters of text.
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

bool WriteXmlStoreFile(const std::string& path, const tinyxml2::XMLDocument& doc) {
  if (path.empty()) return false;
  const int error = platform::ReplaceFileAtomically(path, PrintXmlStore(doc));
  if (error != 0) {
    TAVIX_LOG_WARN("cannot save " + path + ": " + std::strerror(error));
    return false;
  }
  return true;
}

void SetXmlWriteFaultHookForTesting(XmlWriteFaultHook hook) {
  // An empty hook is passed on as empty. Wrapped in the lambda below, it would count as a set hook
  // and fail when called.
  if (!hook) {
    platform::SetAtomicWriteHookForTesting({});
    return;
  }
  platform::SetAtomicWriteHookForTesting(
      [hook = std::move(hook)](platform::AtomicWriteStep step, int, const std::string&) {
        return hook(platform::AtomicWriteStepName(step));
      });
}

// ".\data\a.xml" becomes "./data/a.xml" and then the program folder followed by "data/a.xml". No
// separator is added at the join. Other paths, "../" included, only get their backslashes turned.
std::string ResolveStorePath(const std::string& path) {
  std::string text = path;
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  if (text.rfind("./", 0) == 0) {
    size_t skip = 2;
    while (skip < text.size() && text[skip] == '/') ++skip;
    text = GetProgramFolder() + text.substr(skip);
  }
  return text;
}

void StartXmlStoreDocument(tinyxml2::XMLDocument& doc, bool standalone) {
  doc.Clear();
  doc.InsertEndChild(doc.NewDeclaration(standalone ? "xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\""
                                                   : "xml version=\"1.0\" encoding=\"UTF-8\""));
}

bool ReadIntAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t& out) {
  int64_t value = 0;
  if (!ReadInt64Attribute(element, name, value)) return false;
  // Values outside 32 bits wrap instead of failing: 4294967295 is read as -1.
  out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));  // the low 32 bits
  return true;
}

bool ReadTextAttribute(const tinyxml2::XMLElement* element, const char* name, std::string& out) {
  const char* text = element ? element->Attribute(name) : nullptr;
  if (!text) return false;
  out = text;
  return true;
}

int32_t IntAttributeOr0(const tinyxml2::XMLElement* element, const char* name) {
  int32_t value = 0;
  // The result may be ignored because a missing attribute leaves value at 0.
  ReadIntAttribute(element, name, value);
  return value;
}

// Fails only for a null element or a missing attribute, leaving out untouched. Reading stops at
// the first character that is not a digit, so "12px" gives 12, and "abc" or an empty text gives 0
// with true.
bool ReadInt64Attribute(const tinyxml2::XMLElement* element, const char* name, int64_t& out) {
  const char* text = element ? element->Attribute(name) : nullptr;
  if (!text) return false;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint64_t value = 0;
  // Unsigned arithmetic makes too many digits wrap modulo 2^64, where signed overflow would be
  // undefined.
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint64_t>(*text - '0');
  // For "-5" this gives 2^64 - 5, which the cast below turns into -5.
  if (negative) value = 0u - value;
  out = static_cast<int64_t>(value);
  return true;
}

}  // namespace tavix
