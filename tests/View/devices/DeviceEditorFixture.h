#pragma once
// The device list editor over the device tree's fixture: a real core with the devsim
// demonstration devices logged in, the tree panel, a recording host, a fake search dialog
// and the scripted modal seam.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/devices/CDevManageDlg.h"
#include "config/LogQuery.h"
#include "core/CDeviceManager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/View/devices/DeviceTreeFixture.h"
#include "tests/support/Await.h"
#include "ui/base/FileUtils.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {

// The windows that follow a save, as the main window would reach them.
class RecordingEditorHost : public IDevManageHost {
 public:
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + " " + text); }
  void RebuildDeviceTree() override {
    calls.push_back("tree");
    if (panel != nullptr) panel->RebuildTree();
    if (editor != nullptr) editor->Refresh();  // the tree asks the visible editor to refresh
  }
  void ResetPlayback() override { calls.push_back("playback"); }
  void RefreshDecoderOperation() override { calls.push_back("decoder"); }
  void RefreshHealthReport() override { calls.push_back("health"); }
  void ReloadAlarmPlanDevices() override { calls.push_back("alarm plan"); }
  void ReloadEmap() override { calls.push_back("emap"); }
  void ReloadEmapManageControl() override { calls.push_back("emap manage"); }
  void ReloadSchemePages() override { calls.push_back("schemes"); }
  void DropMissingRecordPlanDevices() override { calls.push_back("record plan"); }
  void ReloadAlarmConfigPages() override { calls.push_back("alarm config"); }

  CDeviceDlg* panel = nullptr;
  CDevManageDlg* editor = nullptr;
  std::vector<std::string> notices;
  std::vector<std::string> calls;
};

// The search dialog as the editor drives it; records the calls.
class FakeSearchDlg : public ISearchDeviceDlg {
 public:
  FakeSearchDlg(QWidget* parent, ISearchedDeviceSink& editor) : window(new QWidget(parent)), sink(editor) {
    window->resize(200, 100);
  }
  QWidget* Window() override { return window; }
  void StartSearch() override { calls.push_back("start"); }
  void Close() override {
    calls.push_back("close");
    window->hide();
  }
  int OnDeviceFound() override {
    calls.push_back("found");
    return 0;
  }
  void ResetSelectAll() override { calls.push_back("reset"); }

  QWidget* window;
  ISearchedDeviceSink& sink;
  std::vector<std::string> calls;
};

// What one test fills into the form.
struct FormInput {
  std::string title = "New device";
  std::string desc;
  std::string ip = "127.0.0.1";
  std::string port = "37777";
  std::string user = "admin";
  std::string password = "12345";
  std::string confirm = "12345";
  int loginTypeIndex = 0;  // 0 TCP, 1 Initiative Login, 2 Group BroadCast, 3 UDP
  std::string cardSn;
  std::string channelCount = "4";
  bool useDdns = false;
  std::string ddnsIp;
  std::string ddnsPort = "7070";
  std::string ddnsName;
};

class DeviceEditorFixture : public DeviceTreeFixture {
 protected:
  using D = CDevManageDlg;

  void TearDown() override {
    if (editor_) editor_->WaitProbesIdle();
    editor_.reset();
    DeviceTreeFixture::TearDown();
  }

  // The core's table written to the super user's "device.xml", then the editor over it.
  void MakeEditor(bool withSearch = true) {
    ASSERT_EQ(core_->Devices().SaveToXml(config_->DeviceFile), 0);
    editorHost_.panel = panel_.get();
    CDevManageDlg::SearchDlgMaker maker;
    if (withSearch) {
      maker = [this](QWidget* parent, ISearchedDeviceSink& sink) {
        auto fake = std::make_unique<FakeSearchDlg>(parent, sink);
        search_ = fake.get();
        return std::unique_ptr<ISearchDeviceDlg>(std::move(fake));
      };
    }
    editor_ = std::make_unique<CDevManageDlg>(*core_, *config_, editorHost_, maker);
    editorHost_.editor = editor_.get();
    editor_->show();
    editor_->Refresh();
  }

  // A second operator with a folder of its own and the device file given (empty: none).
  std::string AddOperator(const std::string& id, const std::vector<DeviceInfo>& devices) {
    UserInfo user;
    user.id = id;
    user.name = "Operator " + id;
    user.psw = "pw";
    user.rights = "1";
    user.systemdir = "./" + id;
    EXPECT_EQ(core_->Users().AddUser(user), 0);
    const std::string folder = config_->OperatorFolder(user.systemdir);
    std::filesystem::create_directories(folder);
    if (!devices.empty()) {
      CDeviceManager store;
      store.SetProgramFolder(config_->ProgramDir);
      for (DeviceInfo d : devices) EXPECT_EQ(store.AddDevice(d), 0);
      EXPECT_EQ(store.SaveToXml(JoinPath(folder, "device.xml")), 0);
    }
    return folder;
  }

  void Click(int id) {
    auto* button = editor_->Item<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  void Set(int id, const std::string& text) { ASSERT_TRUE(editor_->SetItemText(id, text)) << id; }
  // The operator's choice in a drop-down list, with its notification.
  void Choose(int id, int index) {
    auto* combo = editor_->Item<QComboBox>(id);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  void Fill(const FormInput& in) {
    Choose(D::kLoginType, in.loginTypeIndex);
    if (in.useDdns != (editor_->IsDlgButtonChecked(D::kUseDdns) == 1)) Click(D::kUseDdns);
    Set(D::kTitle, in.title);
    Set(D::kDesc, in.desc);
    if (in.loginTypeIndex != 1 && !in.useDdns) Set(D::kIp, in.ip);
    Set(D::kPort, in.port);
    Set(D::kUser, in.user);
    Set(D::kPassword, in.password);
    Set(D::kConfirm, in.confirm);
    if (in.loginTypeIndex == 1) {
      Set(D::kCardSn, in.cardSn);
      Set(D::kChannelCount, in.channelCount);
    }
    if (in.useDdns) {
      Set(D::kDdnsIp, in.ddnsIp);
      Set(D::kDdnsPort, in.ddnsPort);
      Set(D::kDdnsName, in.ddnsName);
    }
  }

  // Waits (bounded) until the probes ran and their results came back.
  bool AwaitProbes() {
    return Await([this] { return editor_->ProbesPending() == 0; }, 30000);
  }

  // Row of the selected store holding the title; -1 when none.
  int RowOf(const std::string& title) {
    for (int row = 0; row < editor_->RowCount(); ++row) {
      if (GetText(editor_->SelectedStore()->GetDevice(editor_->RowDeviceId(row)).title) == title) return row;
    }
    return -1;
  }
  void SelectRow(int row) {
    auto* list = editor_->Item<ui::ReportListView>(D::kDeviceList);
    ASSERT_NE(list, nullptr);
    list->clearSelection();
    list->SetItemSelected(row, true);
  }
  void CheckRow(int row) {
    auto* list = editor_->Item<ui::ReportListView>(D::kDeviceList);
    ASSERT_NE(list, nullptr);
    list->SetCheck(row, true);
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : script_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    script_.ClearCalls();
    return texts;
  }

  // Application log rows of a sub-type, once written out.
  std::vector<LogEntry> LogRows(int subType) {
    core_->LogDb().Close();
    const time_t now = platform::WallTime();
    struct tm local {};
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    query.subType = subType;
    EXPECT_EQ(core_->LogDb().Query(query), 0);
    return query.results;
  }

  // The editor's save rows (0, 2).
  std::vector<LogEntry> SaveRows() {
    std::vector<LogEntry> rows;
    for (const LogEntry& row : LogRows(2)) {
      if (row.logType == 0 && row.information == "Device Manage Save succeed!") rows.push_back(row);
    }
    return rows;
  }

  void Shot(const std::string& name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor_->grab().save(QString::fromStdString(DeviceArtefactDir() + "/" + name)));
  }

  RecordingEditorHost editorHost_;
  FakeSearchDlg* search_ = nullptr;
  std::unique_ptr<CDevManageDlg> editor_;
};

}  // namespace tavix::test
