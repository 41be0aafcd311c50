#pragma once
// The device tree panel over the video grid host's fixture (a real core, the modal double,
// the generated skin, the grid): the devsim demonstration set (1001 DVR, 1002 NVR, 1003
// IPC) logged in through the core, a recording main dialog for the panel, and the main
// window's relays of the panel's messages.
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/IDeviceTreeHost.h"
#include "platform/ProcessSlots.h"
#include "sim/devsim/DemoSet.h"
#include "tests/BuildPaths.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/support/Artefacts.h"
#include "ui/CMyTreeCtrl.h"

namespace tavix::test {

// The main dialog as the panel sees it; window -1 is the grid's selected window.
class RecordingTreeHost : public IDeviceTreeHost {
 public:
  int OpenChannelVideo(int window, int deviceId, int channel, int streamType) override {
    if (window < 0 && display != nullptr) window = display->Grid().GetSelectedWindow();
    opens.push_back({window, deviceId, channel, streamType});
    if (window < 0 || grid == nullptr) return -1;
    return grid->OpenChannelVideo(window, deviceId, channel, nullptr, streamType, 1, 1, nullptr, 1, 0);
  }
  void SelectNextWindow() override {
    if (display != nullptr) display->SelectNextWindow();
  }
  int SelectedWindow() override {
    if (noSelection) return -1;
    return display != nullptr ? display->Grid().GetSelectedWindow() : -1;
  }
  intptr_t WindowHandle(int window) override { return display != nullptr ? display->Grid().GetWindowHandle(window) : 0; }
  void PopupNotice(const std::string& title, const std::string& text) override { notices.push_back(title + " " + text); }
  void QueueDeviceLogin(const DeviceInfo& device) override { calls.push_back("login " + std::to_string(device.id)); }
  void ShowRecordManageDlg(int deviceId, int channel) override {
    calls.push_back("records " + std::to_string(deviceId) + " " + std::to_string(channel));
  }
  void ReloadChannelNames() override { calls.push_back("names"); }
  std::vector<ExtScreenEntry> ExtScreens() override { return screens; }

  struct Open {
    int window, deviceId, channel, streamType;
    bool operator==(const Open&) const = default;
  };
  CVideoDisplay* display = nullptr;
  RecordingDisplayHost* grid = nullptr;
  bool noSelection = false;
  std::vector<Open> opens;
  std::vector<std::string> notices;
  std::vector<std::string> calls;
  std::vector<ExtScreenEntry> screens;
};

// build/tests/artefacts/devices/.
inline std::string DeviceArtefactDir() { return ArtefactFolder("devices").string(); }

class DeviceTreeFixture : public GridHostFixture {
 protected:
  void TearDown() override {
    if (panel_) panel_->Worker().WaitIdle();
    panel_.reset();
    if (slotTaken_) platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, previousConfig_);
    GridHostFixture::TearDown();
  }

  // The demonstration devices as 1001.. in the core's table, logged in through the core.
  void StartDemo(const std::string& mainIni = "") {
    MakeGrid(16, mainIni);
    display_->SetSplitMode(9);
    // The first three demonstration devices, the trees these tests are written for.
    std::vector<devsim::DemoDevice> demos = devsim::DemoSet::DemonstrationDevices();
    demos.resize(3);
    for (const devsim::DemoDevice& demo : demos) {
      devsim::DeviceServer::Settings settings;
      settings.sharedClip = true;
      servers_.push_back(std::make_unique<devsim::DeviceServer>(settings, demo.profile));
      ASSERT_TRUE(servers_.back()->Start());
      DeviceInfo d;
      d.id = 1000 + static_cast<int>(servers_.size());
      SetText(d.title, demo.title);
      SetText(d.model, demo.model);
      SetText(d.ip, "127.0.0.1");
      SetText(d.user, demo.profile.user);
      SetText(d.password, demo.profile.password);
      d.port = servers_.back()->port();
      ASSERT_EQ(core_->Devices().AddDevice(d), 0);
      ASSERT_EQ(core_->LoginDevice(d.id), 0) << d.id;
    }
    Delivered();
  }
  devsim::DeviceServer& Server(int id) { return *servers_.at(static_cast<size_t>(id - 1001)); }

  void MakePanel() {
    // The tree's pictures, as the program folder shows the shipped ones.
    for (int id : CDeviceDlg::kIconIds) {
      const std::string name = "icon_" + std::to_string(id) + ".png";
      std::error_code ec;
      std::filesystem::create_symlink(std::filesystem::path(TAVIX_RESOURCES_DIR) / name, std::filesystem::path(program_) / name, ec);
    }
    // The skin sets read the process's configuration: this one.
    previousConfig_ = platform::GetProcessSlot(platform::ProcessSlot::ClientConfig);
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    slotTaken_ = true;
    tree_.display = display_.get();
    tree_.grid = &host_;
    panel_ = std::make_unique<CDeviceDlg>(*core_, *config_, tree_);
    ASSERT_TRUE(panel_->Create());
    panel_->show();
  }

  // The main window's part: the panel's messages are posted on to it, and a lost
  // connection logs the device out.
  void Relay() {
    for (int round = 0; round < 4; ++round) {
      const std::vector<Message> messages = Delivered();
      if (messages.empty()) return;
      for (const auto& [m, w, l] : messages) {
        if (m == platform::WM_CONNECTION_LOST && l == 0) core_->LogoutDevice(static_cast<int>(w), 1);
        for (uint32_t relayed : platform::kDeviceTreePanelMessages) {
          if (m == relayed) platform::PostAppMessage(panel_->Receiver(), m, w, l);
        }
        relayedSeen_.emplace_back(m, w, l);
      }
      QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    }
  }

  // Bounded wait for a main-window message, relaying everything on the way.
  bool AwaitMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      Relay();
      for (const auto& [m, w, l] : relayedSeen_) {
        if (m == message && w == wParam && l == lParam) return true;
      }
    }
    return false;
  }

  // Runs the calls queued on the panel's worker and delivers their results.
  void Drain() {
    panel_->Worker().WaitIdle();
    QCoreApplication::sendPostedEvents();
  }

  // The item at a path of texts from the top.
  QTreeWidgetItem* Item(const std::vector<std::string>& path) {
    QTreeWidgetItem* found = nullptr;
    CMyTreeCtrl& tree = panel_->Tree();
    for (const std::string& text : path) {
      QTreeWidgetItem* next = nullptr;
      const int count = found ? found->childCount() : tree.topLevelItemCount();
      for (int i = 0; i < count && next == nullptr; ++i) {
        QTreeWidgetItem* candidate = found ? found->child(i) : tree.topLevelItem(i);
        if (candidate->text(0).toStdString() == text) next = candidate;
      }
      if (next == nullptr) {
        ADD_FAILURE() << "no item " << text;
        return nullptr;
      }
      found = next;
    }
    return found;
  }

  // Where the item shows in the tree's viewport (expanded to and scrolled into view); null:
  // empty space below the items.
  QPoint PointOf(QTreeWidgetItem* item) {
    CMyTreeCtrl& tree = panel_->Tree();
    if (item == nullptr) {
      tree.collapseAll();
      return QPoint(5, tree.viewport()->height() - 2);
    }
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree.scrollToItem(item);
    return tree.visualItemRect(item).center();
  }

  // A right click on the item (null: empty space), answered with `command`.
  void RightClick(QTreeWidgetItem* item, uint32_t command) {
    const QPoint point = PointOf(item);
    script_.QueueMenuAnswer(command);
    panel_->OnRClickTree(point);
  }

  void DoubleClick(QTreeWidgetItem* item) {
    panel_->Tree().setCurrentItem(item);
    panel_->OnDblClickTree();
  }

  void SavePicture(const std::string& name) {
    panel_->Tree().expandAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel_->grab().save(QString::fromStdString(DeviceArtefactDir() + "/" + name)));
  }

  RecordingTreeHost tree_;
  std::unique_ptr<CDeviceDlg> panel_;
  std::vector<Message> relayedSeen_;
  void* previousConfig_ = nullptr;
  bool slotTaken_ = false;
};

}  // namespace tavix::test
