/*
 * Lets tests drive the e-map page and its configuration dialog without the real map controls, and
 * check what the windows ask of their surroundings. The fixture registers factories under the
 * viewer's and editor's class ids; when a window is created, its factory makes a fake that writes
 * calls into a log owned by the fixture. Requests to the main window end in a recording host
 * instead. A test calls MakeCore first, then adds devices and makes the windows, fires events
 * through the viewer or editor pointer, and compares the logs. TearDown destroys the windows
 * before the core they refer to.
 */
#pragma once
// The e-map windows over a real core (the grid host's fixture: the generated skin, the
// modal double, devsim on loopback) with fake viewer and editor controls registered under
// their class ids. The fakes log every call as "Name(args)" into one list, answer 0, and
// fire events on demand.
#include <QLabel>
#include <QPainter>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CAtlaseditorctrl.h"
#include "View/liveview/CAtlasviewerctrl.h"
#include "View/liveview/CEmapDlg.h"
#include "View/liveview/CEmapManageDlg.h"
#include "View/liveview/CEmapVideoDlg.h"
#include "View/liveview/EmapHost.h"
#include "platform/ProcessSlots.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/support/Artefacts.h"
#include "ui/kit/ControlFactory.h"

namespace tavix::test {

// A control that logs its calls by name. SetNodeInfo's record is logged by its fields.
class FakeEmapControl : public ui::ControlHandle {
 public:
  // The label belongs to its Qt parent, which deletes it; widget_ is a plain pointer. The log is
  // kept by reference, so it has to outlive the control.
  FakeEmapControl(QWidget* parent, std::string caption, std::map<int, std::string> methods,
                  std::map<int, std::string> properties, std::vector<std::string>& log)
      : widget_(new QLabel(QString::fromStdString(caption), parent)),
        methods_(std::move(methods)),
        properties_(std::move(properties)),
        log_(log) {
    widget_->setAlignment(Qt::AlignCenter);
    widget_->setAutoFillBackground(true);
    widget_->setStyleSheet("QLabel { background: rgb(214,226,206); color: rgb(40,60,40); font-size: 18px; "
                           "border: 2px solid rgb(120,150,110); }");
  }
  QWidget* Widget() const override { return widget_; }
  // The table turns the numeric id into a name: id 4 with 1 and "10010002" logs
  // "FlashInMap(1,10010002)". An id outside the table returns false and logs nothing, so a missing
  // log line can mean a missing table entry. The result pointer is written without a null check,
  // so callers must pass one.
  bool Call(int id, const ui::ControlArgs& args, ui::ControlValue* result) override {
    auto it = methods_.find(id);
    if (it == methods_.end()) return false;
    std::string line = it->second + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) line += ",";
      line += Text(it->second, args[i]);
    }
    log_.push_back(line + ")");
    *result = int64_t{0};
    return true;
  }
  // Logged as name and value, such as "ImgPath=" and the folder, in the same list as the calls, so
  // tests can check the order between the two.
  bool SetProperty(int id, const ui::ControlValue& value) override {
    auto it = properties_.find(id);
    if (it == properties_.end()) return false;
    log_.push_back(it->second + "=" + ui::ControlText(value));
    return true;
  }
  bool GetProperty(int, ui::ControlValue*) override { return false; }

 private:
  // Strings go in unquoted, so a comma inside one looks like an argument separator. A node record
  // becomes name, reserved, state and second text, such as "{cam0,-1,1,}" with the last one empty.
  // A record of another type, or one passed to another method, becomes "?"; remaining kinds of
  // value give an empty text.
  static std::string Text(const std::string& method, const ui::ControlValue& value) {
    if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (std::holds_alternative<ui::ControlRecord>(value)) {
      const auto* info = ui::RecordAs<EmapNodeInfo>(value);
      if (method != "SetNodeInfo" || info == nullptr) return "?";
      return "{" + info->name + "," + std::to_string(info->reserved) + "," + std::to_string(info->state) + "," +
             info->second + "}";
    }
    return "";
  }

  QLabel* widget_;
  std::map<int, std::string> methods_;
  std::map<int, std::string> properties_;
  std::vector<std::string>& log_;
};

// The main dialog and bottom bar as the e-map windows see them.
class RecordingEmapHost : public IEmapHost {
 public:
  struct Open {
    int window, deviceId, channel, streamType;
    // Lets a test compare the whole list of requests with one expected vector, order included.
    bool operator==(const Open&) const = default;
  };
  int OpenChannelVideo(int window, int deviceId, int channel, int streamType) override {
    opens.push_back({window, deviceId, channel, streamType});
    return 0;
  }
  void PopupNotice(const std::string& title, const std::string& text, int kind) override {
    notices.push_back(title + "|" + text + "|" + std::to_string(kind));
  }
  void ShowChannelAttr(const std::string& deviceTitle, const std::string& name) override {
    attrs.push_back(deviceTitle + "|" + name);
  }
  void ShowEmapManageDlg() override { ++manageShown; }
  QWidget* MainWindow() override { return nullptr; }

  std::vector<Open> opens;
  std::vector<std::string> notices;
  std::vector<std::string> attrs;
  int manageShown = 0;
};

// The windows are declared after the logs and host they refer to, so even without TearDown they
// would be destroyed first.
class EmapFixture : public GridHostFixture {
 protected:
  void SetUp() override {
    GridHostFixture::SetUp();
    // Registering creates no control yet; the factory runs when a window asks for this class. It
    // captures the fixture, so TearDown has to take it out again.
    ui::RegisterControlClass(CAtlasviewerctrl::kClassId, [this](QWidget* parent) {
      auto control = std::make_unique<FakeEmapControl>(
          parent, "fake viewer: map of the operator",
          std::map<int, std::string>{{1, "LoadXMLFile"},
                                     {2, "HidePanel"},
                                     {4, "FlashInMap"},
                                     {7, "EnableCameraNode"},
                                     {9, "EnableAlarmDevNode"},
                                     {13, "ClearNodeRight"},
                                     {14, "SetNodeInfo"},
                                     {15, "RefreshCurrentMap"},
                                     {18, "EnableIconZoom"}},
          std::map<int, std::string>{{10, "ImgPath"}}, viewerLog);
      // Kept before ownership passes to the caller, so that tests can fire events. It points to
      // the newest viewer and dangles once that one is destroyed.
      viewer = control.get();
      return control;
    });
    ui::RegisterControlClass(CAtlaseditorctrl::kClassId, [this](QWidget* parent) {
      auto control = std::make_unique<FakeEmapControl>(
          parent, "fake editor",
          std::map<int, std::string>{{7, "SetLoginFileName"}, {14, "LoadMapXML"}, {16, "LoadDeviceXML"},
                                     {19, "SetFileRootPath"}},
          std::map<int, std::string>{}, editorLog);
      editor = control.get();
      return control;
    });
  }
  void TearDown() override {
    // The dialog goes first because it was given a pointer to the page.
    manage_.reset();
    page_.reset();
    // config_ is null when a test never called MakeCore, and the slot is cleared only if it still
    // holds this fixture's object.
    if (config_ && platform::GetProcessSlot(platform::ProcessSlot::ClientConfig) == config_.get()) {
      platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    }
    // Some tests unregister a class themselves to show the window without its control, so this may
    // be the second time for the same id.
    ui::UnregisterControlClass(CAtlasviewerctrl::kClassId);
    ui::UnregisterControlClass(CAtlaseditorctrl::kClassId);
    GridHostFixture::TearDown();
  }

  // The core (4 main windows) and the operator's e-map paths in the program folder.
  void MakeCore() {
    MakeGrid(4);
    // The bitmap sets read the process's configuration object: this one.
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    config_->EMapFile = program_ + "op/EMap.XML";
    config_->EMapImageDir = program_ + "op/EMapImages";
    config_->DeviceFile = program_ + "op/device.xml";
    config_->CurLanguageFilePath = program_ + "English.lng";
    // Creates "op" along with the image folder. The map and device files are only named, not
    // written; a test that needs one writes it.
    fs::create_directories(program_ + "op/EMapImages");
  }
  CEmapDlg& MakePage() {
    page_ = std::make_unique<CEmapDlg>(*core_, *config_, emapHost_);
    EXPECT_TRUE(page_->Create());
    // Drops the calls made during creation, so a test's first look at the log shows just what it
    // caused itself.
    viewerLog.clear();
    return *page_;
  }
  CEmapManageDlg& MakeManage() {
    // Without an earlier MakePage the dialog gets a null page. Making a new page afterwards would
    // leave the dialog with a pointer to the old one, so the page comes first.
    manage_ = std::make_unique<CEmapManageDlg>(*core_, *config_, emapHost_, page_.get());
    EXPECT_TRUE(manage_->Create());
    return *manage_;
  }

  // A device in the table (not connected): channels keyed by the device, alarm inputs
  // keyed with kind 1.
  void AddTableDevice(int id, const std::string& type, int channels, int alarmInputs, bool loggedIn) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, "dev" + std::to_string(id));
    SetText(d.type, type);
    d.loggedIn = loggedIn ? 1 : 0;
    d.channelCount = channels;
    for (int c = 0; c < channels; ++c) {
      // For device 1001 and channel 1 the tests expect the key 10010001. The counts passed in must
      // fit the record's fixed arrays, as these loops do not check.
      d.channels[c].key = MakeChannelKey(id, kChannelVideo, c);
      SetText(d.channels[c].name, "cam" + std::to_string(c));
    }
    d.alarmInCount = alarmInputs;
    for (int a = 0; a < alarmInputs; ++a) {
      // The kind keeps inputs apart from cameras with the same index: input 2 of device 1001 has
      // the key 10011002, its camera 2 has 10010002.
      d.alarmIns[a].key = MakeChannelKey(id, kChannelAlarmIn, a);
      SetText(d.alarmIns[a].name, "in" + std::to_string(a));
    }
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  }

  // Empties the log as it reads it, so each check covers the calls since the previous one.
  std::vector<std::string> TakeViewerLog() { return std::exchange(viewerLog, {}); }

  // build/tests/artefacts/liveview/, or $TAVIX_LIVEVIEW_ARTEFACTS (runs under a real X server).
  static std::string ArtefactDir() { return ArtefactFolder("liveview", "TAVIX_LIVEVIEW_ARTEFACTS").string(); }
  static void SavePng(QWidget& window, const std::string& name) {
    window.show();
    // Lets the pending show, layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QString::fromStdString(ArtefactDir() + "/" + name))) << name;
  }

  std::vector<std::string> viewerLog;
  std::vector<std::string> editorLog;
  FakeEmapControl* viewer = nullptr;
  FakeEmapControl* editor = nullptr;
  RecordingEmapHost emapHost_;
  std::unique_ptr<CEmapDlg> page_;
  std::unique_ptr<CEmapManageDlg> manage_;
};

}  // namespace tavix::test
