// The device file "device.xml": load, full save and the in-place update of one device.
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <new>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CDeviceManager.h"
#include "core/DeviceFileXml.h"
#include "config/SpecialSettings.h"
#include "core/DevicePasswords.h"
#include "platform/AtomicFile.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/SecretBox.h"
#include "ui/base/CScopedLock.h"

namespace tavix {
namespace {

using platform::FileRead;

// The whole regular file at the path; a file readable by others is made owner-only.
FileRead ReadWholeFile(const std::string& path, std::string& out, int& error) {
  const FileRead read = platform::ReadRegularFile(path, out, error);
  struct stat info {};
  // The mask picks the group and other permission bits: 0644 leaves 044 and is tightened to 0600,
  // while 0600 leaves 0 and is not touched. When chmod fails, the content read still counts and
  // just the warning is left out.
  if (read == FileRead::Ok && ::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0 &&
      ::chmod(path.c_str(), 0600) == 0) {
    TAVIX_LOG_WARN("device file " + path + " was readable by others; made owner-only");
  }
  return read;
}

// An unparsable file is renamed so that no later save replaces the only copy.
void SetAside(const std::string& path, const char* reason) {
  const std::string target = platform::SetFileAside(path);
  if (!target.empty()) {
    TAVIX_LOG_WARN("device file " + path + " cannot be parsed (" + reason + "); kept as " + target);
  } else {
    TAVIX_LOG_WARN("device file " + path + " cannot be parsed (" + reason + ") and cannot be set aside: " +
                   std::strerror(errno));
  }
}

std::string DeviceLabel(int id, const char* title) {
  return std::to_string(id) + " \"" + (title != nullptr ? title : "") + "\"";
}

std::string PrintDeviceElement(const tinyxml2::XMLElement* element) {
  tinyxml2::XMLPrinter printer(nullptr, true);
  element->Accept(&printer);
  // CStrSize counts the terminator, so an element of 120 characters reports 121 and one is taken
  // off.
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

void StartDocument(tinyxml2::XMLDocument& doc) {
  doc.Clear();
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\""));
}

}  // namespace

// The folder is stored with a trailing slash, because file names are appended to it directly:
// "/opt/app" becomes "/opt/app/". An empty folder stays empty, which selects the platform's
// program folder.
void CDeviceManager::SetProgramFolder(const std::string& folder) {
  CScopedLock lock(fileLock_);
  programFolder_ = folder;
  if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
}

void CDeviceManager::SetDonotRealMonitorDevTypes(const std::vector<std::string>& types) {
  CScopedLock lock(fileLock_);
  donotRealMonitor_ = types;
}

std::string CDeviceManager::FilePath() {
  CScopedLock lock(fileLock_);
  return filePath_;
}

int CDeviceManager::KeptDeviceCount() {
  CScopedLock lock(fileLock_);
  return static_cast<int>(keptDevices_.size());
}

// Reads programFolder_, so the caller must hold fileLock_. With the folder "/opt/app/",
// ".\cfg\device.xml" first becomes "./cfg/device.xml" and then "/opt/app/cfg/device.xml". Other
// paths just get their backslashes turned, so SaveToXml can resolve filePath_ a second time
// without changing an absolute path.
std::string CDeviceManager::ResolveDevicePath(const std::string& path) {
  std::string text = path;
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.rfind("./", 0) == 0) {
    size_t skip = 2;
    while (skip < text.size() && text[skip] == '/') ++skip;
    const std::string folder = programFolder_.empty() ? platform::ProgramFolder() : programFolder_;
    text = folder + text.substr(skip);
  }
  return text;
}

std::string CDeviceManager::KeyFilePath() {
  return DeviceKeyFile(programFolder_.empty() ? platform::ProgramFolder() : programFolder_);
}

int CDeviceManager::WriteDeviceFile(const std::string& path, const std::string& text) {
  platform::AtomicWriteOptions options;
  options.newFileMode = 0600;  // the file holds device passwords
  options.forceMode = true;
  if (const int error = platform::ReplaceFileAtomically(path, text, options)) {
    TAVIX_LOG_WARN("cannot save device file " + path + ": " + std::strerror(error));
    return -1;
  }
  return 0;
}

// The path is kept even when the read fails, so a later save without a path still has a target.
// ReadFile takes fileLock_ again, so the lock has to allow a second entry by the same thread.
int CDeviceManager::LoadOrganization(const std::string& path) {
  CScopedLock lock(fileLock_);
  filePath_ = ResolveDevicePath(path);
  return ReadFile(filePath_);
}

// Forgets the state of the previous load first, then reads, parses and admits the devices one at a
// time. Each record is filled outside the table lock and inserted under it, so other threads can
// see an empty or partly filled table during a load. A missing, unreadable or empty file counts as
// success with an empty table.
int CDeviceManager::ReadFile(const std::string& resolvedPath) {
  CScopedLock lock(fileLock_);
  fileText_.clear();
  keptDevices_.clear();
  {
    CScopedLock table(tableLock_);
    keptIds_.clear();
  }
  undecryptable_.clear();
  unreadablePath_.clear();
  // The table empties as Clear() empties it, but the old records' nodes are filled again
  // in place: a reload neither frees nor faults in 50 KB per device.
  std::map<int, DeviceInfo> spare;
  {
    CScopedLock table(tableLock_);
    spare.swap(table_);
  }
  {
    CScopedLock count(countLock_);
    count_ = 0;
  }
  // A freshly constructed record in a node of its own, built where it will stay.
  auto takeNode = [&spare] {
    // With no old node left, the map makes one under key 0 and gives it up at once, so spare is
    // empty again. The key does not matter yet; the real id replaces it just before the insert.
    if (spare.empty()) {
      spare.try_emplace(0);
      return spare.extract(spare.begin());
    }
    auto node = spare.extract(spare.begin());
    DeviceInfo* record = &node.mapped();
    // The record is destroyed and built again in the same memory, so nothing of the old device
    // survives. No map owns the node at this point, so this needs no table lock.
    record->~DeviceInfo();
    new (record) DeviceInfo();
    return node;
  };

  std::string text;
  int error = 0;
  switch (ReadWholeFile(resolvedPath, text, error)) {
    case FileRead::Missing:
      return 0;
    case FileRead::Unreadable:
      // Left in place, and no save may replace it until it loads again.
      unreadablePath_ = resolvedPath;
      TAVIX_LOG_WARN("device file " + resolvedPath + " cannot be read (" + std::strerror(error) +
                     "); it is kept as it is and not saved over");
      return 0;
    case FileRead::Ok:
      break;
  }
  if (text.empty()) return 0;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    SetAside(resolvedPath, doc.ErrorName());
    return -1;
  }
  // Up to here fileText_ is empty, so after a load that found no usable document
  // UpdateDeviceInFile finds no element and turns to the full save.
  fileText_ = std::move(text);  // the document holds its own copy

  // The local key is read when the first sealed value needs it, made when the first plain
  // value is to be sealed.
  platform::SecretKey key;
  // Missing remembers a failed attempt, so that a file with many sealed passwords and no key tries
  // the key file once and not per device. A call with create set still tries again, and its
  // success moves the state to Read.
  enum class KeyState { Unread, Read, Missing } keyState = KeyState::Unread;
  auto localKey = [&](bool create) -> const platform::SecretKey* {
    if (keyState == KeyState::Read) return &key;
    if (keyState == KeyState::Missing && !create) return nullptr;
    const std::string keyFile = KeyFilePath();
    const bool ok = create ? platform::LoadOrCreateSecretKeyFile(keyFile, key)
                           : platform::ReadSecretKeyFile(keyFile, key) == platform::KeyFileResult::Ok;
    keyState = ok ? KeyState::Read : KeyState::Missing;
    return ok ? &key : nullptr;
  };

  int sealedNow = 0;
  // A plain value is sealed in the kept document; false when no key can be had.
  auto sealPlain = [&](tinyxml2::XMLElement* element, int32_t contextId, const std::string& plain) {
    const platform::SecretKey* sealKey = localKey(true);
    std::string sealed;
    // The element changes after sealing has worked, so a failure leaves the plain value in the
    // document instead of losing it.
    if (sealKey == nullptr || !platform::SealText(*sealKey, plain, DevicePasswordContext(contextId), sealed)) {
      return false;
    }
    element->SetAttribute("password", sealed.c_str());
    ++sealedNow;
    return true;
  };

  // A device without a usable id (none, or below the first) gets one above every id the
  // file holds, written into the file, so that it can log in and is saved.
  int32_t highestInFile = 0;
  // All ids are collected before any is given out; otherwise a new id could be one that a later
  // element holds, and that device would then be turned away as a repeat.
  for (tinyxml2::XMLElement* element : DeviceElements(doc)) {
    int32_t id = 0;
    if (ReadDeviceFileNumber(element, "id", id)) highestInFile = std::max(highestInFile, id);
  }
  int numberedNow = 0;

  for (tinyxml2::XMLElement* org = doc.FirstChildElement("Organization"); org != nullptr;
       org = org->NextSiblingElement("Organization")) {
    int32_t maxId = 0;
    if (ReadDeviceFileNumber(org, "MaxDeviceId", maxId)) {
      CScopedLock table(tableLock_);
      // The value from the file replaces the current one and may be lower; the devices that follow
      // raise it again where their ids are higher. Without the attribute the current value stays.
      maxDeviceId_ = maxId;
    }
    for (tinyxml2::XMLElement* element = org->FirstChildElement("Device"); element != nullptr;
         element = element->NextSiblingElement("Device")) {
      auto node = takeNode();
      DeviceInfo& device = node.mapped();
      const DeviceElementRead read = ReadDeviceElement(element, device);
      std::string plainText;  // a password found in the clear
      if (read.hasPassword && !read.passwordText.empty() && !platform::IsSealedText(read.passwordText)) {
        plainText = read.passwordText;
      }
      bool kept = false;
      bool numbered = false;
      {
        // The lock covers the choice of the id and the checks on the limit and on repeats, which
        // all read state shared with AddDevice and NextDeviceId.
        CScopedLock table(tableLock_);
        if (read.hasId && read.id >= kMinDeviceId) {
          device.id = read.id;
        } else {
          // With MaxDeviceId 1008 and 1010 as the highest id in the file, the first device without
          // an id gets 1011 and the next one 1012, since highestInFile moves along.
          device.id = std::max(maxDeviceId_, highestInFile) + 1;
          highestInFile = device.id;
          element->SetAttribute("id", device.id);
          numbered = true;
          ++numberedNow;
        }
        const char* reason = nullptr;
        // File order decides who gets in: with a limit of 50 and no repeated ids, the first 50
        // devices load and the 51st is kept.
        if (static_cast<int>(table_.size()) >= maxCount_) {
          reason = "is over the device limit";
        } else if (table_.count(device.id) != 0) {
          reason = "repeats an id loaded before";
        }
        if (reason != nullptr) {
          // Not loaded, but kept as read for every full save; its id stays taken.
          kept = true;
          maxDeviceId_ = std::max(maxDeviceId_, device.id);
          keptIds_.insert(device.id);
          TAVIX_LOG_WARN("device file " + resolvedPath + ": device " + DeviceLabel(device.id, device.title) + " " +
                         reason + " (" + std::to_string(maxCount_) + "); not loaded, kept in the file");
        }
      }
      if (kept) {
        // Sealing has to come before printing, so that the kept text carries the sealed password
        // and later full saves do not write the plain one back.
        if (!plainText.empty()) sealPlain(element, device.id, plainText);
        keptDevices_.push_back(PrintDeviceElement(element));
        continue;
      }
      std::string password;
      if (read.hasPassword) {
        const platform::SecretKey* openKey = nullptr;
        if (platform::IsSealedText(read.passwordText)) openKey = localKey(false);
        // The id the file gave is passed here, not device.id, which may be newly assigned: a
        // sealed value is tied to the id it was sealed under.
        switch (OpenDevicePassword(read.passwordText, read.id, {openKey}, password)) {
          case DevicePasswordRead::Plain:
            if (!sealPlain(element, device.id, plainText)) {
              TAVIX_LOG_WARN("device file " + resolvedPath + ": the password of device " +
                             DeviceLabel(device.id, device.title) + " stays unsealed (no key)");
            }
            break;
          case DevicePasswordRead::Undecryptable:
            // The saves write this sealed text back as long as the record's password is empty; a
            // new password set for the device takes its place.
            undecryptable_[device.id] = read.passwordText;
            TAVIX_LOG_WARN("device file " + resolvedPath + ": the password of device " +
                           DeviceLabel(device.id, device.title) +
                           " opens with no key at hand (a file from another installation?); it loads empty");
            break;
          case DevicePasswordRead::Opened:
            // Sealed under the id the file gave; sealed again under the new one.
            if (numbered && !sealPlain(element, device.id, password)) {
              TAVIX_LOG_WARN("device file " + resolvedPath + ": the password of device " +
                             DeviceLabel(device.id, device.title) + " cannot be sealed under its new id");
            }
            break;
          case DevicePasswordRead::Empty:
            break;
        }
      }
      SetText(device.password, password);
      // The record has its own copy by now, so the temporary one is wiped before its memory is
      // released.
      platform::WipeBytes(password.data(), password.size());
      int size = 0;
      {
        CScopedLock table(tableLock_);
        const int id = device.id;
        // A node's key can be changed only while it is outside a map. The insert links the node
        // without moving the record, but from then on other threads can reach or remove it, so the
        // id and the size are copied out under the lock and device is not used afterwards.
        node.key() = id;
        table_.insert(std::move(node));
        maxDeviceId_ = std::max(maxDeviceId_, id);
        size = static_cast<int>(table_.size());
      }
      CScopedLock count(countLock_);
      count_ = size;
    }
  }
  if (sealedNow > 0 || numberedNow > 0) {
    // Plain values are rewritten sealed, devices without an id numbered, at once; nothing
    // else in the file changes.
    fileText_ = PrintDeviceDocument(doc);
    // A failed write is logged and does not fail the load, because the table is already filled.
    // fileText_ holds the changed content, so the next successful save brings it to the file.
    WriteDeviceFile(resolvedPath, fileText_);
  }
  return 0;
}

// Builds a new document from the table and then appends the kept elements. A path given here does
// not replace filePath_, so saving a copy elsewhere leaves the target of later saves as it was.
int CDeviceManager::SaveToXml(const std::string& path) {
  CScopedLock lock(fileLock_);
  const std::string target = ResolveDevicePath(path.empty() ? filePath_ : path);
  if (target.empty()) return -2;
  if (!unreadablePath_.empty() && target == unreadablePath_) {
    TAVIX_LOG_WARN("device file " + target + " could not be read at the last load; not saved over");
    return -1;
  }
  platform::SecretKey key;
  // A missing key is no error yet; it matters once a device with a password comes up, so a table
  // without passwords can still be saved.
  const bool haveKey = platform::LoadOrCreateSecretKeyFile(KeyFilePath(), key);

  tinyxml2::XMLDocument doc;
  StartDocument(doc);
  tinyxml2::XMLElement* root = doc.NewElement("Organization");
  doc.InsertEndChild(root);
  bool sealFailed = false;
  {
    // Held over the whole loop, so that the file shows the table at one moment, with a MaxDeviceId
    // that fits the devices written.
    CScopedLock table(tableLock_);
    root->SetAttribute("grade", "1");
    root->SetAttribute("MaxDeviceId", maxDeviceId_);
    for (const auto& [id, device] : table_) {
      if (device.id == 0) continue;
      std::string passwordText;
      const std::string password = GetText(device.password);
      if (!password.empty()) {
        if (!haveKey || !platform::SealText(key, password, DevicePasswordContext(id), passwordText)) {
          TAVIX_LOG_WARN("device file " + target + ": the password of device " +
                         DeviceLabel(id, device.title) + " cannot be sealed");
          // One password that cannot be sealed ends the whole save, since the file would otherwise
          // lose it. The return comes before fileText_ and the file are touched, so both keep
          // their former content.
          sealFailed = true;
          break;
        }
      } else if (auto it = undecryptable_.find(id); it != undecryptable_.end()) {
        passwordText = it->second;  // kept for a key that may come back with an import
      }
      tinyxml2::XMLElement* element = doc.NewElement("Device");
      root->InsertEndChild(element);
      FillDeviceElement(element, device, passwordText,
                        SpecialSettings::IsInList(donotRealMonitor_, GetText(device.type)) != 0);
    }
  }
  if (sealFailed) return -1;
  for (const std::string& kept : keptDevices_) {
    tinyxml2::XMLDocument part;
    if (part.Parse(kept.data(), kept.size()) != tinyxml2::XML_SUCCESS || part.RootElement() == nullptr) continue;
    // A tinyxml2 node belongs to the document that made it, and part is destroyed at the end of
    // each turn, so the element is cloned into doc.
    root->InsertEndChild(part.RootElement()->DeepClone(&doc));
  }
  fileText_ = PrintDeviceDocument(doc);
  return WriteDeviceFile(target, fileText_);
}

// Edits the content held in fileText_ and not the file on disk, so changes made to the file by
// others since the last load or save are overwritten.
int CDeviceManager::UpdateDeviceInFile(int id) {
  CScopedLock lock(fileLock_);
  DeviceInfo device;
  // QueryDevice copies the record and releases the table lock again, so sealing and writing do not
  // hold up other users of the table.
  if (QueryDevice(id, device) != 0) return -1;
  if (filePath_.empty()) return -1;
  if (!unreadablePath_.empty() && filePath_ == unreadablePath_) {
    TAVIX_LOG_WARN("device file " + filePath_ + " could not be read at the last load; not saved over");
    return -1;
  }
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* match = nullptr;
  if (!fileText_.empty() && doc.Parse(fileText_.data(), fileText_.size()) == tinyxml2::XML_SUCCESS) {
    for (tinyxml2::XMLElement* element : DeviceElements(doc)) {
      int32_t elementId = 0;
      if (ReadDeviceFileNumber(element, "id", elementId) && elementId == id) {
        // When an id is repeated, its first element is the one that was loaded, so the search
        // stops there and leaves the later ones as they are.
        match = element;
        break;
      }
    }
  }
  // A device added since the last load or save has no element yet: the whole table is
  // written, so that the file never loses a device the table holds.
  if (match == nullptr) return SaveToXml(std::string());

  std::string passwordText;
  const std::string password = GetText(device.password);
  if (!password.empty()) {
    platform::SecretKey key;
    if (!platform::LoadOrCreateSecretKeyFile(KeyFilePath(), key) ||
        !platform::SealText(key, password, DevicePasswordContext(id), passwordText)) {
      TAVIX_LOG_WARN("device file " + filePath_ + ": the password of device " + DeviceLabel(id, device.title) +
                     " cannot be sealed");
      // Returns before the element is changed, so neither fileText_ nor the file loses the
      // password stored earlier.
      return -1;
    }
  } else if (auto it = undecryptable_.find(id); it != undecryptable_.end()) {
    passwordText = it->second;
  }
  // The old children go first, so that channels and names written before do not stand beside the
  // new ones. Attributes of the element stay unless they are set again.
  match->DeleteChildren();
  FillDeviceElement(match, device, passwordText,
                    SpecialSettings::IsInList(donotRealMonitor_, GetText(device.type)) != 0);
  // The new content is kept even when the write below fails, so the next update starts from it and
  // carries this change along.
  fileText_ = PrintDeviceDocument(doc);
  return WriteDeviceFile(filePath_, fileText_);
}

}  // namespace tavix
