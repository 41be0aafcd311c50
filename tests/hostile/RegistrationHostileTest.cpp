// Hostile peers on the registration road: a stranger naming a registered device while it
// is connected, links that never register, and a crowd of links waiting to register.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libs/enrollee/internal/CAutoRegServer.h"
#include "libs/enrollee/Enrollee.h"
#include "libs/relayhub/internal/CProxyServer.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/libs/enrollee/EnrolleeRig.h"
#include "tests/libs/enrollee/RawDevice.h"

namespace tavix::enrollee::test {
namespace {

constexpr const char* kId = "CAM-H";

// Sets the registration links' limits for one test and puts the defaults back after it.
class LinkLimits {
 public:
  LinkLimits(int32_t deadlineMs, int32_t maxPending) {
    EXPECT_EQ(DVR_AUTO_SetLinkLimits(deadlineMs, maxPending), 0);
  }
  ~LinkLimits() {
    DVR_AUTO_SetLinkLimits(static_cast<int32_t>(CAutoRegServer::kDefaultLoginDeadlineMs),
                           CAutoRegServer::kDefaultMaxPendingLinks);
  }
  LinkLimits(const LinkLimits&) = delete;
  LinkLimits& operator=(const LinkLimits&) = delete;
};

// The test's own address of a connected socket, as the plug-in logs its peer.
std::string LocalAddress(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return "?";
  return "127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
}

// A registration link that records every packet it gets until the plug-in closes it.
class Impostor {
 public:
  explicit Impostor(uint16_t port) : fd_(devsim::ConnectTcp("127.0.0.1", port, kWaitMs)) {}
  ~Impostor() { devsim::CloseSocket(fd_); }
  Impostor(const Impostor&) = delete;
  Impostor& operator=(const Impostor&) = delete;

  bool ok() const { return fd_ >= 0; }
  std::string address() const { return LocalAddress(fd_); }
  bool Send(const Bytes& bytes) { return devsim::SendAll(fd_, bytes); }
  // True when the link was closed; `commands` gets the command byte of every packet the
  // plug-in sent before.
  bool ReadUntilClosed(std::vector<uint8_t>& commands) {
    devproto::PacketSplitter splitter;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
      uint8_t buffer[4096];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
      splitter.Feed(buffer, static_cast<size_t>(n));
      Packet packet;
      while (splitter.Next(packet) == devproto::PacketSplitter::State::Ready) commands.push_back(packet.command());
    }
  }

 private:
  int fd_;
};

// How many of the links the plug-in has closed, waiting until `expected` are (or the
// bound of kWaitMs has passed). Links found closed are marked with -1.
size_t WaitClosedLinks(std::vector<int>& fds, size_t expected) {
  size_t closed = 0;
  for (int fd : fds) closed += fd < 0 ? 1 : 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (closed < expected) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    std::vector<pollfd> polls;
    for (int fd : fds) {
      if (fd >= 0) polls.push_back({fd, POLLIN, 0});
    }
    if (poll(polls.data(), polls.size(), static_cast<int>(left.count())) <= 0) break;
    for (const pollfd& p : polls) {
      if (p.revents == 0) continue;
      uint8_t byte;
      if (recv(p.fd, &byte, 1, MSG_DONTWAIT) > 0) continue;  // the plug-in sends nothing to them
      for (int& fd : fds) {
        if (fd == p.fd) {
          devsim::CloseSocket(fd);
          fd = -1;
          ++closed;
        }
      }
    }
  }
  return closed;
}

TEST(RegistrationHostile, ImpostorOfALiveDeviceGetsNoLoginAndNoMember) {
  LogCapture log;
  PluginRig rig({{kId, 2, "admin", "secret"}});
  SimDevice owner(kId, 2, rig.port());
  ASSERT_TRUE(owner.Start());
  ASSERT_TRUE(owner.WaitOnline());
  ASSERT_TRUE(rig.WaitStates({0, 1}));

  for (const char* name : {kId, "cam-h"}) {
    SCOPED_TRACE(name);
    Impostor impostor(rig.port());
    ASSERT_TRUE(impostor.ok());
    ASSERT_TRUE(impostor.Send(Registration(name, 0)));
    std::vector<uint8_t> commands;
    EXPECT_TRUE(impostor.ReadUntilClosed(commands));
    EXPECT_TRUE(commands.empty()) << "the impostor got " << commands.size() << " packets";
    EXPECT_TRUE(log.WaitFor({"\"CAM-H\"", "registration from " + impostor.address() + " refused",
                             "the main link from 127.0.0.1:", "is alive"}));
  }
  // The device keeps its member and its requests.
  EXPECT_EQ(rig.States(), (std::vector<int>{0, 1}));
  Fence(rig, owner, 1, 4242);
}

// Both ways a main link goes: its device closes it, or it stays silent past its receive
// time-out (60 s on the test's clock). Before, a newcomer is refused; after, it is taken.
TEST(RegistrationHostile, NewMainLinkIsTakenOnlyOnceTheOldOneIsGone) {
  platform::ManualClock clock(1'000'000'000);
  platform::SetClockSource(&clock);
  struct ClockReset {
    ~ClockReset() { platform::SetClockSource(nullptr); }
  } reset;
  enum class Gone { Closed, Silent };
  for (Gone gone : {Gone::Closed, Gone::Silent}) {
    SCOPED_TRACE(gone == Gone::Closed ? "closed by its device" : "silent past its time-out");
    LogCapture log;
    PluginRig rig({{kId, 2, "admin", "secret"}});
    auto old = std::make_unique<RawDevice>(rig.port());
    ASSERT_TRUE(old->Send(Registration(kId, 0)));
    ASSERT_FALSE(old->NextOf(0xA0).empty());

    {
      Impostor early(rig.port());
      ASSERT_TRUE(early.Send(Registration(kId, 0)));
      std::vector<uint8_t> commands;
      EXPECT_TRUE(early.ReadUntilClosed(commands));
      EXPECT_TRUE(commands.empty());
    }

    if (gone == Gone::Closed) {
      old.reset();
    } else {
      clock.Advance(60'001);
    }
    ASSERT_TRUE(log.WaitFor({"\"CAM-H\" lost a link; all its links are closed"}));

    RawDevice next(rig.port());
    ASSERT_TRUE(next.Send(Registration(kId, 0)));
    EXPECT_EQ(next.NextOf(0xA0), LoadGolden("login_short.hex"));
  }
}

TEST(RegistrationHostile, LinksThatNeverRegisterAreClosedAtTheDeadline) {
  LogCapture log;
  PluginRig rig({{kId, 2}});
  {
    LinkLimits limits(200, 64);
    std::vector<int> fds;
    for (int i = 0; i < 6; ++i) fds.push_back(devsim::ConnectTcp("127.0.0.1", rig.port(), kWaitMs));
    // Talking without registering does not help.
    ASSERT_TRUE(devsim::SendAll(fds[0], Header(0xA1)));
    ASSERT_TRUE(devsim::SendAll(fds[1], Registration(kId, 0, 6)));
    EXPECT_EQ(WaitClosedLinks(fds, fds.size()), fds.size());
    EXPECT_TRUE(log.WaitFor({"registration link from 127.0.0.1:", "closed: no registration within 200 ms"}));
  }
  // The server still takes devices.
  SimDevice device(kId, 2, rig.port());
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitOnline());
  EXPECT_TRUE(rig.WaitStates({0, 1}));
}

TEST(RegistrationHostile, PendingLinksBeyondTheCapAreRefused) {
  LogCapture log;
  PluginRig rig({{kId, 2}});
  constexpr size_t kCap = 4;
  constexpr size_t kExtra = 3;
  LinkLimits limits(3'600'000, static_cast<int32_t>(kCap));
  std::vector<int> fds;
  for (size_t i = 0; i < kCap + kExtra; ++i) fds.push_back(devsim::ConnectTcp("127.0.0.1", rig.port(), kWaitMs));
  EXPECT_EQ(WaitClosedLinks(fds, kExtra), kExtra);
  EXPECT_TRUE(log.WaitFor({"registration link from 127.0.0.1:", "refused: 4 links wait for their registration already",
                           "(at most 4)"}));

  // The pending links end (a name nobody has): the cap lets the next one in.
  for (int fd : fds) {
    if (fd >= 0) {
      EXPECT_TRUE(devsim::SendAll(fd, Registration("NOBODY", 0)));
    }
  }
  EXPECT_EQ(WaitClosedLinks(fds, fds.size()), fds.size());
  SimDevice device(kId, 2, rig.port());
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitOnline());
  EXPECT_TRUE(rig.WaitStates({0, 1}));
}

TEST(RegistrationHostile, LinkLimitsHaveTheClientsDeadlineAndACap) {
  EXPECT_EQ(CAutoRegServer::kDefaultLoginDeadlineMs, relayhub::CProxyServer::Options{}.loginTimeoutMs);
  EXPECT_EQ(CAutoRegServer::kDefaultLoginDeadlineMs, 10000);
  EXPECT_EQ(CAutoRegServer::kDefaultMaxPendingLinks, 64);
  struct Case {
    int32_t deadlineMs, maxPending, result;
  };
  const Case cases[] = {{0, 64, -1}, {3'600'001, 64, -1}, {200, 0, -1}, {200, 4097, -1},
                        {1, 1, 0},   {3'600'000, 4096, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(DVR_AUTO_SetLinkLimits(c.deadlineMs, c.maxPending), c.result) << c.deadlineMs << "/" << c.maxPending;
  }
  EXPECT_EQ(DVR_AUTO_SetLinkLimits(10000, 64), 0);
}

}  // namespace
}  // namespace tavix::enrollee::test
