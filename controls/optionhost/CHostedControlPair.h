#pragma once
// What the two pairs of hosted controls share: a configuration control C and an
// extended-pages control E, made and called through their wrappers. Window operations
// check that the window exists first; the others go to the control as they are. The
// destructor of each pair unregisters its callbacks (Unregister) before both windows go.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "controls/optionhost/IHostedControls.h"
#include "platform/ObjectHandles.h"

namespace tavix::optionhost {

template <class C, class E>
class CHostedControlPair : public IHostedControls {
 public:
  ~CHostedControlPair() override = default;

  bool IsCreated() const override { return config_ && config_->Widget(); }
  QWidget* ConfigurationWindow() const override { return config_ ? config_->Widget() : nullptr; }
  QWidget* ParentWindow() const override {
    QWidget* window = ConfigurationWindow();
    return window ? window->parentWidget() : nullptr;
  }
  void Show(int code) override {
    if (QWidget* window = ConfigurationWindow()) window->setVisible(code != 0);
  }
  void Move(const QRect& area, bool repaint) override {
    QWidget* window = ConfigurationWindow();
    if (!window) return;
    window->setGeometry(area);
    if (repaint) window->update();
  }
  bool Repaint() override {
    QWidget* window = ConfigurationWindow();
    if (!window) return false;
    window->update();
    return true;
  }
  bool CreateConfiguration(const QRect& area, QWidget* parent, bool visible) override {
    config_ = std::make_unique<C>();
    config_->SetPreviewSink([this](int32_t w, int32_t d, int16_t c, int32_t s) {
      if (preview_) preview_(w, d, c, s);
    });
    config_->SetNoticeSink([this](int32_t kind, const std::string& address) {
      if (notice_) notice_(kind, address);
    });
    return config_->Create(area, parent, C::kControlId, visible);
  }
  void SetFunctionEnable(int32_t type, int32_t on) override {
    if (config_) config_->SetFunctionEnable(type, on);
  }
  void SetDeviceInfo(int32_t value) override {
    if (config_) config_->SetDeviceInfo(value);
  }
  void RefreshConfiguration() override {
    if (IsCreated()) config_->RefreshParm();
  }
  void SetDefaultPage(int32_t type) override {
    if (config_) config_->SetDefaultShowPage(type);
  }
  void SetLanguage(const std::string& path) override {
    if (config_) config_->SetLanguageIniFilePath(path);
    if (extra_) extra_->SetLanguageIniFilePath(path);
  }
  void RegisterGet(ParmBackcall callback, intptr_t user) override {
    if (config_) config_->RegisterGetParmBackcall(callback, user);
    if (extra_) extra_->RegisterGetParmBackCall(callback, user);
  }
  void RegisterSave(ParmBackcall callback, intptr_t user) override {
    const ParmBackcall sent = SaveCallback(callback);
    if (config_) config_->RegisterSaveParmBackcall(sent, user);
    if (extra_) extra_->RegisterSaveParmBackcall(sent, user);
  }
  int32_t SetUser(const std::string& name) override { return config_ ? config_->SetConfigControlLimit(name) : 0; }
  int32_t InsertPage(int32_t index, int32_t window, const std::string& name) override {
    return config_ ? config_->InsertOtherCWnd(index, window, name) : -1;
  }
  int32_t DeletePage(int32_t index) override { return config_ ? config_->DeleteOtherCWnd(index) : -1; }
  int32_t GetInsertedPage(int32_t index) override { return config_ ? config_->GetOtherCWnd(index) : 0; }
  int32_t UpdateTree(int32_t wParam, int32_t lParam) override {
    return config_ ? config_->UpdateTreeview(wParam, lParam) : 0;
  }
  void RegisterConfigValue(ConfigValueBackcall callback) override {
    if (config_) config_->RegisterGetConfigValue(callback);
    if (extra_) extra_->RegisterGetConfigValue(callback);
  }
  bool CreateExtra(const QRect& area, QWidget* parent, bool visible) override {
    extra_ = std::make_unique<E>();
    return extra_->Create(area, parent, E::kControlId, visible);
  }
  int32_t GetPageWindow(int32_t type) override {
    if (!extra_) return 0;
    return extra_->GetWndInterDlg(type, platform::ObjectHandle(ConfigurationWindow()));
  }
  void RefreshExtra() override {
    if (extra_ && extra_->Widget()) extra_->RefreshParm();
  }
  void SetExParam(int32_t value) override {
    if (extra_) extra_->SetExParam(value);
  }
  void SetPreviewSink(PreviewSink sink) override { preview_ = std::move(sink); }
  void SetNoticeSink(NoticeSink sink) override { notice_ = std::move(sink); }

 protected:
  // The save callback as the pair's controls take it.
  virtual ParmBackcall SaveCallback(ParmBackcall callback) const { return callback; }
  // The common part of the teardown: inserted pages given back, get, save and
  // configuration-value callbacks nulled on both controls.
  void UnregisterCommon() {
    preview_ = nullptr;
    notice_ = nullptr;
    DeletePage(-1);
    RegisterGet(nullptr, 0);
    RegisterSave(nullptr, 0);
    RegisterConfigValue(nullptr);
  }
  // Both windows go (the configuration window hidden first, so nothing shows it again).
  void DestroyWindows() {
    if (QWidget* window = ConfigurationWindow()) window->hide();
    config_.reset();
    extra_.reset();
  }

  std::unique_ptr<C> config_;
  std::unique_ptr<E> extra_;
  PreviewSink preview_;
  NoticeSink notice_;
};

}  // namespace tavix::optionhost
