// The pages' preview through the configuration host control: handed to the host after a
// take-over, played on the control's own port after its own plain login, and ended by a
// stop, the release of the pages and the logout.
#include <gtest/gtest.h>

#include <QImage>

#include "sdk/playsdk/VideoSurface.h"
#include "tests/controls/optionhost/HostFixture.h"
#include "tests/support/Artefacts.h"
#include "tests/support/LiveCoreFixture.h"

namespace tavix::optionhost::test {
namespace {

using tavix::test::Await;
using tavix::test::CountingSurface;

class HostPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { CallLog().clear(); }
  // No event loop runs between tests, so objects handed to deleteLater are destroyed here instead
  // of lingering into the next test.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(HostPreviewTest, AfterTakeOverTheRequestIsTheControlsOwnEvent) {
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  {
    FakePair fakes;
    Device device;
    HostWindow host;
    // The login is made by the device fixture and only handed over, so the control does not own
    // it; the last test logs in through the control instead.
    host.Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), std::string(), WindowParams("")});
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    ASSERT_NE(FakePageControl::Of("paramdesk"), nullptr);
    FakePageControl::Of("paramdesk")->FirePreview(4711, 5, 2, 1);
    FakePageControl::Of("paramdesk")->FirePreview(4711, 5, 2, 0);
    // Each text is a leading 1 followed by the four FirePreview arguments in order; the last
    // argument is 1 for a start and 0 for a stop.
    EXPECT_EQ(host.events, (std::vector<std::string>{"1 4711 5 2 1", "1 4711 5 2 0"}));
    EXPECT_FALSE(host.Control().PreviewRunning());
    EXPECT_EQ(device.server->live().viewers(2, 0), 0u) << "the host plays, not the control";
  }
  // The inner block has already destroyed host, device and fakes, in reverse order of declaration,
  // while the SDK was still initialised.
  NetSdk_Cleanup();
}

// A page's notice that its save cut the link reaches the control's own host as its event,
// kind and new address unchanged.
TEST_F(HostPreviewTest, APagesNoticeIsTheControlsOwnEvent) {
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  {
    FakePair fakes;
    Device device;
    HostWindow host;
    std::vector<std::pair<int64_t, std::string>> notices;
    host.handle->SetEventSink([&](int id, const ui::ControlArgs& args) {
      if (id != kHostNotice || args.size() != 2) return;
      const auto* text = std::get_if<std::string>(&args[1]);
      // get_if gives null for another type, so a wrong argument becomes a marker text that fails
      // the comparison below instead of a null dereference.
      notices.emplace_back(ui::ControlInt(args[0]), text ? *text : "<not a text>");
    });
    host.Call(kSetLoginHandleIni, {int64_t{device.Login()}, std::string("admin"), std::string(), WindowParams("")});
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    ASSERT_NE(FakePageControl::Of("paramdesk"), nullptr);
    FakePageControl::Of("paramdesk")->FireEvent(paramdesk::kHostNotice, {int64_t{1}, std::string("127.0.0.7")});
    // An empty address must still arrive as a text, giving the pair {3, ""}.
    FakePageControl::Of("paramdesk")->FireEvent(paramdesk::kHostNotice, {int64_t{3}, std::string()});
    EXPECT_EQ(notices, (std::vector<std::pair<int64_t, std::string>>{{1, "127.0.0.7"}, {3, ""}}));
  }
  NetSdk_Cleanup();
}

// A picture of the surface as an image.
QImage ImageOf(const playsdk::VideoFrame& frame) {
  // This QImage constructor only borrows the pixels; copy() gives the image its own, so it stays
  // valid once the frame is gone.
  return QImage(frame.pixels.data(), frame.width, frame.height, frame.stride, QImage::Format_ARGB32).copy();
}

TEST_F(HostPreviewTest, AfterItsOwnLoginTheControlPlaysTheChannel) {
  FakePair fakes;
  Device device;
  HostWindow host;
  // The SDK is initialised through the control here, not by NetSdk_Init as in the tests above.
  ASSERT_EQ(host.Call(kInitSDK, {int64_t{0}, int64_t{0}}), 0);
  ASSERT_EQ(host.Call(kLoginDeviceEx, {std::string("127.0.0.1"), int64_t{device.server->port()}, std::string("admin"),
                                       std::string("12345"), int64_t{0}, std::string()}),
            0);
  EXPECT_TRUE(host.Control().OwnPlainLogin());
  // The number is no real window, only the key under which the surface is registered and which
  // FirePreview passes as its first argument.
  constexpr intptr_t kWindow = 0x5a17;
  CountingSurface surface;
  ASSERT_TRUE(playsdk::RegisterSurface(kWindow, &surface));

  struct Step {
    const char* why;
    std::function<void()> end;  // how the preview ends
  };
  // Each lambda looks up its page control when it runs, because the pages may have been built
  // again since the list was made.
  const std::vector<Step> steps = {
      {"stop request", [] { FakePageControl::Of("paramdesk")->FirePreview(kWindow, 0, 1, 0); }},
      {"release", [&] { host.Call(kShowCfgUI, {int64_t{0}, int64_t{-1}}); }},
      {"logout", [&] { host.Call(kLogoutDevice, {int64_t{0}}); }},
  };
  for (const Step& step : steps) {
    // A step that ended the login would leave the next one without a device, so the login is
    // repeated when no handle is left.
    if (host.Control().LoginHandle() <= 0) {
      ASSERT_EQ(host.Call(kLoginDeviceEx, {std::string("127.0.0.1"), int64_t{device.server->port()},
                                           std::string("admin"), std::string("12345"), int64_t{0}, std::string()}),
                0);
    }
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    ASSERT_NE(FakePageControl::Of("paramdesk"), nullptr) << step.why;
    // The surface is shared by all steps and its count carries on: after 40 frames, the wait below
    // needs the 41st.
    const size_t before = surface.Frames();
    FakePageControl::Of("paramdesk")->FirePreview(kWindow, 0, 1, 1);
    EXPECT_TRUE(host.events.empty()) << "the control shows it itself";
    EXPECT_TRUE(host.Control().PreviewRunning()) << step.why;
    ASSERT_TRUE(device.server->live().WaitForViewers(1, 0, 1, 20000)) << step.why;
    ASSERT_TRUE(surface.WaitForFrames(before + 1)) << step.why;
    const QImage first = ImageOf(*surface.LastFrame());
    // The count is read afresh, so at 12 frames this waits for the 15th and the second image comes
    // from a later frame.
    ASSERT_TRUE(surface.WaitForFrames(surface.Frames() + 3)) << step.why;
    const QImage later = ImageOf(*surface.LastFrame());
    EXPECT_NE(first, later) << "the channel's picture moves (" << step.why << ")";
    if (std::string(step.why) == "stop request") {
      const auto folder = tavix::test::ArtefactFolder("optionhost");
      first.save(QString::fromStdString((folder / "preview_frame1.png").string()));
      later.save(QString::fromStdString((folder / "preview_frame2.png").string()));
    }
    step.end();
    EXPECT_FALSE(host.Control().PreviewRunning()) << step.why;
    // The control's flag drops at once, but the server sees the end later, so this waits. A viewer
    // left over would also satisfy the next step's wait for one viewer.
    EXPECT_TRUE(device.server->live().WaitForViewers(1, 0, 0, 20000)) << "devsim's stream ends on " << step.why;
  }
  // The registration holds a pointer to a local surface, so it must go before the surface does.
  playsdk::UnregisterSurface(kWindow);
  host.Call(kCleanupSDK, {});
}

}  // namespace
}  // namespace tavix::optionhost::test
