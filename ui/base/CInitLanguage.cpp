#include "ui/base/CInitLanguage.h"

#include <sys/stat.h>

#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/Clock.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "ui/base/ITextWindow.h"

namespace tavix {

using platform::ProcessSlot;

// Named: CInitLanguage::Parsed holds a FileStamp, and gcc warns of a field of an anonymous
// namespace type in a class defined outside the main file (as in a unity unit).
namespace init_language {

// What identifies one version of the file; a missing file has its own stamp.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  time_t seconds = 0;
  long nanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace init_language

// Answers remembered per parsed file, so that a repeated text costs one hash lookup.
// Bounded: texts made at run time (names, numbers) cannot grow it without end.
constexpr size_t kKnownLimit = 16384;

struct CInitLanguage::Parsed {
  bool valid = false;  // false: nothing parsed for the current path yet
  init_language::FileStamp stamp;
  platform::ProfileText text;
  // By the exact text asked; no value: the text is its own translation.
  std::unordered_map<std::string, std::optional<std::string>> known;

  std::optional<std::string> Lookup(const std::string& english) const {
    std::string value = text.GetString("String", english, "", kMaxTranslation + 1);
    if (value.empty()) return std::nullopt;
    return value;
  }
};

CInitLanguage::CInitLanguage() : parsed_(std::make_unique<Parsed>()) {}

CInitLanguage::~CInitLanguage() = default;

CInitLanguage* CInitLanguage::GetInstance() {
  auto* service = static_cast<CInitLanguage*>(platform::GetProcessSlot(ProcessSlot::LanguageService));
  if (!service) {
    service = new CInitLanguage();
    platform::SetProcessSlot(ProcessSlot::LanguageService, service);
  }
  return service;
}

void CInitLanguage::ReleaseInstance() {
  auto* service = static_cast<CInitLanguage*>(platform::GetProcessSlot(ProcessSlot::LanguageService));
  platform::SetProcessSlot(ProcessSlot::LanguageService, nullptr);
  delete service;
}

bool CInitLanguage::SetLanguageFile(std::string path) {
  std::unique_lock lock(mutex_);
  languageFile_ = std::move(path);
  *parsed_ = Parsed();
  return true;
}

std::string CInitLanguage::GetLanguageFile() const {
  std::shared_lock lock(mutex_);
  return languageFile_;
}

void CInitLanguage::SetStampInterval(int64_t ms) {
  stampInterval_.store(ms < 0 ? 0 : ms, std::memory_order_relaxed);
  nextStampMs_.store(std::numeric_limits<int64_t>::min(), std::memory_order_relaxed);  // take it at once
}

namespace {

int64_t SaturatedAdd(int64_t a, int64_t b) {
  return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

}  // namespace

// Under either lock: true while the parsed file's stamp may be trusted at `now`, taking the
// stamp again once the interval has run out.
bool CInitLanguage::StampHolds(int64_t now) const {
  if (now < nextStampMs_.load(std::memory_order_relaxed)) return true;
  if (init_language::StampOf(languageFile_) != parsed_->stamp) return false;
  nextStampMs_.store(SaturatedAdd(now, stampInterval_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
  return true;
}

std::string CInitLanguage::GetString(std::string text) const {
  if (text.empty()) return text;
  const int64_t now = platform::MonotonicMs();
  {
    std::shared_lock lock(mutex_);
    if (languageFile_.empty()) return text;
    if (parsed_->valid && StampHolds(now)) {
      auto known = parsed_->known.find(text);
      if (known != parsed_->known.end()) {
        if (known->second) return *known->second;
        return text;
      }
      if (parsed_->known.size() >= kKnownLimit) {
        std::optional<std::string> value = parsed_->Lookup(text);
        if (value) return std::move(*value);
        return text;
      }
    }
  }
  std::unique_lock lock(mutex_);
  if (languageFile_.empty()) return text;
  if (!parsed_->valid || now >= nextStampMs_.load(std::memory_order_relaxed)) {
    // The stamp is taken before the read: a change during the read is seen at the next check.
    const init_language::FileStamp stamp = init_language::StampOf(languageFile_);
    if (!parsed_->valid || parsed_->stamp != stamp) {
      *parsed_ = Parsed();
      parsed_->stamp = stamp;
      parsed_->valid = true;
      if (stamp.exists) platform::ProfileText::Load(languageFile_, parsed_->text);  // unreadable: empty
    }
    nextStampMs_.store(SaturatedAdd(now, stampInterval_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
  }
  auto known = parsed_->known.find(text);
  if (known == parsed_->known.end()) {
    std::optional<std::string> value = parsed_->Lookup(text);
    if (parsed_->known.size() >= kKnownLimit) {
      if (value) return std::move(*value);
      return text;
    }
    known = parsed_->known.emplace(text, std::move(value)).first;
  }
  if (known->second) return *known->second;
  return text;
}

void CInitLanguage::TranslateWindow(ITextWindow* window) const {
  if (!window) return;
  std::string caption = window->GetWindowText();
  if (!caption.empty()) window->SetWindowText(GetString(caption));
  for (auto& child : window->GetChildren()) {
    if (!child || child->IsNoTranslate()) continue;
    const std::string cls = child->GetRuntimeClassName();
    if (cls == "CEdit" || cls == "CVistagridctrl1") continue;
    child->SetWindowText(GetString(child->GetWindowText()));
  }
}

std::string Tr(const std::string& english) { return CInitLanguage::GetInstance()->GetString(english); }

}  // namespace tavix
