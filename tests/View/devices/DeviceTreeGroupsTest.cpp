// The device tree's decoder and decoder-server groups over a core with recording decoder
// and decoder-server tables: the groups by rights, display children, the login messages
// of both, the decoder display's hook, the server display menu and the decoder's double
// click.
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "View/devices/CDeviceDlg.h"
#include "View/devices/DeviceTreeMenus.h"
#include "View/devices/IDeviceTreeHost.h"
#include "config/CMonitorSchemeStore.h"
#include "tests/View/devices/DeviceTreeDoubles.h"
#include "config/OperatorRights.h"
#include "tests/support/LiveCoreFixture.h"
#include "ui/CMyTreeCtrl.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {
namespace {

using devtree::MakeTag;

// Drives a real CDeviceDlg over a core whose decoder and decoder-server tables are listed doubles,
// so the tree can be checked without hardware. State flows from the doubles into the panel through
// login messages posted to its receiver, and out again as tree nodes, calls recorded by the host,
// hooks or the server double. A test changes a double first and posts the matching message
// afterwards. Menu choices run on the panel's worker, so a test waits for it to be idle before it
// looks at the results.
class QueueHost : public IDeviceTreeHost {
 public:
  int OpenChannelVideo(int, int, int, int) override { return -1; }
  void SelectNextWindow() override {}
  int SelectedWindow() override { return -1; }
  intptr_t WindowHandle(int) override { return 0; }
  // Title and text are joined by one space, and notices share the list with the decoder calls, so
  // comparing the whole list also proves that nothing else was called.
  void PopupNotice(const std::string& title, const std::string& text) override { calls.push_back(title + " " + text); }
  void QueueNvdLogin(const NvdDeviceInfo& decoder) override { calls.push_back("nvd login " + std::to_string(decoder.id)); }
  void ShowNvdOperateDlg(int id) override { calls.push_back("nvd operate " + std::to_string(id)); }
  std::vector<std::string> calls;
};

NvdDeviceInfo Decoder(int id, const char* title, int loggedIn) {
  NvdDeviceInfo d;
  d.id = id;
  SetText(d.title, title);
  d.loggedIn = loggedIn;
  return d;
}

// The address is filled in because the offline notice prints it next to the title and id.
VornServerInfo Server(int id, const char* title, int loggedIn) {
  VornServerInfo s;
  s.id = id;
  SetText(s.title, title);
  SetText(s.ip, "127.0.0.1");
  s.loggedIn = loggedIn;
  return s;
}

class DeviceTreeGroupsTest : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    CoreParts parts;
    auto decoders = std::make_unique<ListedDecoders>();
    // The raw pointer is taken before the move: the parts, and then the core, own the double,
    // while the tests go on changing it through this pointer.
    decoders_ = decoders.get();
    // One decoder online, one offline and one online with more displays than the tree hangs under
    // a node; the three cases give different children.
    decoders_->decoders = {Decoder(1201, "Wall A", 1), Decoder(1202, "Wall B", 0), Decoder(1203, "Wall C", 1)};
    parts.decoders = std::move(decoders);
    auto servers = std::make_unique<ListedServers>();
    servers_ = servers.get();
    servers_->servers = {Server(1301, "Vorn 1", 1)};
    parts.vornServers = std::move(servers);
    MakeCore(4, std::move(parts));
    // The rights come from this core's users, so the source has to be set and admin logged in
    // before a panel builds its groups.
    SetRightsSource(&core_->Users(), config_.get());
    ASSERT_EQ(core_->Users().Login("admin", "qelvo"), 0);
  }
  void TearDown() override {
    // The worker goes idle before the panel is destroyed, and the panel goes before the core and
    // configuration it holds references to. The rights source is cleared while the users it points
    // to still exist.
    if (panel_) panel_->Worker().WaitIdle();
    panel_.reset();
    SetRightsSource(nullptr, nullptr);
    LiveCoreFixture::TearDown();
  }
  void MakePanel() {
    panel_ = std::make_unique<CDeviceDlg>(*core_, *config_, host_);
    CDeviceDlg::Hooks hooks;
    // Wall C has five displays: too many for children.
    hooks.decoderDisplayNames = [](const NvdDeviceInfo& d) {
      // The empty second name makes the tree fall back to a numbered one: decoder display index 1
      // shows as "Display 2".
      return d.id == 1203 ? std::vector<std::string>(5) : std::vector<std::string>{"Left", ""};
    };
    hooks.serverDisplayNames = [](const VornServerInfo&) { return std::vector<std::string>{"", "Hall"}; };
    // Stands in for the decoder display's menu. The item arrives as packed values, which are
    // unpacked to the decoder id and the zero-based display index and recorded.
    hooks.showDisplayMenu = [this](intptr_t item) {
      int decoder = 0, display = -1;
      devtree::GetDisplayFromItem(devtree::UnpackItemValues(item), decoder, display);
      displayMenus_.emplace_back(decoder, display);
      return 0;
    };
    // The hooks go in before Create, since the tests read the display names from the tree without
    // rebuilding it first.
    panel_->SetHooks(hooks);
    ASSERT_TRUE(panel_->Create());
    panel_->resize(260, 600);
    panel_->show();
  }
  // Each ancestor is expanded first, because an item under a collapsed parent has no visible
  // rectangle and its centre would not hit it.
  QPoint PointOf(QTreeWidgetItem* item) {
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    panel_->Tree().scrollToItem(item);
    return panel_->Tree().visualItemRect(item).center();
  }
  // The event is delivered before this returns, so a caller can check the tree on the next line.
  // Only application messages are sent on, not other posted events.
  void Post(uint32_t message, intptr_t w, intptr_t l) {
    platform::PostAppMessage(panel_->Receiver(), message, w, l);
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
  }

  ui::ScriptedModalService script_;
  // Declared after script_, whose address it takes, so it is destroyed first.
  ui::ScopedModalService scoped_{&script_};
  ListedDecoders* decoders_ = nullptr;
  ListedServers* servers_ = nullptr;
  // Declared before panel_, which keeps a reference to it, so the host outlives the panel.
  QueueHost host_;
  std::unique_ptr<CDeviceDlg> panel_;
  std::vector<std::pair<int, int>> displayMenus_;
};

TEST_F(DeviceTreeGroupsTest, GroupsByRightsWithTheirDisplays) {
  MakePanel();
  // Each line is text, tag in hex and image index. Wall A is 1201 = 4B1, and its second display is
  // kind 5, the id shifted by eight bits, then index 1: 5004B101. Wall C is online but has no
  // children because of its five names. A server display carries only its index, and an empty name
  // there gives "Display1" without a space.
  EXPECT_EQ(panel_->DumpTree(), "NVD | 00000001 | 12\n"
                                "  Wall A | 000004B1 | 0\n"
                                "    Left | 5004B100 | 8\n"
                                "    Display 2 | 5004B101 | 8\n"
                                "  Wall B | 000004B2 | 2\n"
                                "  Wall C | 000004B3 | 0\n"
                                "VORN | 00000002 | 16\n"
                                "  Vorn 1 | 00000515 | 0\n"
                                "    Display1 | 00000000 | 8\n"
                                "    Hall | 00000001 | 8\n");
  // This user holds the decoder-server right alone. The tree is rebuilt explicitly after the
  // login, and the NVD group then disappears although its decoders are still listed.
  core_->Users().AddUser([] {
    UserInfo user;
    user.id = "walls";
    user.psw = "walls";
    user.rights = std::to_string(RIGHT_VORN);
    user.systemdir = "./walls";
    return user;
  }());
  ASSERT_EQ(core_->Users().Login("walls", "walls"), 0);
  panel_->RebuildTree();
  EXPECT_EQ(panel_->Tree().topLevelItemCount(), 1);
  EXPECT_EQ(panel_->Tree().topLevelItem(0)->text(0).toStdString(), "VORN");
}

TEST_F(DeviceTreeGroupsTest, LoginMessagesOfDecodersAndServers) {
  MakePanel();
  // The node is fetched once and used after both messages: a login message changes its image and
  // children but keeps the item itself.
  QTreeWidgetItem* wallA = panel_->Tree().topLevelItem(0)->child(0);
  decoders_->SetLoggedIn(1201, 0);
  Post(platform::WM_DECODER_LOGIN_STATE, 1201, 0);
  EXPECT_EQ(CDeviceDlg::ImageOf(wallA), CDeviceDlg::kImgOffline);
  EXPECT_EQ(wallA->childCount(), 0);
  decoders_->SetLoggedIn(1201, 1);
  Post(platform::WM_DECODER_LOGIN_STATE, 1201, 1);
  EXPECT_EQ(CDeviceDlg::ImageOf(wallA), CDeviceDlg::kImgOnline);
  EXPECT_EQ(wallA->childCount(), 2);
  EXPECT_TRUE(host_.calls.empty());  // decoders give no notice

  QTreeWidgetItem* vorn = panel_->Tree().topLevelItem(1)->child(0);
  servers_->SetLoggedIn(1301, 0);
  Post(platform::WM_DECODER_SERVER_LOGIN_STATE, 1301, 0);
  EXPECT_EQ(CDeviceDlg::ImageOf(vorn), CDeviceDlg::kImgOffline);
  EXPECT_EQ(vorn->childCount(), 0);
  // Unlike a decoder, a server going offline is announced, exactly once, with its title, id and
  // address.
  EXPECT_EQ(host_.calls, std::vector<std::string>{"Prompt: Device offline!\r\nVorn 1(ID:1301;IP:127.0.0.1)"});
  servers_->SetLoggedIn(1301, 1);
  Post(platform::WM_DECODER_SERVER_LOGIN_STATE, 1301, 1);
  EXPECT_EQ(vorn->childCount(), 2);
}

TEST_F(DeviceTreeGroupsTest, DisplayMenusAndTheDecodersDoubleClick) {
  MakePanel();
  QTreeWidgetItem* display = panel_->Tree().topLevelItem(0)->child(0)->child(1);
  panel_->OnRClickTree(PointOf(display));
  EXPECT_EQ(displayMenus_, (std::vector<std::pair<int, int>>{{1201, 1}}));
  // The decoder display's menu belongs to the hook, so the panel must not ask the modal service
  // for one as well.
  EXPECT_TRUE(script_.CallsOf(ui::ModalKind::Menu).empty());

  QTreeWidgetItem* hall = panel_->Tree().topLevelItem(1)->child(0)->child(1);
  // The answer is queued before the click, because the menu is asked for and answered inside
  // OnRClickTree.
  script_.QueueMenuAnswer(devtree::kCmdStopOutput);
  panel_->OnRClickTree(PointOf(hall));
  panel_->Worker().WaitIdle();
  // The stop names server 1301 and zero-based display 1, which is "Hall".
  EXPECT_EQ(servers_->stops, (std::vector<std::pair<int, int>>{{1301, 1}}));
  const std::vector<ui::ModalCall> menus = script_.CallsOf(ui::ModalKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  // No projects or tasks are stored in this core, so the two output submenus are absent and only
  // renaming and stopping remain.
  EXPECT_EQ(devtree::MenuSummary(*menus[0].menu), "Modify display's name:4033|-|Stop Output:4032");

  panel_->Tree().setCurrentItem(panel_->Tree().topLevelItem(0)->child(1));  // Wall B, offline
  panel_->OnDblClickTree();
  // A double click on an offline decoder asks for its login first and then opens the operate
  // dialog, in that order.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"nvd login 1202", "nvd operate 1202"}));
}

TEST_F(DeviceTreeGroupsTest, ASchemeTheServerRefusesIsShownAsRefused) {
  MonitorTask task;
  task.windowCount = 1;
  task.windows[0] = {MonitorTaskChannel{}};
  // The stored task is what puts an "Output Task" entry into the display menu; kCmdTaskFirst below
  // picks this first one.
  ASSERT_EQ(core_->MonitorSchemes().AddTask("Lobby", task), 0);
  MakePanel();
  QTreeWidgetItem* hall = panel_->Tree().topLevelItem(1)->child(0)->child(1);
  struct Case {
    int answer;
    std::vector<std::string> notices;
  };
  // An answer of 0 brings no notice and -3 brings one, while the plan sent to the server is the
  // same in both rounds.
  for (const Case& c : {Case{0, {}}, Case{-3, {"Prompt: Operation Fail"}}}) {
    SCOPED_TRACE(c.answer);
    // Both lists are cleared in each round, otherwise the second case would also see the first
    // one's plan.
    host_.calls.clear();
    servers_->plans.clear();
    servers_->planAnswer = c.answer;
    script_.QueueMenuAnswer(devtree::kCmdTaskFirst);
    panel_->OnRClickTree(PointOf(hall));
    // The plan is sent on the worker and its result comes back as a posted event, so the wait has
    // to come before the delivery; the other way round the notice would be missed.
    panel_->Worker().WaitIdle();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(servers_->plans, (std::vector<std::vector<int>>{{1301, 1, 1}}));
    EXPECT_EQ(host_.calls, c.notices);
  }
}

}  // namespace
}  // namespace tavix::test
