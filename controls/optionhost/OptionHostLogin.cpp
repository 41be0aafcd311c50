// The logins, take-overs and data setters of the configuration host control, and the
// queries that follow every login.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/optionhost/COptionHostCtrl.h"
#include "controls/optionhost/model/ExParamText.h"
#include "controls/optionhost/model/PlatformPages.h"
#include "platform/ThreadCheck.h"

namespace tavix::optionhost {

namespace {

// Settles which device session the control works on. When sdkOwned_ is set the control logs in by
// itself, from data kept by the setters or passed in the call; otherwise it takes over a handle
// given to it. A successful login or take-over runs SessionChanged, which passes the handle, the
// timeouts and the OEM tag to table_. A rule file download comes after that, because it reads the
// HTTP port through the table. paramText_ must therefore be set before the session changes.
constexpr const char* kOemShifted = "Brivaro";
constexpr size_t kDdnsAnswerSize = 1024;

int ToInt(const std::string& text) { return std::atoi(text.c_str()); }

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// A DNS host name: labels of letters, digits and inner hyphens, at most 63 bytes each, 253
// in all, the last one not all digits.
bool IsHostName(const std::string& text) {
  if (text.empty() || text.size() > 253) return false;
  size_t label = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '.') {
      // An empty label fails here, so a leading dot or ".." is refused; that test also keeps
      // text[i - 1] from running at i = 0.
      if (label == 0 || text[i - 1] == '-') return false;
      label = 0;
      continue;
    }
    if (!std::isalnum(c) && c != '-') return false;
    if (c == '-' && label == 0) return false;
    if (++label > 63) return false;
  }
  // A trailing dot leaves label at 0, so "cam.local." is refused.
  if (label == 0 || text.back() == '-') return false;
  // The last label is never all digits: "10.0.0.256" is no name.
  const std::string last = text.substr(text.size() - label);
  return last.find_first_not_of("0123456789") != std::string::npos;
}

// The DDNS server's answer, or the empty text when it names no host the login may go to.
std::string CheckedDdnsAnswer(const char* answer) {
  // The length is bounded because an answer filling all 1024 bytes would have no terminator.
  const std::string text(answer, strnlen(answer, kDdnsAnswerSize));
  if (IsDottedIpv4(text) || IsHostName(text)) return text;
  return {};
}

std::string DottedAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

// The parameter text of the plain logins: one in parameter form gets the address as "IP"
// when it names none; any other text is replaced by the address.
std::string PlainLoginParams(const std::string& given, const std::string& address) {
  CExParamText text(given);
  if (!text.IsParamForm()) return address;
  if (text.Get("IP").empty()) return text.AddEntry(ExParamEntry("IP", Trimmed(address)));
  return given;
}

}  // namespace

std::string COptionHostCtrl::ResolvePath(const std::string& path) const {
  // An empty path stays empty: it names no file.
  if (Trimmed(path).empty()) return {};
  return ResolveModulePath(path, OwnModuleFolder());
}

// Only stores data for a later LoginDevice. The old parameter text is cleared because its IP, PORT
// or DDNS entries would win over the address and port given here.
void COptionHostCtrl::SetParamNeed(int32_t ip, int16_t port, const std::string& user, const std::string& password,
                                   const std::string& languageFile) {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_) return;
  texts_.SetPath(ResolvePath(languageFile));
  paramText_.clear();
  ruleIni_.clear();
  user_ = user;
  password_ = password;
  address_ = static_cast<uint32_t>(ip);
  // Ports above 32767 arrive negative: -25536 becomes 40000 again.
  port_ = static_cast<uint16_t>(port);
  connectMode_ = 0;
}

void COptionHostCtrl::SetParamNeedIni(int32_t ip, int16_t port, const std::string& user, const std::string& password,
                                      const std::string& languageFile, const std::string& parameters) {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_) return;
  // Must run first, since it clears paramText_ and ruleIni_, which are filled below.
  SetParamNeed(ip, port, user, password, languageFile);
  paramText_ = parameters;
  ruleIni_ = ResolvePath(CExParamText(parameters).Get("IniFile"));
}

// Works in both modes and leaves the login and the parameter text alone.
void COptionHostCtrl::SetFileNeed(const std::string& languageFile, const std::string& ruleFile) {
  TAVIX_ASSERT_UI_THREAD();
  texts_.SetPath(ResolvePath(languageFile));
  ruleIni_ = ResolvePath(ruleFile);
}

void COptionHostCtrl::TakeOver(int32_t login, const std::string& user) {
  user_ = user;
  password_.clear();
  address_ = 0;
  port_ = 0;
  connectMode_ = 0;
  login_ = login;
  // With 0 here, OnPreviewVideo fires the event to the host instead of playing the stream itself.
  ownPlainLogin_ = 0;
  SessionChanged();
}

int32_t COptionHostCtrl::SetLoginHandle(int32_t login, const std::string& user, const std::string& languageFile) {
  TAVIX_ASSERT_UI_THREAD();
  if (sdkOwned_) return 0;
  texts_.SetPath(ResolvePath(languageFile));
  paramText_.clear();
  ruleIni_.clear();
  TakeOver(login, user);
  return 1;
}

int32_t COptionHostCtrl::SetLoginHandleIni(int32_t login, const std::string& user, const std::string& languageFile,
                                           const std::string& parameters) {
  TAVIX_ASSERT_UI_THREAD();
  if (sdkOwned_) return 0;
  texts_.SetPath(ResolvePath(languageFile));
  paramText_ = parameters;
  const CExParamText text(parameters);
  ruleIni_ = ResolvePath(text.Get("IniFile"));
  // One session change, with the parameter text's OEM tag.
  TakeOver(login, user);
  DownloadRuleFile(text.Get("IP"));
  return 1;
}

// Unlike SetLoginHandleIni, keeps the language and rule file paths set earlier, for instance by
// SetFileNeed.
int32_t COptionHostCtrl::SetLoginHandleIniNew(int32_t login, const std::string& user, const std::string& parameters) {
  TAVIX_ASSERT_UI_THREAD();
  if (sdkOwned_) return 0;
  paramText_ = parameters;
  TakeOver(login, user);
  DownloadRuleFile(CExParamText(parameters).Get("IP"));
  return 1;
}

// Returns 0 on success, -1 when the control does not own the SDK, -3 when a DDNS answer names no
// usable host, and otherwise the login's error.
int32_t COptionHostCtrl::LoginDevice(int32_t connectMode, int32_t, int32_t) {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_) return -1;
  // The logout sets login_ to 0, so a positive login_ at the end can only come from this call.
  if (login_ >= 1) LogoutDevice(0);
  const CExParamText text(paramText_);
  const std::string portText = text.Get("PORT");
  const uint16_t port = static_cast<uint16_t>(portText.empty() ? port_ : ToInt(portText));
  // Stays -2 when every DDNS entry is skipped and no login is tried.
  int32_t error = -2;
  auto login = [&](const std::string& address) {
    NetSdkDeviceInfo info{};
    const int32_t handle =
        sdk_.LoginEx(address.c_str(), port, user_.c_str(), password_.c_str(), connectMode, nullptr, &info, &error);
    if (handle > 0) {
      login_ = handle;
      connectMode_ = connectMode;
    }
    return handle > 0;
  };
  // A missing or non-numeric count reads as 0 and leads to the direct login.
  const int ddnsCount = ToInt(text.Get("DdnsNum"));
  if (ddnsCount < 1) {
    const std::string ip = text.Get("IP");
    login(ip.empty() ? DottedAddress(address_) : ip);
  } else {
    // Entries count from 0: DdnsNum=2 reads DdnsUrl_0 and DdnsUrl_1. A failed login moves on to
    // the next entry, while an unusable answer ends the whole call.
    for (int n = 0; n < ddnsCount; ++n) {
      const std::string index = std::to_string(n);
      const std::string server = text.Get("DdnsUrl_" + index);
      const std::string serverPort = text.Get("DdnsPort_" + index);
      const std::string name = text.Get("DdnsRName_" + index);
      if (server.empty() || name.empty() || serverPort.empty() || ToInt(serverPort) <= 0) continue;
      // Zeroed, so a query that writes nothing yields an empty text, which is refused below.
      char answer[kDdnsAnswerSize] = {};
      sdk_.QueryDdnsAddress(server.c_str(), static_cast<uint16_t>(ToInt(serverPort)), name.c_str(),
                            static_cast<int32_t>(name.size()), 0, 0, answer);
      const std::string address = CheckedDdnsAnswer(answer);
      if (address.empty()) return -3;
      if (login(address)) break;
    }
  }
  SessionChanged();
  if (login_ > 0) {
    DownloadRuleFile(text.Get("IP"));
    return 0;
  }
  // A failure without an error code becomes 10, because 0 means success to the caller.
  return error == 0 ? 10 : error;
}

int32_t COptionHostCtrl::PlainLogin(const std::string& address, int32_t port, int32_t connectMode) {
  // An older login of this control's own goes first: the new one replaces it.
  if (login_ >= 1) LogoutDevice(0);
  const std::string oem = CExParamText(paramText_).Get("OemTag");
  // Only the name sent to the device is shifted; user_ keeps the original.
  const std::string name = oem == kOemShifted ? ShiftUserName(user_) : user_;
  NetSdkDeviceInfo info{};
  int32_t error = 0;
  const int32_t handle =
      sdk_.Login(address.c_str(), static_cast<uint16_t>(port), name.c_str(), password_.c_str(), &info, &error);
  sdk_.GetLastError();
  if (handle > 0) {
    login_ = handle;
    connectMode_ = connectMode;
    // Lets OnPreviewVideo and HdPreview play the channel on this login.
    ownPlainLogin_ = 1;
  }
  SessionChanged();
  if (handle <= 0) return error == 0 ? 10 : error;
  DownloadRuleFile(address);
  return 0;
}

int32_t COptionHostCtrl::LoginDeviceEx(const std::string& ip, int32_t port, const std::string& user,
                                       const std::string& password, int32_t connectMode,
                                       const std::string& parameters) {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_) return -1;
  // Set before PlainLogin, which takes the OEM tag from it.
  paramText_ = PlainLoginParams(parameters, ip);
  user_ = user;
  password_ = password;
  address_ = 0;
  port_ = static_cast<uint16_t>(port);
  return PlainLogin(ip, port, connectMode);
}

int32_t COptionHostCtrl::LoginDeviceExByDDNS(const std::string& ddnsIp, int32_t ddnsPort,
                                             const std::string& registeredName, int32_t devicePort,
                                             const std::string& user, const std::string& password,
                                             int32_t connectMode, const std::string& parameters) {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_) return -1;
  paramText_.clear();
  user_ = user;
  password_ = password;
  address_ = 0;
  port_ = static_cast<uint16_t>(devicePort);
  char answer[kDdnsAnswerSize] = {};
  sdk_.QueryDdnsAddress(ddnsIp.c_str(), static_cast<uint16_t>(ddnsPort), registeredName.c_str(),
                        static_cast<int32_t>(registeredName.size()), 0, 0, answer);
  const std::string address = CheckedDdnsAnswer(answer);
  if (address.empty()) return -3;
  paramText_ = PlainLoginParams(parameters, address);
  return PlainLogin(address, devicePort, connectMode);
}

// A handle taken over from the host is never logged out here, as sdkOwned_ is then unset.
void COptionHostCtrl::LogoutDevice(int32_t) {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_ || login_ < 1) return;
  // The preview runs on this login, so it stops while the handle is still valid.
  StopOwnPreview(false);
  sdk_.Logout(login_);
  login_ = 0;
  connectMode_ = 0;
  SessionChanged();
}

// Must follow each change of login_. A failed timeout query counts as short timeouts, and a login
// of 0 makes the table refuse reads and saves.
void COptionHostCtrl::SessionChanged() {
  longTimeouts_ = login_ > 0 && CHostConfigTable::QueryLongTimeouts(sdk_, login_) ? 1 : 0;
  table_->SetSession(login_ > 0 ? login_ : 0, longTimeouts_ != 0, CExParamText(paramText_).Get("OemTag"));
}

uint16_t COptionHostCtrl::GetHttpPort() {
  std::vector<uint8_t> record(kNetworkRecordSize, 0);
  // Reads the whole device's record, which the table accepts only at its exact size; a failed read
  // leaves the zeros.
  const int32_t ok = table_->Get(2, -1, record.data(), static_cast<int32_t>(record.size()), 0, 0);
  return HttpPortOf(record.data(), record.size(), ok == 1, static_cast<uint32_t>(record.size()));
}

void COptionHostCtrl::DownloadRuleFile(const std::string& address) {
  if (address.empty()) return;
  // The device's web server may be slow or silent: the UI thread goes on, and a build
  // asked for meanwhile waits for the end of the fetch.
  const uint16_t port = GetHttpPort();
  // The job holds its own reference, so the rule file outlives the control if the download is
  // still running.
  std::shared_ptr<CDeviceRuleFile> rules = ruleFile_;
  // Counted before posting, so a fetch that ends at once is already in the count; a refused post
  // takes it back.
  ++ruleFetches_;
  const bool posted = fetches_.Post([rules, address, port] { return rules->Download(address, port); }, this,
                                    [this](bool) { RuleFetchEnded(); });
  if (!posted) {
    --ruleFetches_;
    // Without a worker the download runs here, and the caller waits for it.
    rules->Download(address, port);
  }
}

}  // namespace tavix::optionhost
