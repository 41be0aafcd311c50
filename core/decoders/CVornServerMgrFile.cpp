// "VORN.xml": a declaration and one top-level "VORN" element per server, in ascending id
// order, with its wall outputs as "Channel" children. Passwords are sealed under the
// program folder's key with the server id as associated data; a clear value is read and
// the file rewritten sealed at once. Elements beyond the limit, or repeating an id, are not
// listed but written back as read, so that no save loses them.
#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/decoders/CVornServerMgr.h"
#include "platform/AtomicFile.h"
#include "platform/FileIo.h"
#include "platform/Log.h"
#include "platform/SealedPassword.h"
#include "platform/SecretBox.h"
#include "ui/base/FileUtils.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

constexpr const char* kDeclaration = "xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"";

using platform::FileRead;

// Fills a fixed field from an attribute. A null pointer, meaning an absent attribute, gives an
// empty field; longer text is cut to N - 1 bytes, so a terminating zero always remains.
template <size_t N>
void PutText(char (&field)[N], const char* text) {
  const std::string cut = Utf8TruncateBytes(text != nullptr ? text : "", N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, cut.data(), cut.size());
}

// Stops at N even when the field holds no zero byte, so the read cannot run past the array.
template <size_t N>
std::string TextOf(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A decimal attribute; false when absent or not a number (the value is then unchanged).
bool ReadNumber(const tinyxml2::XMLElement* element, const char* name, int32_t& out) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number look bad.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // Refuses empty text and trailing characters, so "12" is taken and "12a" is not. The range test
  // is needed where long is wider than 32 bits.
  if (end == text || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

std::string PrintElement(const tinyxml2::XMLElement* element) {
  tinyxml2::XMLPrinter printer;
  element->Accept(&printer);
  return printer.CStr();
}

// Replaces the file atomically, owner-only (it holds sealed passwords); 0 or an error number.
int WriteList(const std::string& path, const std::string& text) {
  platform::AtomicWriteOptions options;
  options.newFileMode = 0600;
  options.forceMode = true;
  return platform::ReplaceFileAtomically(path, text, options);
}

std::string Label(int32_t id, const char* title) {
  return std::to_string(id) + " \"" + std::string(title != nullptr ? title : "") + "\"";
}

}  // namespace

std::string CVornServerMgr::Resolve(const std::string& path) const {
  // Turns a stored path into a real one. With the data folder "/d/", both "./VORN.xml" and
  // ".\VORN.xml" become "/d/VORN.xml"; without a data folder the path stays as given.
  if (path.empty() || dataFolder_.empty()) return path;
  const std::string folder = JoinPath(dataFolder_, "");
  std::string out;
  size_t i = 0;
  if (path.rfind("./", 0) == 0) {
    out = folder;
    i = 2;
  }
  // "./" counts only at the start, but the backslash form is replaced wherever it occurs. At the
  // last character compare sees a single character, which cannot match, so it is simply copied.
  for (; i < path.size(); ++i) {
    if (path.compare(i, 2, ".\\") == 0) {
      out += folder;
      ++i;
    } else {
      out += path[i];
    }
  }
  return out;
}

int CVornServerMgr::Load(const std::string& path) {
  std::string target;
  {
    std::lock_guard guard(lock_);
    if (!path.empty()) filePath_ = path;
    if (filePath_.empty()) return -1;
    target = Resolve(filePath_);
  }
  return ReadXml(target);
}

int CVornServerMgr::ReadXml(const std::string& path) {
  // Held for the whole read, so other threads see either the old list or the finished new one.
  // Clear and PrintList take the same lock again, which works only because it is recursive.
  std::lock_guard guard(lock_);
  // Emptied before the file is touched, so each early return below leaves an empty list and not
  // the previous one.
  Clear();
  unreadPath_.clear();
  std::string text;
  int error = 0;
  switch (platform::ReadRegularFile(path, text, error)) {
    case FileRead::Missing:
      return 0;
    case FileRead::Unreadable:
      unreadPath_ = path;
      TAVIX_LOG_WARN("decoder-server file " + path + " cannot be read (" + std::strerror(error) +
                     "); it is kept as it is and not saved over");
      return -1;
    case FileRead::Ok:
      break;
  }
  if (text.empty()) return 0;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    unreadPath_ = path;
    TAVIX_LOG_WARN("decoder-server file " + path + " does not parse (" + doc.ErrorName() +
                   "); the list is empty and the file is not saved over");
    return -1;
  }

  // The key is read when the first sealed value needs it, made when a clear one is sealed.
  platform::SecretKey key;
  enum class KeyState { Unread, Read, Missing } keyState = KeyState::Unread;
  const std::string keyFile = platform::DeviceKeyFilePath(programFolder_);
  // Gives the key or null, reading the key file at most once while nothing needs sealing. After a
  // failed read, a call with create set tries again and may make the key; later sealed values can
  // then use it.
  auto localKey = [&](bool create) -> const platform::SecretKey* {
    if (keyState == KeyState::Read) return &key;
    if (keyState == KeyState::Missing && !create) return nullptr;
    const bool ok = create ? platform::LoadOrCreateSecretKeyFile(keyFile, key)
                           : platform::ReadSecretKeyFile(keyFile, key) == platform::KeyFileResult::Ok;
    keyState = ok ? KeyState::Read : KeyState::Missing;
    return ok ? &key : nullptr;
  };
  bool clearFound = false;

  for (tinyxml2::XMLElement* element = doc.FirstChildElement("VORN"); element != nullptr;
       element = element->NextSiblingElement("VORN")) {
    int32_t readId = 0;
    ReadNumber(element, "id", readId);
    const char* passwordText = element->Attribute("password");
    // An absent or empty password is not a clear one, so it causes no rewrite of the file.
    const bool clear = passwordText != nullptr && *passwordText != '\0' && !platform::IsSealedText(passwordText);
    clearFound = clearFound || clear;
    const char* reason = nullptr;
    // Counts listed servers only. With a limit of 50, the fifty-first usable element and all after
    // it are kept aside, whatever their ids.
    if (static_cast<int>(servers_.size()) >= limit_) {
      reason = "is over the list's limit";
    } else if (readId >= kFirstId && servers_.count(readId) != 0) {
      reason = "repeats an id read before";
    }
    if (reason != nullptr) {
      // Kept elements are printed back as they stand, so a clear password has to be sealed in the
      // element itself before it is turned into text. It is bound to the id read from the file,
      // which the element still carries.
      if (clear) {
        std::string sealed;
        const platform::SecretKey* sealKey = localKey(true);
        if (sealKey != nullptr &&
            platform::SealText(*sealKey, passwordText, platform::SealedPasswordContext(readId), sealed)) {
          element->SetAttribute("password", sealed.c_str());
        }
      }
      kept_.push_back(PrintElement(element));
      // Ids of kept elements count as taken: with 1004 the highest listed and 1051 kept, an
      // element without a usable id gets 1052.
      if (readId >= kFirstId) keptHighestId_ = std::max(keptHighestId_, readId);
      TAVIX_LOG_WARN("decoder-server file " + path + ": server " + Label(readId, element->Attribute("title")) + " " +
                     reason + " (" + std::to_string(limit_) + "); not listed, kept in the file");
      continue;
    }

    VornServerInfo server;
    server.id = readId;
    PutText(server.ip, element->Attribute("ip"));
    PutText(server.desc, element->Attribute("desc"));
    // Unlike the fields around it, this one keeps the record's default when the attribute is
    // absent; PutText would blank it.
    if (element->Attribute("manufacturer")) PutText(server.manufacturer, element->Attribute("manufacturer"));
    PutText(server.title, element->Attribute("title"));
    PutText(server.user, element->Attribute("user"));
    ReadNumber(element, "port", server.port);
    ReadNumber(element, "DisplayCount", server.displayCount);
    // The range test guards the index into displayNames. A count outside it is still stored and
    // written back, but without any names.
    if (server.displayCount >= 1 && server.displayCount <= kMaxVornListDisplays) {
      int taken = 0;
      for (tinyxml2::XMLElement* channel = element->FirstChildElement("Channel");
           channel != nullptr && taken < server.displayCount; channel = channel->NextSiblingElement("Channel")) {
        // A channel without "num" names the first output. With a DisplayCount of 4, num 4 goes to
        // index 3, while num 5 is skipped and does not count towards the four taken.
        int32_t num = 1;
        if (channel->Attribute("num") != nullptr && !ReadNumber(channel, "num", num)) continue;  // not a number
        const int index = num - 1;
        if (index < 0 || index >= server.displayCount) continue;
        PutText(server.displayNames[index], channel->Attribute("title"));
        ++taken;
      }
    }
    // An element without a usable id gets the next one.
    if (server.id < kFirstId) server.id = std::max(highestId_, keptHighestId_) + 1;

    if (passwordText != nullptr && *passwordText != '\0') {
      std::string password;
      // A clear password needs no key, so a file that holds only clear ones does not cause a read
      // here.
      const platform::SecretKey* openKey = clear ? nullptr : localKey(false);
      // Opened with the id from the file and not server.id, which may have just been assigned: the
      // seal is bound to the id it was made with.
      switch (platform::OpenSealedPassword(passwordText, readId, {openKey}, password)) {
        case platform::SealedPasswordRead::Undecryptable:
          // The sealed text is set aside so that PrintList can write it back; otherwise the next
          // save would replace it with an empty password.
          undecryptable_[server.id] = passwordText;
          TAVIX_LOG_WARN("decoder-server file " + path + ": the password of server " +
                         Label(server.id, server.title) + " opens with no key at hand; it loads empty");
          break;
        case platform::SealedPasswordRead::Plain:
        case platform::SealedPasswordRead::Opened:
        case platform::SealedPasswordRead::Empty:
          PutText(server.password, password.c_str());
          break;
      }
      // Clears the local plain text; the record has its own copy by now.
      platform::WipeBytes(password.data(), password.size());
    }
    std::memset(server.type, 0, sizeof server.type);
    std::memcpy(server.type, "VORN", 4);
    server.loggedIn = 0;
    server.loginHandle = 0;
    highestId_ = std::max(highestId_, server.id);
    servers_[server.id] = server;
    // The map holds its own copy, so wiping the local record does not touch the listed password.
    platform::WipeBytes(server.password, sizeof server.password);
  }

  if (clearFound) {
    // Clear passwords are rewritten sealed at once.
    std::string out;
    // A failure here is only logged: the list in memory is complete, so the load still returns 0.
    if (PrintList(path, out) && WriteList(path, out) == 0) {
      TAVIX_LOG_INFO("decoder-server file " + path + ": clear passwords rewritten sealed");
    } else {
      TAVIX_LOG_WARN("decoder-server file " + path + ": clear passwords could not be rewritten sealed");
    }
  }
  return 0;
}

bool CVornServerMgr::PrintList(const std::string& target, std::string& text) {
  std::lock_guard guard(lock_);
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration(kDeclaration));
  platform::SecretKey key;
  int keyState = 0;  // 0 unread, 1 read, -1 none
  for (const auto& [id, server] : servers_) {
    std::string passwordText;
    const std::string password = TextOf(server.password);
    // A password now in the record takes precedence over sealed text set aside at load, which is
    // used only while the field is empty.
    if (!password.empty()) {
      // The key is fetched at the first password that needs it, so a list without passwords
      // neither reads nor creates a key file.
      if (keyState == 0) {
        keyState = platform::LoadOrCreateSecretKeyFile(platform::DeviceKeyFilePath(programFolder_), key) ? 1 : -1;
      }
      if (keyState != 1 || !platform::SealPassword(key, password, id, passwordText)) {
        TAVIX_LOG_WARN("decoder-server file " + target + ": the password of server " + Label(id, server.title) +
                       " cannot be sealed");
        // Gives up on the whole text, so that no file is written in which this server has lost its
        // password.
        return false;
      }
    } else if (auto it = undecryptable_.find(id); it != undecryptable_.end()) {
      passwordText = it->second;  // kept for the key that may come back
    }
    tinyxml2::XMLElement* element = doc.NewElement("VORN");
    // The id written here is the one the password above was sealed with. They must stay the same,
    // or the next load cannot open it.
    element->SetAttribute("id", id);
    element->SetAttribute("ip", TextOf(server.ip).c_str());
    element->SetAttribute("desc", TextOf(server.desc).c_str());
    element->SetAttribute("type", "VORN");
    element->SetAttribute("manufacturer", TextOf(server.manufacturer).c_str());
    element->SetAttribute("title", TextOf(server.title).c_str());
    element->SetAttribute("user", TextOf(server.user).c_str());
    element->SetAttribute("password", passwordText.c_str());
    element->SetAttribute("port", server.port);
    element->SetAttribute("DisplayCount", server.displayCount);
    if (server.displayCount >= 1 && server.displayCount <= kMaxVornListDisplays) {
      for (int i = 0; i < server.displayCount; ++i) {
        tinyxml2::XMLElement* channel = doc.NewElement("Channel");
        // Numbers in the file start at 1 and array indexes at 0; ReadXml subtracts the 1 again.
        channel->SetAttribute("num", i + 1);
        channel->SetAttribute("title", TextOf(server.displayNames[i]).c_str());
        element->InsertEndChild(channel);
      }
    }
    doc.InsertEndChild(element);
  }
  for (const std::string& kept : kept_) {
    // Each kept element is parsed in a document of its own. tinyxml2 nodes belong to the document
    // that made them, so DeepClone makes a copy owned by doc before it is inserted.
    tinyxml2::XMLDocument part;
    if (part.Parse(kept.data(), kept.size()) != tinyxml2::XML_SUCCESS || part.RootElement() == nullptr) continue;
    doc.InsertEndChild(part.RootElement()->DeepClone(&doc));
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  text = printer.CStr();
  if (text.empty() || text.back() != '\n') text += '\n';
  return true;
}

int CVornServerMgr::Save(const std::string& path) {
  std::string target;
  {
    std::lock_guard guard(lock_);
    // A path given here is used for this save only; unlike Load, it does not replace the stored
    // one.
    target = Resolve(path.empty() ? filePath_ : path);
    if (target.empty()) return kSaveNoPath;
    // Compares resolved paths, so only the file that failed to load is refused; the list can still
    // be saved to another path.
    if (!unreadPath_.empty() && target == unreadPath_) {
      TAVIX_LOG_WARN("decoder-server file " + target + " could not be read at the last load; not saved over");
      return kSaveRefused;
    }
  }
  std::string text;
  // Takes the lock itself and finishes the text before anything is written, so a failed seal
  // leaves the existing file untouched. The write then runs without the lock.
  if (!PrintList(target, text)) return kSaveFailed;
  if (const int error = WriteList(target, text)) {
    TAVIX_LOG_WARN("cannot save decoder-server file " + target + ": " + std::strerror(error));
    return kSaveFailed;
  }
  return 0;
}

}  // namespace tavix
