#pragma once
// The configuration host control: gives a host the whole configuration of one device in
// one window. It logs in by itself or takes over the host's login, makes the pair of page
// controls (the standard pair or the HD pair) as its children, in place or in its
// "Configuration" pop-up, serves their get, save and configuration-value callbacks through
// one command table per control, inserts the extended pages the device supports into the
// page tree and shows a channel's live picture when a page asks (or hands the request to
// its host). Made by class id; its dispatch members are the contract's
// (platform/com/OptionHostContract.h). UI thread only, except the callbacks, which may
// come from a page control's worker and touch no widget. The device's web server is asked
// beside the UI thread (the rule file after a login, "olp.js" for the variant): a build
// asked for meanwhile waits for those answers, the control showing without its pages.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "controls/optionhost/CConfigPopupDlg.h"
#include "controls/optionhost/CHostedControlFactory.h"
#include "controls/optionhost/model/CHostConfigTable.h"
#include "controls/optionhost/model/HostSdkApi.h"
#include "controls/optionhost/model/HostTexts.h"
#include "controls/optionhost/model/RuleFile.h"
#include "controls/optionhost/model/VariantLists.h"
#include "platform/com/OptionHostContract.h"
#include "ui/DeviceCallQueue.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix::optionhost {


class COptionHostCtrl : public QWidget {
 public:
  // The account record of the page tree's rights.
  static constexpr size_t kAccountRecordSize = 118592;
  // Show code of the configuration window, and the pop-up's build delay.
  static constexpr int kShowNormal = 5;
  static constexpr int kPopupBuildDelayMs = 100;
  // The play port of the control's own preview and its stream buffer.
  static constexpr int32_t kPreviewPort = 0;
  static constexpr uint32_t kPreviewBuffer = 921600;
  static constexpr uint32_t kOverlayColour = 0xFF6464;

  explicit COptionHostCtrl(QWidget* parent);
  ~COptionHostCtrl() override;
  static int LiveInstances();

  // The entry points new controls call (the real libraries unless a test set its own;
  // the table must outlive them). Null restores the real ones.
  static void SetSdkApi(const HostSdkApi* api);
  // The folder of the rule files of new controls (the program folder unless set).
  static void SetRuleFolder(const std::string& folder);

  ui::ControlEvents events;
  static const ui::DispatchTable<COptionHostCtrl>& Dispatch();

  // ---- dispatch members ----
  void SetParamNeed(int32_t ip, int16_t port, const std::string& user, const std::string& password,
                    const std::string& languageFile);
  int32_t LoginDevice(int32_t connectMode, int32_t param, int32_t errorOut);
  void LogoutDevice(int32_t param);
  int32_t ShowCfgUI(int32_t show, int32_t mode);
  int32_t CleanupSDK();
  int32_t InitSDK(int32_t disconnectCallback, int32_t user);
  int32_t SetLoginHandle(int32_t login, const std::string& user, const std::string& languageFile);
  int32_t SetLoginHandleIni(int32_t login, const std::string& user, const std::string& languageFile,
                            const std::string& parameters);
  void SetParamNeedIni(int32_t ip, int16_t port, const std::string& user, const std::string& password,
                       const std::string& languageFile, const std::string& parameters);
  void SetFileNeed(const std::string& languageFile, const std::string& ruleFile);
  int32_t SetLoginHandleIniNew(int32_t login, const std::string& user, const std::string& parameters);
  int32_t LoginDeviceEx(const std::string& ip, int32_t port, const std::string& user, const std::string& password,
                        int32_t connectMode, const std::string& parameters);
  int32_t LoginDeviceExByDDNS(const std::string& ddnsIp, int32_t ddnsPort, const std::string& registeredName,
                              int32_t devicePort, const std::string& user, const std::string& password,
                              int32_t connectMode, const std::string& parameters);
  void SetNetworkParam(int32_t networkType, int32_t param);
  void AboutBox();

  // ---- the pieces the dispatch members run ----
  // A page's preview request from a configuration control.
  void OnPreviewVideo(int32_t window, int32_t deviceInfo, int16_t channel, int32_t start);
  // The HD extended-pages control's preview request: 0, or -1 when the play port failed.
  int32_t HdPreview(const lenspanel::PreviewRequest& request);
  // Builds the pair over parent (the control, or the pop-up) and fills it: at once, or
  // when the web fetches it waits for have ended or given up (over parent's area then).
  void BuildInto(const QRect& area, QWidget* parent);
  // Web fetches running or queued, and whether a build waits for them.
  int FetchesPending() const { return ruleFetches_ + webFetches_; }
  bool BuildWaiting() const { return pendingBuild_.wanted; }
  // Destroys the hosted pair (and stops the own preview); the login stays.
  void ReleaseControls();
  void BuildConfigUI();

  // ---- what tests and the pop-up read ----
  int32_t LoginHandle() const { return login_; }
  bool OwnPlainLogin() const { return ownPlainLogin_ != 0; }
  bool LongTimeouts() const { return longTimeouts_ != 0; }
  int32_t UiMode() const { return uiMode_; }
  int32_t PendingShow() const { return pendingShow_; }
  bool WindowExists() const { return windowExists_; }
  bool PreviewRunning() const { return realPlay_ != 0; }
  const std::string& ParamText() const { return paramText_; }
  const std::string& LanguageFile() const { return texts_.Path(); }
  const std::string& RuleIniPath() const { return ruleIni_; }
  IHostedControls* Hosted() const { return factory_.Current(); }
  const std::string& Variant() const { return factory_.Variant(); }
  CConfigPopupDlg* Popup() const { return popup_.data(); }
  CHostConfigTable& Table() { return *table_; }
  CDeviceRuleFile& RuleFile() { return *ruleFile_; }
  std::string Text(const std::string& key) const { return texts_.Text(key); }
  // Workers waiting for an account message now.
  int NoticesWaiting();

  // The callbacks registered with the page controls (user = the control).
  static int32_t GetParmThunk(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                              intptr_t extra1, intptr_t extra2);
  static int32_t SaveParmThunk(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                               intptr_t extra1, intptr_t extra2);
  static int32_t SaveParmAdapter(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                 intptr_t extra1, intptr_t extra2);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The account message of a save: on the UI thread directly, from another thread through
  // the UI thread while the caller waits (given up when the pair is being released).
  void ShowNotice(const std::string& caption, const std::string& text);
  void CancelNotices();
  // The host's login becomes the control's (no password, no address of its own).
  void TakeOver(int32_t login, const std::string& user);
  // After every login or take-over: the table's session, the long waits.
  void SessionChanged();
  uint16_t GetHttpPort();
  void DownloadRuleFile(const std::string& address);
  // A rule-file fetch ended: a build that waited for it goes on.
  void RuleFetchEnded();
  // The build asked for last: the variant's device reads, then (perhaps after "olp.js")
  // FinishBuild.
  void StartBuild();
  void FinishBuild(const std::string& variant);
  void CancelBuild();
  // The plain login both plain methods end in: 0, or the error value.
  int32_t PlainLogin(const std::string& address, int32_t port, int32_t connectMode);
  // Stops the own preview and closes its port: always, or only when one runs.
  void StopOwnPreview(bool always);
  std::string ResolvePath(const std::string& path) const;
  // The configuration-value callback of this control (a slot of a fixed thunk table).
  ConfigValueBackcall ConfigValueCallback() const;

  const HostSdkApi& sdk_;
  std::unique_ptr<CHostConfigTable> table_;
  std::shared_ptr<CDeviceRuleFile> ruleFile_;  // shared with the fetches
  CHostTexts texts_;

  std::string user_;
  std::string password_;
  uint32_t address_ = 0;
  uint16_t port_ = 0;
  int32_t connectMode_ = 0;
  std::string paramText_;
  std::string ruleIni_;
  int32_t sdkOwned_ = 0;
  int32_t login_ = 0;
  CHostedControlFactory factory_;
  CSpecialSettingLists specialLists_;
  QPointer<CConfigPopupDlg> popup_;
  std::vector<uint8_t> accounts_;
  // Pages the configuration control refused to insert, logged once each.
  std::set<std::string> refusedPages_;
  int32_t pendingShow_ = -1;
  int32_t uiMode_ = 0;
  int32_t ownPlainLogin_ = 0;
  int32_t realPlay_ = 0;
  int32_t longTimeouts_ = 0;
  bool windowExists_ = false;
  int configValueSlot_ = -1;
  // The build that waits for the web fetches (UI thread).
  struct PendingBuild {
    bool wanted = false;
    QRect area;
    QPointer<QWidget> parent;
  };
  PendingBuild pendingBuild_;
  uint64_t buildGeneration_ = 0;  // raised by every build asked for and every cancel
  int ruleFetches_ = 0;
  int webFetches_ = 0;

  // Account messages waiting for the UI thread: guarded by noticeLock_.
  std::mutex noticeLock_;
  std::condition_variable noticeDone_;
  uint64_t noticeGeneration_ = 0;  // raised by CancelNotices
  int noticesWaiting_ = 0;
  // The web fetches, one after the other; last, so closed first. A close does not wait for
  // a silent server: the fetch captures only the rule file and ends on its own.
  DeviceCallQueue fetches_{"configuration host web fetches", DeviceCallQueue::kDefaultCapacity, 0};
};

}  // namespace tavix::optionhost
