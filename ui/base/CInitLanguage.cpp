#include "ui/base/CInitLanguage.h"

#include <sys/stat.h>

#include <mutex>

#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "ui/base/ITextWindow.h"

namespace tavix {

using platform::ProcessSlot;

namespace {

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

}  // namespace

struct CInitLanguage::Parsed {
  bool valid = false;  // false: nothing parsed for the current path yet
  FileStamp stamp;
  platform::ProfileText text;

  std::string Translate(std::string english) const {
    std::string value = text.GetString("String", english, "", kMaxTranslation + 1);
    if (value.empty()) return english;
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

std::string CInitLanguage::GetString(std::string text) const {
  if (text.empty()) return text;
  {
    std::shared_lock lock(mutex_);
    if (languageFile_.empty()) return text;
    if (parsed_->valid && parsed_->stamp == StampOf(languageFile_)) return parsed_->Translate(std::move(text));
  }
  std::unique_lock lock(mutex_);
  if (languageFile_.empty()) return text;
  // The stamp is taken before the read: a change during the read is seen by the next lookup.
  const FileStamp stamp = StampOf(languageFile_);
  if (!parsed_->valid || parsed_->stamp != stamp) {
    parsed_->stamp = stamp;
    parsed_->valid = true;
    if (stamp.exists) {
      platform::ProfileText::Load(languageFile_, parsed_->text);  // unreadable: empty
    } else {
      parsed_->text = platform::ProfileText();
    }
  }
  return parsed_->Translate(std::move(text));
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
