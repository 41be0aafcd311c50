/*
 * Moves the passwords of an imported device file from a foreign key to the local one. Each
 * non-empty password is opened, sealed again and put back into the parsed document in memory; the
 * file itself is replaced once, after the loop. An early return therefore leaves the file as it
 * was.
 */
#include "core/DevicePasswords.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstring>

#include "core/DeviceFileXml.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace tavix {

std::string DeviceKeyFile(const std::string& programFolder) { return platform::DeviceKeyFilePath(programFolder); }

platform::KeyFileResult ReadDeviceKeyFile(const std::string& keyFile, platform::SecretKey& key) {
  return platform::ReadSecretKeyFile(keyFile, key);
}

int RewriteDeviceFilePasswords(const std::string& deviceFile, const platform::SecretKey& foreignKey,
                               const std::string& programFolder) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(deviceFile.c_str()) != tinyxml2::XML_SUCCESS) {
    TAVIX_LOG_WARN("imported device file " + deviceFile + " cannot be read: " + doc.ErrorName());
    return -1;
  }
  platform::SecretKey local;
  const bool haveLocal = platform::LoadOrCreateSecretKeyFile(DeviceKeyFile(programFolder), local);
  if (!haveLocal) {
    TAVIX_LOG_WARN("imported device file " + deviceFile + ": no local key; passwords are not rewritten");
    return -1;
  }
  int rewritten = 0;
  for (tinyxml2::XMLElement* element : DeviceElements(doc)) {
    const char* text = element->Attribute("password");
    if (text == nullptr || *text == '\0') continue;
    int32_t id = 0;
    // The id must be known before the password is opened, because it is the associated data for
    // both opening and sealing.
    ReadDeviceFileNumber(element, "id", id);
    std::string password;
    // The foreign key is tried first; the local key covers values already sealed here.
    const DevicePasswordRead read = OpenDevicePassword(text, id, {&foreignKey, &local}, password);
    if (read == DevicePasswordRead::Undecryptable) {
      const char* title = element->Attribute("title");
      TAVIX_LOG_WARN("imported device " + std::to_string(id) + " \"" + (title ? title : "") +
                     "\": its password opens with no key at hand; it loads empty");
      continue;
    }
    std::string sealed;
    // A failed seal gives up the whole import: values already resealed exist only in doc and are
    // dropped with it.
    if (!platform::SealText(local, password, DevicePasswordContext(id), sealed)) {
      platform::WipeBytes(password.data(), password.size());
      return -1;
    }
    // The clear text is overwritten on both paths before the string is released.
    platform::WipeBytes(password.data(), password.size());
    element->SetAttribute("password", sealed.c_str());
    ++rewritten;
  }
  if (rewritten == 0) return 0;
  platform::AtomicWriteOptions options;
  options.newFileMode = 0600;
  options.forceMode = true;
  if (const int error = platform::ReplaceFileAtomically(deviceFile, PrintDeviceDocument(doc), options)) {
    TAVIX_LOG_WARN("cannot save " + deviceFile + ": " + std::strerror(error));
    return -1;
  }
  return rewritten;
}

}  // namespace tavix
