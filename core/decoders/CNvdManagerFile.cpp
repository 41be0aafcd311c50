// The decoder file "decoderware.xml": one top-level "DecoderConfig" element per decoder, no
// root element. Texts are written as UTF-8; bytes of older files that are not UTF-8 are
// read as Latin-1. Every element keeps its decoder's id ("id"), so rules naming a decoder
// still name it after a reload; an element without a usable id (older files, or one
// repeating an id) gets the next id after the highest so far. Passwords are sealed with
// the id, so a file always opens where it was written (older files sealed with 1001 for
// the first element, and so on, which is the id such an element gets).
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/decoders/CNvdManager.h"
#include "platform/AtomicFile.h"
#include "platform/FileIo.h"
#include "platform/Log.h"
#include "platform/SealedPassword.h"
#include "platform/SecretBox.h"
#include "ui/base/TextConvert.h"

namespace tavix {

namespace {

// Moves the decoder list between the manager's map and an XML file, turning attribute texts into
// fixed-size record fields and back. Reading empties the map and rebuilds it element by element;
// writing copies the records out, builds a document from them and replaces the file in one step.
// Both directions hold the file lock throughout and take the map lock inside it for short steps
// only, so the order is file lock first. A path that failed to load stays marked until it is read
// again or its file is set aside, and saving checks that mark.
constexpr const char* kElement = "DecoderConfig";
constexpr const char* kChannel = "Channel";

std::string ReadText(const char* value) {
  const std::string text = value != nullptr ? value : "";
  if (IsValidUtf8(text)) return text;
  std::string out;
  // Each Latin-1 byte from 0x80 up becomes a two-byte UTF-8 sequence: 0xE9 gives 0xC0 | 3 = 0xC3,
  // then 0x80 | 0x29 = 0xA9.
  for (const unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Control characters cannot stand in an attribute value of a well-formed file.
std::string WriteText(const char* field, size_t size) {
  // strnlen stops at the field's size, so a field filled to its last byte without a terminator is
  // not read past its end.
  std::string text(field, strnlen(field, size));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

// Cuts by characters first and then to N - 1 bytes, since a character can take several bytes.
// Zeroing the whole field leaves a terminator after the longest text and no remains of an earlier
// one.
template <size_t N>
void PutText(char (&field)[N], const std::string& text, size_t maxChars = N - 1) {
  const std::string cut = Utf8TruncateBytes(Utf8TruncateChars(text, maxChars), N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, cut.data(), cut.size());
}

// A decimal attribute: leading blanks, a sign, digits up to the first other character.
bool ReadNumber(const tinyxml2::XMLElement* element, const char* name, int64_t& out) {
  const char* text = element->Attribute(name);
  // A missing attribute leaves out untouched, so the caller's default stands. One that is present
  // but has no digits still succeeds and gives 0; "12ab" gives 12.
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  return true;
}

bool LoadKey(const std::string& programFolder, platform::SecretKey& key) {
  if (programFolder.empty()) return false;
  return platform::LoadOrCreateSecretKeyFile(platform::DeviceKeyFilePath(programFolder), key);
}

}  // namespace

// Turns every backslash into a slash before testing for "./", so both spellings match. The folder
// is joined as it stands and must end in a slash: "/opt/app/" and ".\list.xml" give
// "/opt/app/list.xml".
std::string CNvdManager::ResolvePath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  if (out.rfind("./", 0) == 0 && !programFolder_.empty()) out = programFolder_ + out.substr(2);
  return out;
}

std::string CNvdManager::FilePath() {
  std::lock_guard guard(fileLock_);
  return filePath_;
}

int CNvdManager::Load(const std::string& path) {
  {
    std::lock_guard guard(fileLock_);
    // Kept as given, not resolved, and kept even when the read fails, so a later Save without a
    // path aims at the same file.
    filePath_ = path;
  }
  return ReadFile(path);
}

int CNvdManager::ReadFile(const std::string& given) {
  std::lock_guard fileGuard(fileLock_);
  // Runs with fileLock_ held, which is not recursive, so an override of Clear must not take that
  // lock.
  Clear();
  const std::string path = ResolvePath(given);
  // A new attempt lifts the mark from an earlier failure; it is set again below if this read fails
  // too.
  if (unreadPath_ == path) unreadPath_.clear();
  if (path.empty()) return 0;
  std::string text;
  int error = 0;
  const platform::FileRead read = platform::ReadRegularFile(path, text, error);
  if (read == platform::FileRead::Missing) return 0;
  if (read == platform::FileRead::Unreadable) {
    TAVIX_LOG_WARN("decoder file " + path + " cannot be read (" + std::strerror(error) +
                   "); it is kept and not written over");
    unreadPath_ = path;
    return -1;
  }
  // tinyxml2 reports an empty document as an error, so without this test a zero-length file would
  // be marked as unread instead of giving an empty list.
  if (text.empty()) return 0;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    TAVIX_LOG_WARN("decoder file " + path + " does not parse (" + doc.ErrorName() +
                   "); it is kept and not written over");
    unreadPath_ = path;
    return -1;
  }
  platform::SecretKey key;
  bool haveKey = false;
  bool keyTried = false;
  bool reseal = false;
  int maximum = 0;
  {
    std::lock_guard guard(mapLock_);
    // Numbering starts afresh with each read, so elements without an id do not continue from the
    // list held before.
    lastId_ = 0;
    maximum = maximum_;
  }
  for (const tinyxml2::XMLElement* e = doc.FirstChildElement(kElement); e != nullptr;
       e = e->NextSiblingElement(kElement)) {
    {
      std::lock_guard guard(mapLock_);
      // A maximum of zero or less loads nothing. Without the clamp, a negative one would turn into
      // a huge unsigned limit.
      if (count_ >= static_cast<uint32_t>(std::max(maximum, 0))) break;
    }
    NvdDeviceInfo d;
    int64_t number = 0;
    int id = 0;
    if (ReadNumber(e, "id", number) && number > kFirstId && number <= INT32_MAX) {
      std::lock_guard guard(mapLock_);
      // The first element with an id keeps it. Elements with 1005, no id and 1005 again become
      // 1005, 1006 and 1007.
      if (decoders_.count(static_cast<int>(number)) == 0) id = static_cast<int>(number);
    }
    if (id == 0) id = LastDecoderId() + 1;
    number = 0;
    if (e->Attribute("title")) PutText(d.title, ReadText(e->Attribute("title")));
    if (e->Attribute("ip")) PutText(d.ip, ReadText(e->Attribute("ip")));
    if (e->Attribute("desc")) PutText(d.desc, ReadText(e->Attribute("desc")));
    if (ReadNumber(e, "port", number)) d.port = static_cast<uint16_t>(number);
    if (e->Attribute("user")) PutText(d.user, ReadText(e->Attribute("user")));
    if (const char* stored = e->Attribute("password")) {
      std::string password;
      // The key is fetched at the first sealed password and tried once per read, so a file without
      // sealed passwords neither needs nor creates a key file.
      if (platform::IsSealedText(stored) && !keyTried) {
        keyTried = true;
        haveKey = LoadKey(programFolder_, key);
      }
      const std::vector<const platform::SecretKey*> keys{haveKey ? &key : nullptr};
      // Opening depends on the id, so the id has to be settled before this point.
      switch (platform::OpenSealedPassword(stored, id, keys, password)) {
        case platform::SealedPasswordRead::Plain:
          reseal = true;
          break;
        case platform::SealedPasswordRead::Undecryptable:
          TAVIX_LOG_WARN("decoder " + std::to_string(id) + " of " + path + ": its password opens with no key at hand");
          // The decoder stays in the list with an empty password; one that cannot be opened does
          // not fail the load.
          password.clear();
          break;
        default:
          break;
      }
      PutText(d.password, password);
      platform::WipeBytes(password.data(), password.size());
    }
    if (e->Attribute("manufacturer")) PutText(d.manufacturer, ReadText(e->Attribute("manufacturer")));
    if (e->Attribute("type")) PutText(d.type, ReadText(e->Attribute("type")));
    if (ReadNumber(e, "DisplayCount", number)) d.DisplayCount = static_cast<int32_t>(number);
    // A count outside this range is kept in the record, but no titles are read for it, which keeps
    // the index within displayTitles.
    if (d.DisplayCount >= 1 && d.DisplayCount <= kMaxNvdDisplays) {
      int taken = 0;
      for (const tinyxml2::XMLElement* c = e->FirstChildElement(kChannel); c != nullptr && taken < d.DisplayCount;
           c = c->NextSiblingElement(kChannel)) {
        // The file counts outputs from 1, the array from 0. With a DisplayCount of 4, num 4 fills
        // index 3 and num 5 is skipped; a missing num means the first output.
        int64_t num = 1;
        ReadNumber(c, "num", num);
        const int64_t output = num - 1;
        if (output < 0 || output >= d.DisplayCount) continue;
        if (c->Attribute("title")) PutText(d.displayTitles[output], ReadText(c->Attribute("title")), 256);
        ++taken;
      }
    }
    d.id = id;
    std::lock_guard guard(mapLock_);
    // Ids need not rise through the file, so the highest one is kept rather than the latest.
    lastId_ = std::max(lastId_, id);
    decoders_[id] = d;
    ++count_;
  }
  // Calls WriteFileLocked rather than Save because fileLock_ is already held here. A failed
  // rewrite does not change the result of the load.
  if (reseal) {
    // A clear password of an older file is sealed at once.
    if (WriteFileLocked(path) == 0) TAVIX_LOG_INFO("decoder file " + path + ": clear passwords sealed");
  }
  return 0;
}

int CNvdManager::Save(const std::string& given) {
  std::lock_guard fileGuard(fileLock_);
  const std::string path = ResolvePath(given.empty() ? filePath_ : given);
  if (path.empty()) return kNoPath;
  if (path == unreadPath_) {
    // An empty list may only be the result of the failed load, so it must not replace the file. A
    // list with decoders may, once the unread file has been moved aside.
    bool empty = false;
    {
      std::lock_guard guard(mapLock_);
      empty = decoders_.empty();
    }
    if (empty) {
      TAVIX_LOG_WARN("decoder file " + path + " did not load; an empty list is not written over it");
      return kUnreadFile;
    }
    const std::string aside = platform::SetFileAside(path);
    if (aside.empty()) {
      TAVIX_LOG_WARN("decoder file " + path + " did not load and cannot be set aside; it is not written over");
      return kUnreadFile;
    }
    TAVIX_LOG_WARN("decoder file " + path + " did not load; kept as " + aside);
    unreadPath_.clear();
  }
  return WriteFileLocked(path);
}

int CNvdManager::WriteFileLocked(const std::string& path) {
  std::vector<NvdDeviceInfo> records;
  {
    std::lock_guard guard(mapLock_);
    // The records are copied so that loading the key and writing to disk happen without the map
    // lock. The map's order puts the elements in rising id order.
    for (const auto& [id, d] : decoders_) records.push_back(d);
  }
  platform::SecretKey key;
  bool haveKey = false;
  bool keyTried = false;
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\""));
  for (const NvdDeviceInfo& d : records) {
    std::string sealed;
    const std::string password(d.password, strnlen(d.password, sizeof d.password));
    // An empty password is written as an empty attribute and needs no key.
    if (!password.empty()) {
      if (!keyTried) {
        keyTried = true;
        haveKey = LoadKey(programFolder_, key);
      }
      // One password that cannot be sealed stops the whole write before the file is touched, so no
      // clear password and no shortened list reaches the disk.
      if (!haveKey || !platform::SealPassword(key, password, d.id, sealed)) {
        TAVIX_LOG_WARN("decoder file " + path + ": a password cannot be sealed; the file is not written");
        return -1;
      }
    }
    tinyxml2::XMLElement* e = doc.NewElement(kElement);
    e->SetAttribute("id", d.id);
    e->SetAttribute("title", WriteText(d.title, sizeof d.title).c_str());
    e->SetAttribute("ip", WriteText(d.ip, sizeof d.ip).c_str());
    e->SetAttribute("desc", WriteText(d.desc, sizeof d.desc).c_str());
    e->SetAttribute("manufacturer", WriteText(d.manufacturer, sizeof d.manufacturer).c_str());
    e->SetAttribute("password", sealed.c_str());
    e->SetAttribute("port", static_cast<unsigned>(d.port));
    e->SetAttribute("type", WriteText(d.type, sizeof d.type).c_str());
    e->SetAttribute("user", WriteText(d.user, sizeof d.user).c_str());
    e->SetAttribute("DisplayCount", d.DisplayCount);
    if (d.DisplayCount >= 1 && d.DisplayCount <= kMaxNvdDisplays) {
      // Every output gets an element, even with an empty title, numbered from 1 as the reader
      // expects.
      for (int output = 0; output < d.DisplayCount; ++output) {
        tinyxml2::XMLElement* c = doc.NewElement(kChannel);
        c->SetAttribute("num", output + 1);
        c->SetAttribute("title", WriteText(d.displayTitles[output], kNvdTitleSize).c_str());
        e->InsertEndChild(c);
      }
    }
    doc.InsertEndChild(e);
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating null, which must not end up in the file.
  const std::string_view bytes(printer.CStr(), printer.CStrSize() > 0 ? static_cast<size_t>(printer.CStrSize() - 1) : 0);
  platform::AtomicWriteOptions options;
  // Only the owner may read and write the file.
  options.newFileMode = 0600;
  options.forceMode = true;
  if (const int error = platform::ReplaceFileAtomically(path, bytes, options)) {
    TAVIX_LOG_WARN("decoder file " + path + " cannot be written: " + std::strerror(error));
    return -1;
  }
  return 0;
}

}  // namespace tavix
