#pragma once
// The pair of configuration controls the host control hosts, behind one interface: a
// configuration control with the page tree and an extended-pages control that makes extra
// pages by type. The standard pair and the HD pair implement it; the host never knows which
// one it drives. Destroying an implementation unregisters every callback before either
// window goes. UI thread only.
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/HdPairContract.h"
#include "platform/com/ParamdeskContract.h"

class QWidget;

namespace tavix::optionhost {

// A page's preview request as the configuration control fires it: window handle, device
// value, channel, start flag.
using PreviewSink = std::function<void(int32_t window, int32_t deviceInfo, int16_t channel, int32_t start)>;
// A page's notice that its save cut the link to the device: kind and new address.
using NoticeSink = std::function<void(int32_t kind, const std::string& address)>;

class IHostedControls {
 public:
  virtual ~IHostedControls() = default;

  // The configuration window exists.
  virtual bool IsCreated() const = 0;
  // The configuration window (the control, or the "not installed" area), null when none.
  virtual QWidget* ConfigurationWindow() const = 0;
  virtual QWidget* ParentWindow() const = 0;
  // Shows (code non-zero) or hides the configuration window when it exists.
  virtual void Show(int code) = 0;
  virtual void Move(const QRect& area, bool repaint) = 0;
  // Asks the configuration window to repaint; false when it does not exist.
  virtual bool Repaint() = 0;
  virtual bool CreateConfiguration(const QRect& area, QWidget* parent, bool visible) = 0;
  virtual void SetFunctionEnable(int32_t type, int32_t on) = 0;
  virtual void SetDeviceInfo(int32_t value) = 0;
  virtual void RefreshConfiguration() = 0;
  virtual void SetDefaultPage(int32_t type) = 0;
  virtual void SetLanguage(const std::string& path) = 0;
  virtual void RegisterGet(ParmBackcall callback, intptr_t user) = 0;
  virtual void RegisterSave(ParmBackcall callback, intptr_t user) = 0;
  virtual int32_t SetUser(const std::string& name) = 0;
  virtual int32_t InsertPage(int32_t index, int32_t window, const std::string& name) = 0;
  virtual int32_t DeletePage(int32_t index) = 0;
  virtual int32_t GetInsertedPage(int32_t index) = 0;
  virtual int32_t UpdateTree(int32_t wParam, int32_t lParam) = 0;
  virtual void RegisterConfigValue(ConfigValueBackcall callback) = 0;
  virtual void RegisterPreview(lenspanel::PreviewBackcall callback, intptr_t user) = 0;
  virtual void RegisterJsonGet(lenspanel::JsonGetBackcall callback, intptr_t user) = 0;
  virtual void RegisterJsonSet(lenspanel::JsonSetBackcall callback, intptr_t user) = 0;
  virtual void SetHdValue(int32_t value) = 0;
  virtual bool CreateExtra(const QRect& area, QWidget* parent, bool visible) = 0;
  // The extended-pages control's page of a type as a window handle (0: none), made with
  // the configuration window as its parent.
  virtual int32_t GetPageWindow(int32_t type) = 0;
  virtual void RefreshExtra() = 0;
  virtual void SetExParam(int32_t value) = 0;
  // Where the configuration control's preview requests go.
  virtual void SetPreviewSink(PreviewSink sink) = 0;
  // Where the configuration control's notices go.
  virtual void SetNoticeSink(NoticeSink sink) = 0;
};

}  // namespace tavix::optionhost
