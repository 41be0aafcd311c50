// The wall heals: windows come back after their device went away and came back, and after
// a lost live stream while the device stays logged in; the operator's close ends the wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "View/liveview/CVideoDisplay.h"
#include "app/CMainDlg.h"
#include "core/CClientCore.h"
#include "tests/support/EditInput.h"
#include "tests/system/ProgramFixture.h"

namespace tavix {
namespace {

using test::Await;
using test::kLiveWindows;

struct Shown {
  int window;
  int deviceId;
  int channel;
};

class WallHealsTest : public test::ProgramFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(started_);
    QueueAdminLogin();
    dlg_ = MakeMainDlg();
    ASSERT_TRUE(dlg_->OnInitDialog());
    dlg_->setGeometry(0, 0, 1280, 900);
    for (int w = 0; w < kLiveWindows; ++w) {
      ASSERT_TRUE(Await([&] { return Playing(w); }, 30000)) << "window " << w;
    }
  }
  void TearDown() override {
    if (dlg_) {
      dlg_->ExitProgram();
      dlg_->OnDestroy();
    }
  }

  // The window's first picture.
  SubWndInfo Picture(int w) {
    VideoWndInfo info;
    EXPECT_EQ(Core().GetWindowInfo(w, info), 0);
    return info.pictures[0];
  }
  bool Streaming(int w) { return Picture(w).HasStream(); }
  // The stream open and its pictures on the screen.
  bool Playing(int w) { return Streaming(w) && Grid().Window(w)->PicturesShown() > 0; }
  std::vector<Shown> ShownOf(int deviceId) {
    std::vector<Shown> out;
    for (int w = 0; w < kLiveWindows; ++w) {
      const SubWndInfo picture = Picture(w);
      if (picture.HasStream() && picture.deviceId == deviceId) out.push_back({w, deviceId, picture.channel});
    }
    return out;
  }
  devsim::DeviceServer& Server(int deviceId) { return demo_->server(static_cast<size_t>(deviceId - 1001)); }
  bool Saw(int deviceId, const std::string& step) {
    const std::vector<std::string> trace = Server(deviceId).trace();
    return std::find(trace.begin(), trace.end(), step) != trace.end();
  }
};

// The device's media links go first (its windows close), then its connection: after the
// re-login every window shows its channel again, those closed by the lost links too.
TEST_F(WallHealsTest, EveryWindowOfADeviceThatCameBackShowsItsChannelAgain) {
  const std::vector<Shown> before = ShownOf(1001);
  ASSERT_GE(before.size(), 2u);
  ASSERT_GT(Server(1001).DropMediaLinks(), 0u);
  for (const Shown& s : before) {
    ASSERT_TRUE(Await([&] { return !Streaming(s.window); }, 10000)) << "window " << s.window;
  }
  Server(1001).ClearTrace();
  ASSERT_GT(Server(1001).DropLinks(), 0u);
  ASSERT_TRUE(Await([&] { return Saw(1001, "logout") && Saw(1001, "login"); }, 20000));
  for (const Shown& s : before) {
    EXPECT_TRUE(Await([&] { return Playing(s.window) && Picture(s.window).channel == s.channel; }, 30000))
        << "window " << s.window;
  }
  for (int w = 0; w < kLiveWindows; ++w) EXPECT_TRUE(Playing(w)) << "window " << w;
}

// A lost live stream of a device that stays logged in: the window shows the loss in its
// title and reopens the channel by itself; after the operator closes it, it stays closed.
TEST_F(WallHealsTest, AWindowWhoseStreamWasLostReopensItUntilTheOperatorClosesIt) {
  const std::vector<Shown> shown = ShownOf(1002);
  ASSERT_FALSE(shown.empty());
  const Shown s = shown.front();
  const auto lossTitled = [&] {
    return Grid().Window(s.window)->title == CMainDlg::PlayErrorText(Core().GetDevice(1002), s.channel);
  };
  const auto dropped = [&] { return Server(1002).live().DropChannelLinks(s.channel) > 0; };

  Server(1002).ClearTrace();
  ASSERT_TRUE(dropped());
  ASSERT_TRUE(Await(lossTitled, 10000)) << Grid().Window(s.window)->title;
  EXPECT_EQ(Core().GetDevice(1002).loggedIn, 1);
  EXPECT_TRUE(Await([&] { return Playing(s.window) && Picture(s.window).channel == s.channel; }, 30000));
  EXPECT_TRUE(Await([&] { return Grid().Window(s.window)->title.find("Kbps") != std::string::npos; }, 5000));
  EXPECT_TRUE(Core().WindowBindings().empty());
  EXPECT_FALSE(Saw(1002, "logout"));

  ASSERT_TRUE(Await([&] { return Server(1002).live().viewers(s.channel, Picture(s.window).streamType) > 0; },
                    10000));
  ASSERT_TRUE(dropped());
  ASSERT_TRUE(Await(lossTitled, 10000)) << Grid().Window(s.window)->title;
  const QRect close = Grid().ButtonRect(s.window, vistagrid::kButtonClose);
  ASSERT_FALSE(close.isNull());
  test::editinput::Click(&Grid(), Qt::LeftButton, close.center());
  EXPECT_TRUE(Core().WindowBindings().empty());
  EXPECT_TRUE(Await([&] { return Grid().Window(s.window)->title.empty(); }, 5000));
  EXPECT_FALSE(Streaming(s.window));
}

}  // namespace
}  // namespace tavix
