/*
 * Fetches a device's rule file over HTTP, keeps its parsed text in memory and answers value and
 * switch queries from it. Download does the slow work first and then swaps path and text together
 * under the lock; GetValue takes its own reference to the text, and GetSwitch and CopyConfigValue
 * build on it. FetchText uses the same fetch with a temporary file and leaves the held rule file
 * alone.
 */
#include "controls/optionhost/model/RuleFile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "net/CPicFileDownload.h"
#include "platform/ProfileIni.h"
#include "ui/base/ParseText.h"
#include "ui/base/TextConvert.h"

namespace tavix::optionhost {

namespace {

// Callers append the file name directly, so the slash must be there. An empty folder becomes "./",
// which also keeps back() off an empty string.
std::string FolderWithSlash(std::string folder) {
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several underscores. Replacing
// "/" keeps the name inside the folder: "cam/1" becomes "cam_1".
std::string SafeNamePart(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (!plain) c = '_';
  }
  return out;
}

// One blocking fetch of the page from the device's web server into the local path: the
// name resolved first, a fresh downloader each time (one that timed out starts nothing).
bool FetchPage(const std::string& address, uint16_t port, const std::string& page, const std::string& localPath,
               const NameLookup& lookup) {
  // Only the base goes through NormalizeUrl, which lower-cases its input; the page name is added
  // afterwards and keeps its case.
  const NormalizedUrl base =
      NormalizeUrl("http://" + address + ":" + std::to_string(port) + "/", lookup);
  if (!base.ok) return false;
  net::CPicFileDownload download(CDeviceRuleFile::kWaitMs, CDeviceRuleFile::kWaitMs);
  return download.Download(base.url + page, localPath, CDeviceRuleFile::kMaxBytes) == net::kDownloadOk;
}

}  // namespace

CDeviceRuleFile::CDeviceRuleFile(std::string folder, NameLookup lookup)
    : folder_(FolderWithSlash(std::move(folder))), lookup_(std::move(lookup)) {}

// Fetching and parsing run without the lock, so readers keep getting the previous text while this
// blocks.
bool CDeviceRuleFile::Download(const std::string& address, uint16_t port) {
  if (address.empty()) return false;
  const std::string local = folder_ + FileNameFor(address, port);
  bool ok = FetchPage(address, port, kRuleName, local, lookup_);
  auto text = std::make_shared<platform::ProfileText>();
  // A file that arrived but can't be loaded counts as a failed download and is removed like one.
  if (ok) ok = platform::ProfileText::Load(local, *text);
  std::lock_guard<std::mutex> guard(lock_);
  // A failed download leaves no rule file behind, neither this device's nor the one the
  // control held before.
  if (!ok) {
    unlink(local.c_str());
    if (!path_.empty()) unlink(path_.c_str());
  }
  path_ = ok ? local : std::string();
  text_ = ok ? std::move(text) : nullptr;
  return ok;
}

std::string CDeviceRuleFile::Path() const {
  std::lock_guard<std::mutex> guard(lock_);
  return path_;
}

// A reader that already took its reference in GetValue finishes with the old text.
void CDeviceRuleFile::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  path_.clear();
  text_.reset();
}

// The lock covers only the pointer copy. The text is never changed once published, only replaced,
// so a Download or Clear during the search can't pull it away. Without a rule file even a given
// default is not returned.
std::string CDeviceRuleFile::GetValue(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const {
  std::shared_ptr<const platform::ProfileText> text;
  {
    std::lock_guard<std::mutex> guard(lock_);
    text = text_;
  }
  if (!text) return {};
  return text->GetString(section, key, defaultValue, kValueChars + 1);
}

// A missing key and a missing rule file both arrive as empty text and so read as off.
int CDeviceRuleFile::GetSwitch(const std::string& section, const std::string& key) const {
  const std::string value = GetValue(section, key, {});
  return !value.empty() && ParseDecimal(value) != 0 ? 1 : 0;
}

// With size 8 at most 7 bytes of text are copied, fewer if a character would be split; size 1
// gives just the NUL. A larger buffer still gets no more than 1023 bytes of text.
void CDeviceRuleFile::CopyConfigValue(char* out, size_t size, const char* section, const char* key) const {
  if (out == nullptr || size == 0) return;
  std::string value;
  if (section != nullptr && key != nullptr) value = GetValue(section, key, {});
  const std::string cut = Utf8TruncateBytes(value, std::min(size - 1, kValueChars));
  std::memcpy(out, cut.data(), cut.size());
  out[cut.size()] = '\0';
}

// The process id and the counter give each call its own file, so parallel fetches don't overwrite
// one another. No lock is needed, as folder_ and lookup_ don't change after construction.
std::string CDeviceRuleFile::FetchText(const std::string& address, uint16_t port, const std::string& page) {
  if (address.empty()) return {};
  static std::atomic<uint32_t> counter{0};
  const std::string local = folder_ + "DevWeb-" + SafeNamePart(address) + "-" + std::to_string(port) + "-" +
                            std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1) + 1) + ".txt";
  std::string text;
  if (FetchPage(address, port, page, local, lookup_)) {
    std::ifstream in(local, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Runs after a failed fetch too, so a partly written file does not stay behind.
  unlink(local.c_str());
  return text;
}

std::string CDeviceRuleFile::FileNameFor(const std::string& address, uint16_t port) {
  return "DevConfig-" + SafeNamePart(address) + "-" + std::to_string(port) + ".ini";
}

}  // namespace tavix::optionhost
