// Logging in and out: credentials, refusals, unreachable and stalled devices.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/Clock.h"
#include "sdk/devproto/SessionPackets.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"

namespace tavix::netsdk::test {
namespace {

// A loopback port that nothing listens on.
uint16_t ClosedPort() {
  // The address is value-initialised, so bind gets port 0 and the kernel picks a free port, which
  // getsockname then reads back. The socket never calls listen and is closed before the number is
  // returned, so a connect to that port is refused at once instead of waiting.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  close(fd);
  return ntohs(sa.sin_port);
}

TEST_F(NetSdkTest, LoginFillsTheDeviceInformationBytes) {
  NetSdkDeviceInfo info;
  // The struct is filled with 0xEE and error starts at -1, so a field that the login leaves
  // unwritten cannot pass for a filled one.
  std::memset(&info, 0xEE, sizeof info);
  int32_t error = -1;
  const int32_t login = Login(&info, &error);
  ASSERT_GT(login, 0);
  EXPECT_EQ(error, NETSDK_NOERROR);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_NOERROR);
  // The byte offsets below hold only for this layout. A change of the struct's size stops the
  // build here.
  static_assert(sizeof(NetSdkDeviceInfo) == 64);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
  // These numbers, like the serial, are those of Profile() in the fixture, so the two have to be
  // changed together.
  EXPECT_EQ(bytes[48], 4);   // alarm inputs
  EXPECT_EQ(bytes[49], 2);   // alarm outputs
  EXPECT_EQ(bytes[51], 31);  // device type code
  EXPECT_EQ(bytes[52], 4);   // channels
  EXPECT_STREQ(reinterpret_cast<const char*>(info.serialNumber), "TVX0042");
  EXPECT_TRUE(server_->WaitForSessions(1, kWaitMs));

  EXPECT_EQ(NetSdk_Logout(login), 1);
  EXPECT_TRUE(server_->WaitForSessions(0, kWaitMs));
  // The first logout took the handle away, so the second one finds nothing and fails as a bad
  // handle.
  EXPECT_EQ(NetSdk_Logout(login), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_HANDLE);
}

// The error argument of NetSdk_LoginEx carries the exact reason of a refusal, while
// NetSdk_GetLastError gives the same NETSDK_ERR_LOGIN for each case here.
TEST_F(NetSdkTest, RefusedLoginsGiveTheirErrorCodes) {
  struct Case {
    const char* name;
    std::string user;
    std::string password;
    // With nullopt the server judges the credentials itself. With a value it refuses even good
    // ones, as in the last three cases, which log in with admin and 12345.
    std::optional<uint8_t> refusal;
    int32_t error;
  };
  const std::vector<Case> cases = {
      {"wrong password", "admin", "54321", std::nullopt, NETSDK_LOGIN_WRONG_PASSWORD},
      {"password prefix", "admin", "1234", std::nullopt, NETSDK_LOGIN_WRONG_PASSWORD},
      {"unknown user", "guest", "12345", std::nullopt, NETSDK_LOGIN_UNKNOWN_USER},
      {"long-form user", "a-rather-long-user-name", "12345", std::nullopt, NETSDK_LOGIN_UNKNOWN_USER},
      {"too many sessions", "admin", "12345", uint8_t(devproto::LoginRefusal::TooManySessions), NETSDK_LOGIN_ALREADY},
      {"locked", "admin", "12345", uint8_t(devproto::LoginRefusal::UserLocked), NETSDK_LOGIN_LOCKED},
      {"busy", "admin", "12345", uint8_t(devproto::LoginRefusal::DeviceBusy), NETSDK_LOGIN_BUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_->RefuseLogins(c.refusal);
    // Reset on each pass, so that a code left by the previous case cannot match.
    int32_t error = -1;
    EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", server_->port(), c.user.c_str(), c.password.c_str(), 0, nullptr, nullptr,
                             &error),
              0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LOGIN);
  }
  EXPECT_EQ(server_->sessions(), 0u);
}

TEST_F(NetSdkTest, ClosedPortIsRefusedWithoutWaitingForTheTimeOut) {
  // With one attempt of up to 60 s, a refusal mistaken for silence would last a minute, so the
  // elapsed time tells the two apart.
  ASSERT_EQ(NetSdk_SetConnectTime(60000, 1), 1);
  const int64_t start = platform::MonotonicMs();
  int32_t error = -1;
  EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", ClosedPort(), "admin", "12345", 0, nullptr, nullptr, &error), 0);
  // No device answered, so the login reason is only NETSDK_LOGIN_OTHER. That the connection failed
  // shows in the last error.
  EXPECT_EQ(error, NETSDK_LOGIN_OTHER);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_CONNECT);
  EXPECT_LT(platform::MonotonicMs() - start, 30000);  // far below the 60 s connect time
}

// Word 1 is the wait of operations, word 2 the connect time-out, word 3 the attempts; a
// preset's connect time never becomes a number of attempts.
TEST_F(NetSdkTest, NetworkParamWordsSetWaitConnectTimeAndAttempts) {
  // The indices count from 0, so word 1 of the comment above is words[0]. The attempts come from
  // words[2]. Were they taken from words[3], tries would read 50 instead of 2.
  NetSdkNetworkParam param{};
  param.words[0] = 5000;
  param.words[1] = 2000;
  param.words[2] = 2;
  param.words[3] = 50;
  ASSERT_EQ(NetSdk_SetNetworkParam(&param), 1);
  int32_t connectMs = 0, tries = 0;
  ASSERT_EQ(NetSdk_GetConnectTime(&connectMs, &tries), 1);
  EXPECT_EQ(connectMs, 2000);
  EXPECT_EQ(tries, 2);
  NetSdkNetworkParam zero{};
  ASSERT_EQ(NetSdk_SetNetworkParam(&zero), 1);  // 0 keeps the current values
  ASSERT_EQ(NetSdk_GetConnectTime(&connectMs, &tries), 1);
  EXPECT_EQ(connectMs, 2000);
  EXPECT_EQ(tries, 2);
  NetSdk_SetConnectTime(3000, 1);
}

TEST_F(NetSdkTest, BadArgumentsAreRefused) {
  int32_t error = -1;
  // The other arguments of each call here are usable, so the refusal can only come from the null
  // address, the zero port or the 40-character password.
  EXPECT_EQ(NetSdk_LoginEx(nullptr, server_->port(), "admin", "12345", 0, nullptr, nullptr, &error), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", 0, "admin", "12345", 0, nullptr, nullptr, &error), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  // Credentials the protocol cannot carry never reach the device.
  const std::string longPassword(40, 'x');
  EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", longPassword.c_str(), 0, nullptr, nullptr, &error), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

// The server is up but holds back its answer, so this ends as NETSDK_ERR_TIMEOUT and not, as with
// a closed port, as NETSDK_ERR_CONNECT.
TEST_F(NetSdkTest, StalledDeviceTimesOutTheLoginWithTheConfiguredTime) {
  server_->SetStalled(true);
  ASSERT_EQ(NetSdk_SetConnectTime(200, 1), 1);
  int32_t error = -1;
  EXPECT_EQ(Login(nullptr, &error), 0);
  EXPECT_EQ(error, NETSDK_LOGIN_TIMEOUT);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_TIMEOUT);
  // The fixture's SetUp does not set a connect time, so the 200 ms limit is replaced here.
  NetSdk_SetConnectTime(3000, 1);
}

TEST_F(NetSdkTest, LateReplyOfATimedOutRequestDoesNotAnswerTheNextOne) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  server_->SetStalled(true);
  std::vector<uint8_t> buffer(131080);
  uint32_t length = 0;
  // The last argument is the wait in milliseconds. At 200 it runs out while the server is still
  // stalled.
  EXPECT_EQ(NetSdk_GetDevConfig(login, 15, buffer.data(), 1004, &length, 200), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_TIMEOUT);
  server_->SetStalled(false);  // the device now answers block 15 late
  // The time-out ended the login: its link is reported lost and takes no more requests.
  ASSERT_TRUE(recorder_.WaitDisconnects(1));
  // The device answers again and 3 s would be ample, yet the old handle fails as a lost link, not
  // as another time-out.
  EXPECT_EQ(NetSdk_GetDevConfig(login, 15, buffer.data(), 1004, &length, 3000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_LINK_LOST);
  // The handle outlives its link until logout, so this still returns 1.
  ASSERT_EQ(NetSdk_Logout(login), 1);
  const int32_t again = Login();
  ASSERT_GT(again, 0);
  // Block 17 is asked for before block 15 on purpose of the check: if the late answer to block 15
  // could reach this request, length would be 1004 instead of 280.
  ASSERT_EQ(NetSdk_GetDevConfig(again, 17, buffer.data(), 280, &length, 3000), 1);
  EXPECT_EQ(length, 280u);
  ASSERT_EQ(NetSdk_GetDevConfig(again, 15, buffer.data(), 1004, &length, 3000), 1);
  EXPECT_EQ(length, 1004u);
}

TEST_F(NetSdkTest, OperationsOnAStaleHandleAreRefused) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  ASSERT_EQ(NetSdk_Logout(login), 1);
  uint8_t buffer[12];
  uint32_t length = 0;
  EXPECT_EQ(NetSdk_QueryDevState(login, 0x101, buffer, sizeof buffer, &length, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_HANDLE);
  EXPECT_EQ(NetSdk_Ordinal85(login), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_HANDLE);
  // A new login never reuses the old handle value.
  const int32_t again = Login();
  ASSERT_GT(again, 0);
  EXPECT_NE(again, login);
}

// This is a plain TEST, so no fixture calls NetSdk_Init first, and tests that ran earlier have
// ended with NetSdk_Cleanup. The check for initialisation comes before the handle lookup, since
// Logout(1) reports NETSDK_ERR_NOT_INIT and not a bad handle.
TEST(NetSdkWithoutInit, OperationsSayNotInitialised) {
  EXPECT_EQ(NetSdk_LoginEx("127.0.0.1", 1, "admin", "12345", 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NOT_INIT);
  EXPECT_EQ(NetSdk_Logout(1), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NOT_INIT);
}

}  // namespace
}  // namespace tavix::netsdk::test
