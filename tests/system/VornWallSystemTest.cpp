// The whole program with a simulated decoder server (wallsim) on loopback: the operator's
// "VORN.xml" lists the server with a clear password; the start-up worker logs it in, the
// file is rewritten with the password sealed, "VORN Manage" from the main menu lists it,
// and the grid's window menu "VORN Output" sends the windows shown to the server's first
// output, which then shows the same channels. At exit the server is logged off and the
// file written again, still sealed. Pictures in artefacts/system/vornwall/.
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "View/decoders/CVORNManageDlg.h"
#include "sim/wallsim/WallSim.h"
#include "tests/support/TestEnvironment.h"
#include "tests/system/ReachabilityFixture.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;

constexpr const char* kWallUser = "wall";
constexpr const char* kWallPassword = "Wall_Secret9";
constexpr int kServerId = 1001;

// The command of the menu item reached by the path of texts (popups, then the item); 0
// when the menu has no such path.
uint32_t CommandAt(const ui::MenuModel& menu, const std::vector<std::string>& path, size_t depth = 0) {
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    if (item == nullptr || item->text != path[depth]) continue;
    if (depth + 1 == path.size()) return item->submenu ? 0 : item->id;
    if (item->submenu) return CommandAt(*item->submenu, path, depth + 1);
  }
  return 0;
}

// The texts of a menu and its submenus, for failure messages.
std::string Texts(const ui::MenuModel& menu) {
  std::string out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    if (item == nullptr || item->text.empty()) continue;
    out += item->text;
    if (item->submenu) out += "{" + Texts(*item->submenu) + "}";
    out += "|";
  }
  return out;
}

class VornWallSystemTest : public test::ReachabilityTest {
 protected:
  void SetUp() override {
    wallsim::WallSimOptions options;
    options.users[kWallUser] = kWallPassword;
    sim_ = std::make_unique<wallsim::WallSim>(options);
    ASSERT_TRUE(sim_->Start());
    // The operator's list as an administrator writes it by hand: one server, clear password,
    // two outputs of which the first is named.
    std::ofstream(Config().VornFile)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
        << "<VORN id=\"" << kServerId << "\" ip=\"127.0.0.1\" desc=\"Control room\" type=\"VORN\" "
        << "manufacturer=\"\" title=\"Hall\" user=\"" << kWallUser << "\" password=\"" << kWallPassword
        << "\" port=\"" << sim_->Port() << "\" DisplayCount=\"2\">\n"
        << "  <Channel num=\"1\" title=\"Hall wall\"/>\n"
        << "</VORN>\n";
    ReachabilityTest::SetUp();
  }
  void TearDown() override {
    ReachabilityTest::TearDown();
    sim_.reset();  // before devsim: its streams come from there
  }

  std::string VornText() { return test::ReadFile(Config().VornFile); }
  // xmllint's verdict on the file: 0 when well-formed.
  int XmlLint() {
    const std::string command = "xmllint --noout '" + Config().VornFile + "' 2>&1";
    return std::system(command.c_str());
  }
  SubWndInfo Picture(int w) {
    VideoWndInfo info;
    EXPECT_EQ(Core().GetWindowInfo(w, info), 0);
    return info.pictures[0];
  }
  bool Playing(int w) { return Picture(w).HasStream() && Grid().Window(w)->PicturesShown() > 0; }

  std::unique_ptr<wallsim::WallSim> sim_;
};

TEST_F(VornWallSystemTest, TheGridsWindowsShowOnTheDecoderServersFirstOutput) {
  const std::string artefacts = ArtefactDir("vornwall");

  // The start-up worker logs the server in; the clear password is sealed in the file.
  ASSERT_TRUE(Await([&] { return Core().GetVornServer(kServerId).loggedIn == 1; }, 15000))
      << "last error " << Core().GetVornServer(kServerId).lastError;
  EXPECT_EQ(sim_->CountOf("cuLogin"), 1u);
  EXPECT_EQ(VornText().find(kWallPassword), std::string::npos) << VornText();
  EXPECT_NE(VornText().find("title=\"Hall wall\""), std::string::npos) << VornText();
  EXPECT_EQ(XmlLint(), 0) << VornText();

  // "VORN Manage" from the main menu lists the server, its sealed password read back.
  Walk({"main menu: VORN Manage", test::Shows::kWindow, "CVORNManageDlg", MainMenu(kCmdVornManage)});
  CVORNManageDlg* manage = bottom_->VornManageDialog();
  ASSERT_NE(manage, nullptr);
  ASSERT_TRUE(manage->isVisible());
  ASSERT_EQ(manage->RowCount(), 1);
  EXPECT_EQ(manage->RowServerId(0), kServerId);
  EXPECT_EQ(manage->GetItemText(CVORNManageDlg::kTitle), "Hall");
  EXPECT_EQ(manage->GetItemText(CVORNManageDlg::kIp), "127.0.0.1");
  EXPECT_EQ(manage->GetItemText(CVORNManageDlg::kPort), std::to_string(sim_->Port()));
  EXPECT_EQ(manage->GetItemText(CVORNManageDlg::kUser), kWallUser);
  // The sealed password was read (the login below uses it); the box shows only the mask.
  EXPECT_EQ(manage->Item<QLineEdit>(CVORNManageDlg::kPassword)->text().toStdString(), MaskedPasswordBoxes::kMask);
  EXPECT_EQ(manage->GetItemText(CVORNManageDlg::kDisplayNum), "2");
  EXPECT_TRUE(manage->grab().toImage().save(QString::fromStdString(artefacts + "/vorn_manage.png")));
  manage->OnClose();
  std::vector<VornServerInfo> logged;
  Core().ListLoggedInVornServers(logged);
  ASSERT_EQ(logged.size(), 1u) << "the list window's reading logged nothing off";
  EXPECT_EQ(logged[0].id, kServerId);

  // The last monitor state shows the demonstration channels in the nine windows.
  for (int w = 0; w < test::kLiveWindows; ++w) {
    ASSERT_TRUE(Await([&] { return Playing(w); }, 30000)) << "window " << w;
  }
  dlg_->setGeometry(0, 0, 1280, 900);
  Await([] { return false; }, 200);

  // The window menu of window 0: "VORN Output", the server, its first output.
  std::string menuSeen;
  uint32_t chosen = 0;
  skin_.script.ClearCalls();
  skin_.script.QueueMenuAnswer([&](const ui::MenuModel& menu) -> uint32_t {
    menuSeen = Texts(menu);
    chosen = CommandAt(menu, {Tr("VORN Output"), "Hall", "Hall wall"});
    return chosen;
  });
  test::editinput::Click(&Grid(), Qt::RightButton, Grid().WindowRect(0).center());
  ASSERT_EQ(skin_.script.CallsOf(ui::ModalKind::Menu).size(), 1u);
  ASSERT_NE(chosen, 0u) << menuSeen;
  EXPECT_NE(menuSeen.find(Tr("VORN Output") + "{Hall{Hall wall|" + Tr("Display") + "2|}|}"), std::string::npos)
      << menuSeen;

  // Output 0 runs the plan: every window shows the program's window's channel, decoded.
  ASSERT_TRUE(Await([&] { return sim_->Output(0).running; }, 10000)) << "no plan reached output 0";
  ASSERT_TRUE(sim_->WaitForPictures(0, 30000));
  ASSERT_TRUE(Await([&] {
    for (const wallsim::WallWindow& w : sim_->Output(0).windows) {
      if (w.hasItem && w.frames < 10) return false;
    }
    return true;
  }, 20000));
  const wallsim::WallPicture out = sim_->Output(0);
  ASSERT_EQ(out.windows.size(), static_cast<size_t>(test::kLiveWindows));
  for (int w = 0; w < test::kLiveWindows; ++w) {
    SCOPED_TRACE("window " + std::to_string(w));
    const wallsim::WallWindow& shown = out.windows[static_cast<size_t>(w)];
    const SubWndInfo picture = Picture(w);
    const DeviceInfo device = Core().GetDevice(picture.deviceId);
    ASSERT_TRUE(shown.hasItem);
    EXPECT_FALSE(shown.noSignal);
    EXPECT_EQ(shown.address, "127.0.0.1");
    EXPECT_EQ(shown.port, device.port);
    EXPECT_EQ(shown.channel, picture.channel);
    EXPECT_EQ(shown.subStream, picture.streamType);
    EXPECT_GE(shown.frames, 10u);
  }
  EXPECT_EQ(sim_->NoSignalCount(), 0u);
  EXPECT_FALSE(sim_->Output(1).running) << "only the chosen output runs";
  std::string error;
  EXPECT_TRUE(sim_->WriteOutputPng(0, artefacts + "/wall_output0.png", &error)) << error;
  EXPECT_TRUE(Grid().grab().toImage().save(QString::fromStdString(artefacts + "/grid.png")));

  // The exit logs the server off and writes the list again: still sealed, still XML.
  dlg_->CloseAllPopups();
  dlg_->ExitProgram();
  dlg_->OnDestroy();
  dlg_.reset();
  EXPECT_TRUE(Await([&] { return sim_->CountOf("cuLogout") == 1u; }, 5000));
  EXPECT_EQ(Core().GetVornServer(kServerId).loggedIn, 0);
  EXPECT_EQ(VornText().find(kWallPassword), std::string::npos) << VornText();
  EXPECT_NE(VornText().find("port=\"" + std::to_string(sim_->Port()) + "\""), std::string::npos) << VornText();
  EXPECT_EQ(XmlLint(), 0) << VornText();
}

TEST_F(VornWallSystemTest, ALogoffTheServerNeverAnswersLeavesTheUiThreadFreeAndEndsWithTheConnection) {
  ASSERT_TRUE(Await([&] { return Core().GetVornServer(kServerId).loggedIn == 1; }, 15000))
      << "last error " << Core().GetVornServer(kServerId).lastError;
  // The server holds its answer to the logout back; the connection is lost while the exit
  // waits for it. The UI thread's timer keeps running meanwhile.
  sim_->SetSilent("cuLogout", true);
  int ticks = 0;
  bool heldBack = false;
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    // The logout is out, unanswered, and the logoff has not returned yet.
    if (!heldBack && sim_->CountOf("cuLogout") == 1u && Core().GetVornServer(kServerId).loggedIn == 1) {
      heldBack = true;
      sim_->DropAll();
    }
  });
  tick.start();
  dlg_->CloseAllPopups();
  dlg_->ExitProgram();
  dlg_->OnDestroy();
  tick.stop();
  EXPECT_TRUE(heldBack) << "the UI thread answered no event while the logout waited";
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(Core().GetVornServer(kServerId).loggedIn, 0);
  dlg_.reset();
}

}  // namespace
}  // namespace tavix
