#include "ui/base/CInitLanguage.h"

#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "ui/base/ITextWindow.h"

namespace tavix {

using platform::ProcessSlot;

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
  languageFile_ = std::move(path);
  return true;
}

std::string CInitLanguage::GetString(std::string text) const {
  if (languageFile_.empty() || text.empty()) return text;
  std::string value = platform::GetPrivateProfileString("String", text, "", kMaxTranslation + 1, languageFile_);
  if (value.empty()) return text;
  return value;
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

}  // namespace tavix
