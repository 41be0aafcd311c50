// Devices an operator wrote into "device.xml" by hand (only the attributes a person
// writes, a password in the clear): one is a device of its own on loopback, the other an
// address that refuses connections. The program numbers both in the file, logs the first
// in automatically and from the tree and shows its live video, and says why the second
// does not log in (in the log and on its tree item).
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>
#include <string>

#include "platform/Log.h"
#include "platform/ProfileIni.h"
#include "platform/SealedPassword.h"
#include "tests/system/ReachabilityFixture.h"

namespace tavix {
namespace {

using test::Await;
namespace fs = std::filesystem;

constexpr int kHandId = 1001;
constexpr int kRefusingId = 1002;

// A loopback port bound but not listening: every connection to it is refused.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~RefusingPort() {
    if (fd_ >= 0) close(fd_);
  }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Log lines of the program, kept for the test to read.
class LogLines {
 public:
  LogLines() {
    previous_ = platform::SetLogSink([this](platform::LogLevel level, const std::string& line) {
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      }
      if (previous_) {
        previous_(level, line);
      } else {
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    });
  }
  ~LogLines() { platform::SetLogSink(previous_); }
  int Count(const std::string& part) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const std::string& line : lines_) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  platform::LogSink previous_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A second device simulator with one 4-channel recorder, started before the program's
// core is made.
std::unique_ptr<devsim::DemoSet> StartFreshDevice() {
  devsim::DemoSet::Settings settings;
  settings.listenAddress = "127.0.0.1";
  settings.configFolder = test::MakeTempDir("hand-devsim");
  std::vector<devsim::DemoDevice> devices = {devsim::DemoSet::DemonstrationDevices().front()};
  devices.front().port = 0;
  devices.front().webPort = 0;
  auto set = std::make_unique<devsim::DemoSet>(settings, std::move(devices));
  EXPECT_TRUE(set->Start());
  return set;
}

class HandEnteredDeviceTest : public test::ReachabilityTest {
 protected:
  HandEnteredDeviceTest() : fresh_(StartFreshDevice()) {
    const devsim::DeviceProfile& profile = fresh_->device(0).profile;
    const std::string home = Config().ProgramDir;
    std::ofstream out(home + "device.xml", std::ios::binary | std::ios::trunc);
    // As a person writes it: no device ids, no channel lists.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1000\">\n";
    for (const auto& [title, port] : {std::pair{"Fresh DVR", fresh_->server(0).port()},
                                      std::pair{"Closed DVR", refusing_.port()}}) {
      out << "  <Device title=\"" << title << "\" ip=\"127.0.0.1\" port=\"" << port
          << "\" manufacturer=\"Fresh\" type=\"DVR\" user=\"" << profile.user << "\" password=\"" << profile.password
          << "\"/>\n";
    }
    out << "</Organization>\n";
    out.close();
    fs::remove(home + "LastMonitor.xml");
  }
  ~HandEnteredDeviceTest() override {
    fresh_->Stop();
  }

  // The tooltip the tree gives the device's item when the pointer rests on it.
  std::string TreeToolTip(int deviceId) {
    QTreeWidgetItem* item = TreeItem(deviceId, -1);
    if (item == nullptr) return "no item";
    QTreeWidget& tree = tree_->Tree();
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree.scrollToItem(item);
    const QPoint at = tree.visualItemRect(item).center();
    QMouseEvent move(QEvent::MouseMove, at, tree.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &move);
    return item->toolTip(0).toStdString();
  }

  std::unique_ptr<devsim::DemoSet> fresh_;
  RefusingPort refusing_;
  LogLines log_;
};

TEST_F(HandEnteredDeviceTest, LogsInAutomaticallyAndFromTheTreeAndShowsLiveVideo) {
  // SetUp waited for the automatic login; the device served it.
  EXPECT_TRUE(fresh_->server(0).WaitForTrace("login", 5000));
  const DeviceInfo device = Core().GetDevice(kHandId);
  EXPECT_EQ(device.channelCount, fresh_->device(0).profile.channels);
  // The clear password was sealed in the file at the first read.
  std::ifstream in(Config().ProgramDir + "device.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("password=\"" + fresh_->device(0).profile.password + "\""), std::string::npos);
  // Both were given ids in the file.
  for (int id : {kHandId, kRefusingId}) EXPECT_NE(text.find(" id=\"" + std::to_string(id) + "\""), std::string::npos) << text;

  ASSERT_GE(dlg_->OpenChannelVideo(0, kHandId, 0, nullptr, 0, 0, 1, dlg_.get(), 1, 1), 0);
  EXPECT_TRUE(Await([&] { return Grid().Window(0)->PicturesShown() > 0; }, 30000));

  // The tree's "Logoff" and "Login".
  TreeMenu(kHandId, -1, devtree::kCmdLogoff)();
  ASSERT_TRUE(Await([&] { return Core().GetDevice(kHandId).loggedIn == 0; }, 10000));
  fresh_->server(0).ClearTrace();
  TreeMenu(kHandId, -1, devtree::kCmdLogin)();
  EXPECT_TRUE(Await([&] { return Core().GetDevice(kHandId).loggedIn == 1; }, 20000));
  EXPECT_TRUE(fresh_->server(0).WaitForTrace("login", 5000));
}

TEST_F(HandEnteredDeviceTest, ARefusingAddressSaysWhyItDoesNotLogIn) {
  // The automatic login's failure: the reason in the record and in the log.
  ASSERT_TRUE(Await([&] { return Core().GetDevice(kRefusingId).lastError == 9; }, 20000));
  EXPECT_EQ(Core().GetDeviceLoginErrorText(kRefusingId), "Host is not find!");
  const std::string line = "Closed DVR (" + std::to_string(kRefusingId) + ", 127.0.0.1:" +
                           std::to_string(refusing_.port()) + ") failed: Host is not find!";
  EXPECT_TRUE(Await([&] { return log_.Count(line) >= 1; }, 5000));
  // The tree says why under the pointer; the device that logged in says nothing more.
  EXPECT_EQ(TreeToolTip(kRefusingId), "Closed DVR\n" + Tr("Login Faild!") + " (" + Tr("Host is not find!") + ")");
  EXPECT_TRUE(Await([&] { return Core().GetDevice(kHandId).loggedIn == 1; }, 20000));
  EXPECT_EQ(TreeToolTip(kHandId), "Fresh DVR");
  // The tree's "Login" tries again and says so again.
  const int before = log_.Count(line);
  TreeMenu(kRefusingId, -1, devtree::kCmdLogin)();
  EXPECT_TRUE(Await([&] { return log_.Count(line) > before; }, 20000));
  EXPECT_EQ(Core().GetDevice(kRefusingId).loggedIn, 0);
}

}  // namespace
}  // namespace tavix
