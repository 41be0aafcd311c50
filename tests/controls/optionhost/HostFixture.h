#pragma once
// The configuration host control in tests: fakes under the page controls' class ids that
// record every call (dispatch id and arguments) and can drive the host's callbacks and
// fire PreviewVideo, a host window, and a devsim device on 127.0.0.1 (port 0).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/optionhost/COptionHostCtrl.h"
#include "platform/ObjectHandles.h"
#include "platform/com/ExtrapagesContract.h"
#include "platform/com/ParamdeskContract.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/support/Await.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix::optionhost::test {

// Every call the fakes took, in order: "<control> <dispid> <args>", and "<control> made" /
// "<control> gone".
inline std::vector<std::string>& CallLog() {
  static std::vector<std::string> log;
  return log;
}

// A page control standing in for paramdesk or extrapages: takes every member, answers 0
// (SetConfigControlLimit and ShowProgress 1, SetProgressPos 1 up to 100), keeps the registered callbacks, makes a page window for
// GetWndInterDlg and takes it in InsertOtherCWnd.
class FakePageControl final : public ui::ControlHandle {
 public:
  FakePageControl(std::string name, QWidget* parent) : name_(std::move(name)) {
    auto* label = new QLabel(QString::fromStdString("fake " + name_), parent);
    label->setAlignment(Qt::AlignCenter);
    widget_ = label;
    widget_->setObjectName(QString::fromStdString("fake_" + name_));
    widget_->setAutoFillBackground(true);
    widget_->setStyleSheet(name_ == "paramdesk" ? "QLabel { background: rgb(40,70,110); color: white; }"
                                                : "QLabel { background: rgb(90,60,40); color: white; }");
    Current()[name_] = this;
    CallLog().push_back(name_ + " made");
  }
  ~FakePageControl() override {
    CallLog().push_back(name_ + " gone");
    if (Current()[name_] == this) Current().erase(name_);
    if (widget_) widget_->deleteLater();
  }
  static std::map<std::string, FakePageControl*>& Current() {
    static std::map<std::string, FakePageControl*> current;
    return current;
  }
  static FakePageControl* Of(const std::string& name) {
    auto it = Current().find(name);
    return it == Current().end() ? nullptr : it->second;
  }

  QWidget* Widget() const override { return widget_; }
  bool SetProperty(int, const ui::ControlValue&) override { return false; }
  bool GetProperty(int, ui::ControlValue*) override { return false; }

  bool Call(int id, const ui::ControlArgs& args, ui::ControlValue* result) override {
    const bool paramdesk = name_ == "paramdesk";
    // Window handles differ per run: "wnd".
    const bool windowArg = paramdesk ? id == paramdesk::kInsertOtherCWnd : id == extrapages::kGetWndInterDlg;
    std::string line = name_ + " " + std::to_string(id);
    for (size_t i = 0; i < args.size(); ++i) line += " " + (windowArg && i == 1 ? std::string("wnd") : Describe(args[i]));
    CallLog().push_back(line);
    if (const auto* record = ui::RecordAs<ParmCallbackRecord>(args.empty() ? ui::ControlValue{} : args[0])) {
      (id == (paramdesk ? 6 : 1) ? get : save) = *record;
    }
    if (const auto* record = ui::RecordAs<ConfigValueRecord>(args.empty() ? ui::ControlValue{} : args[0])) {
      configValue = *record;
    }
    int64_t answer = 0;
    if (paramdesk && id == paramdesk::kSetConfigControlLimit) answer = 1;
    if (paramdesk && id == paramdesk::kShowProgress) answer = 1;
    if (paramdesk && id == paramdesk::kSetProgressPos) answer = ui::ControlInt(args[0]) <= 100 ? 1 : 0;
    if (paramdesk && id == paramdesk::kInsertOtherCWnd && ui::ControlInt(args[0]) >= insertLimit) {
      answer = -1;  // no slot for that index
    } else if (paramdesk && id == paramdesk::kInsertOtherCWnd) {
      if (auto* page = qobject_cast<QWidget*>(platform::ObjectFromHandle(static_cast<int32_t>(ui::ControlInt(args[1]))))) {
        page->setParent(widget_);
        pages.push_back(page);
        answer = static_cast<int64_t>(pages.size()) - 1;
      } else {
        answer = -1;
      }
    }
    if (!paramdesk && id == extrapages::kGetWndInterDlg && makePages) {
      auto* parent = qobject_cast<QWidget*>(platform::ObjectFromHandle(static_cast<int32_t>(ui::ControlInt(args[1]))));
      auto* page = new QLabel(QString("page %1").arg(ui::ControlInt(args[0])), parent);
      page->hide();
      answer = platform::ObjectHandle(page);
    }
    if (result) *result = answer;
    return true;
  }

  // Drives the host's callbacks as a page would.
  int32_t Get(int32_t command, int32_t channel, std::vector<uint8_t>& buffer) const {
    if (!get.callback) return 0;
    return get.callback(command, channel, buffer.data(), static_cast<int32_t>(buffer.size()), get.user, 0, 0);
  }
  int32_t Save(int32_t command, int32_t channel, std::vector<uint8_t>& buffer) const {
    if (!save.callback) return 0;
    return save.callback(command, channel, buffer.data(), static_cast<int32_t>(buffer.size()), save.user, 0, 0);
  }
  void FirePreview(int32_t window, int32_t device, int16_t channel, int32_t start) {
    FireEvent(paramdesk::kPreviewVideo, {int64_t{window}, int64_t{device}, int64_t{channel}, int64_t{start}});
  }

  ParmCallbackRecord get;
  ParmCallbackRecord save;
  ConfigValueRecord configValue;
  std::vector<QWidget*> pages;
  static inline bool makePages = true;
  static inline int64_t insertLimit = 1000;  // InsertOtherCWnd refuses this index and above

 private:
  // Records as "set" or "null", window handles as "wnd", texts quoted.
  static std::string Describe(const ui::ControlValue& value) {
    if (const auto* record = ui::RecordAs<ParmCallbackRecord>(value)) return record->callback ? "set" : "null";
    if (const auto* record = ui::RecordAs<ConfigValueRecord>(value)) return record->callback ? "set" : "null";
    if (const auto* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
    return std::to_string(ui::ControlInt(value));
  }

  std::string name_;
  QWidget* widget_ = nullptr;
};

// Registers both fakes for the life of the object.
class FakePair {
 public:
  FakePair() {
    ui::RegisterControlClass(paramdesk::kClassId, [](QWidget* parent) {
      return std::unique_ptr<ui::ControlHandle>(new FakePageControl("paramdesk", parent));
    });
    ui::RegisterControlClass(extrapages::kClassId, [](QWidget* parent) {
      return std::unique_ptr<ui::ControlHandle>(new FakePageControl("extrapages", parent));
    });
  }
  ~FakePair() {
    ui::UnregisterControlClass(paramdesk::kClassId);
    ui::UnregisterControlClass(extrapages::kClassId);
  }
};

// The host window and the control in it (made through its class object, as the program's
// factory makes it), with its events recorded.
class HostWindow {
 public:
  explicit HostWindow(bool show = true) {
    window.resize(800, 560);
    handle.reset(ui::DispatchControlClass<COptionHostCtrl>::Instance()->CreateControl(&window));
    handle->Widget()->setGeometry(10, 10, 780, 540);
    handle->Widget()->show();
    handle->SetEventSink([this](int id, const ui::ControlArgs& args) {
      std::string line = std::to_string(id);
      for (const auto& arg : args) line += " " + std::to_string(ui::ControlInt(arg));
      events.push_back(line);
    });
    if (show) Show();
  }
  ~HostWindow() {
    handle.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void Show() {
    window.show();
    tavix::test::Await([&] { return Control().WindowExists(); }, 5000);
  }
  COptionHostCtrl& Control() { return *static_cast<COptionHostCtrl*>(handle->Widget()); }
  // The member's result once the web fetches it started (and a build waiting for them)
  // have ended.
  int64_t Call(int id, const ui::ControlArgs& args) {
    ui::ControlValue result;
    EXPECT_TRUE(handle->Call(id, args, &result)) << "dispid " << id;
    EXPECT_TRUE(tavix::test::Await([&] { return Control().FetchesPending() == 0; }, 15000)) << "dispid " << id;
    return ui::ControlInt(result, -99);
  }

  QWidget window;
  std::unique_ptr<ui::ControlHandle> handle;
  std::vector<std::string> events;
};

// A devsim device on loopback logged in through the network SDK.
class Device {
 public:
  Device() {
    devsim::DeviceProfile profile;
    profile.serial = "TVX0056";
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    devsim::DeviceServer::Settings settings;  // 127.0.0.1, port 0
    server = std::make_unique<devsim::DeviceServer>(settings, profile);
    EXPECT_TRUE(server->Start());
  }
  int32_t Login() {
    int32_t error = 0;
    const int32_t login = NetSdk_LoginEx("127.0.0.1", server->port(), "admin", "12345", 0, nullptr, nullptr, &error);
    EXPECT_GT(login, 0) << "error " << error;
    return login;
  }
  ~Device() { server->Stop(); }
  std::unique_ptr<devsim::DeviceServer> server;
};

// The parameter text the device configuration window hands over.
inline std::string WindowParams(const std::string& iniFile) {
  return "Exparam[]=IP[:]127.0.0.1\r\nIniFile[:]" + iniFile + "\r\n";
}

}  // namespace tavix::optionhost::test
