// The device command sender against devsim on loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/alarms/CDeviceCommand.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix {
namespace {

// Holds what the sender passed to its control function in the latest call.
struct SeenControl {
  int32_t type = 0;
  std::vector<int32_t> record;
  int32_t waitMs = 0;
  int calls = 0;
};
// Global because the control function is a plain function that carries no state of its own.
SeenControl gSeen;

// Notes the arguments and then makes the real call, so the simulated device still switches and its
// answer reaches the sender.
int32_t RecordingControl(int32_t login, int32_t type, const void* buffer, int32_t waitMs) {
  ++gSeen.calls;
  gSeen.type = type;
  // Sized before the copy: three 32-bit values take the 12 bytes copied next.
  gSeen.record.assign(3, 0);
  std::memcpy(gSeen.record.data(), buffer, 12);
  gSeen.waitMs = waitMs;
  return NetSdk_ControlDevice(login, type, buffer, waitMs);
}

TEST(DeviceCommand, SwitchesAnAlarmOutputOfDevsimWithTheFirstTimeoutWord) {
  devsim::DeviceProfile profile;
  profile.alarmOutputs = 2;
  profile.user = "admin";
  profile.password = "12345";
  devsim::DeviceServer server(devsim::DeviceServer::Settings{}, profile);
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  const int32_t login = NetSdk_LoginEx("127.0.0.1", server.port(), "admin", "12345", 0, nullptr, nullptr, nullptr);
  ASSERT_GT(login, 0);

  CDeviceCommand command;
  EXPECT_EQ(command.WaitMs(), 3000);
  // The first of the five values becomes the wait time, replacing the default of 3000 checked
  // above.
  command.Set({13000, 5000, 5, 1000, 5000});
  command.SetControlFunction(&RecordingControl);

  struct Case {
    int32_t output;
    int32_t state;
    int result;
    std::vector<uint8_t> outputs;
  };
  const Case cases[] = {
      {1, 1, 0, {0, 1}},
      {0, 1, 0, {1, 1}},
      {1, 0, 0, {1, 0}},
      {2, 1, -1, {1, 0}},  // devsim has no third output
  };
  // The cases build on each other, as the device keeps its outputs: {0, 1}, then {1, 1}, then {1,
  // 0}. The refused last case leaves them unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(command.SetAlarmOutput(login, c.output, c.state), c.result);
    EXPECT_EQ(gSeen.type, 101);
    EXPECT_EQ(gSeen.record, (std::vector<int32_t>{12, c.output, c.state}));
    EXPECT_EQ(gSeen.waitMs, 13000);
    EXPECT_EQ(server.alarmOutputs(), c.outputs);
  }
  EXPECT_EQ(command.SetAlarmOutput(login + 1000, 0, 1), -1) << "an unknown login";
  NetSdk_Cleanup();
  // The login that worked above is refused once the SDK is shut down.
  EXPECT_EQ(command.SetAlarmOutput(login, 0, 0), -1) << "after the SDK's cleanup";
  server.Stop();
}

}  // namespace
}  // namespace tavix
