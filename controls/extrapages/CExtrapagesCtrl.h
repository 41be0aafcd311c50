#pragma once
// The extended pages control: builds extra configuration pages by type number and hands
// their windows to its host, which puts them in the configuration control's tree. It shows
// nothing itself and fires no events. Every device record goes through the host's get and
// save callbacks, called on the control's one device-call queue while the asking page
// waits with the operator's input held (configkit/DeviceCallWait.h). Made by class id through the component layer (ids in
// platform/com/ExtrapagesContract.h). UI thread only.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/configkit/DeviceCallWait.h"
#include "controls/configkit/HostCallbacks.h"
#include "controls/extrapages/model/CInterCfgStore.h"
#include "controls/extrapages/model/CPageLang.h"
#include "controls/extrapages/model/IExtraHost.h"
#include "controls/extrapages/model/PageTypes.h"
#include "platform/com/ExtrapagesContract.h"
#include "ui/DeviceCallQueue.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix::extrapages {

class CInterPageDlg;

class CExtrapagesCtrl : public QWidget, public IExtraHost {
 public:
  explicit CExtrapagesCtrl(QWidget* parent);
  ~CExtrapagesCtrl() override;
  static int LiveInstances();

  ui::ControlEvents events;
  static const ui::DispatchTable<CExtrapagesCtrl>& Dispatch();

  // ---- dispatch members ----
  void RegisterGetParmBackCall(const ParmCallbackRecord& record);
  void RegisterSaveParmBackcall(const ParmCallbackRecord& record);
  // Keeps the language file and translates every live page again.
  void SetLanguageIniFilePath(const std::string& path);
  // Makes sure the system record is read.
  void RefreshParm();
  void SetExParam(int32_t value);
  // The page window's object handle, the page made on first use; 0 for a type without a
  // page. The parent is not used: pages are children of the control until the host
  // moves them.
  int32_t GetWndInterDlg(int32_t type, int32_t parentWindow);
  // Drops every cached record (the store's and the system record); pages stay.
  void DeleteDvrData();
  void RegisterGetConfigValue(const ConfigValueRecord& record);

  // ---- what the pages use ----
  int32_t GetParm(int32_t command, int32_t channel, void* buffer, int32_t size) override;
  // The host's get callback called at once on this thread, not on the queue: for a call
  // that must reach the host while the control goes (a page taking back its report
  // callback). 0 without a callback.
  int32_t GetParmNow(int32_t command, int32_t channel, void* buffer, int32_t size);
  // A refused save shows "Operation failed!" captioned "Error!" (translated) once.
  int32_t SaveParm(int32_t command, int32_t channel, void* buffer, int32_t size) override;
  // The 212-byte record of command 1 (read on first use); null when it cannot be read.
  const uint8_t* GetSystemRecord();
  std::string GetConfigValue(const std::string& section, const std::string& key);
  bool GetSwitch(const std::string& section, const std::string& key);
  CInterCfgStore& Store() { return store_; }
  const CPageLang& Lang() const { return lang_; }
  std::string Translate(const std::string& text) const { return lang_.GetPageLangText(text); }

  // The page of the type if it was made.
  CInterPageDlg* Page(int type) const;
  int32_t ExParam() const { return exParam_; }
  DeviceCallQueue& Calls() { return calls_; }
  // Device calls waited for right now.
  int WaitingCalls() const { return waits_.Depth(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A deferred delete waits for the device call a page waits for.
  bool event(QEvent* event) override;

 private:
  // Runs the call on the device-call queue and waits for it with the operator's input
  // held (the windows keep painting); 0 when the queue refuses it.
  int32_t RunDeviceCall(std::function<int32_t()> call);

  configkit::HostCallbacks host_;
  int32_t exParam_ = 0;
  CPageLang lang_;
  CInterCfgStore store_{this};
  std::unique_ptr<std::vector<uint8_t>> systemRecord_;
  std::array<QPointer<CInterPageDlg>, kPageSlots> pages_{};
  configkit::CDeviceCallWaits waits_{*this};
  // Last: closed first, before what its calls use goes.
  DeviceCallQueue calls_{"extended pages calls"};
};

}  // namespace tavix::extrapages
