// A listener whose accept notice closes that same listener: the close must not wait for
// the notice that is running it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "libs/relayhub/net/CNetEngine.h"
#include "libs/relayhub/net/CTcpServer.h"
#include "platform/Events.h"

namespace tavix::relaynet {
namespace {

class ClosingHandler : public INetHandler {
 public:
  int OnReceive(void*, int, const uint8_t*, size_t length) override { return static_cast<int>(length); }
  int OnIdle(void*, int, uint8_t*, size_t) override { return 1; }
  void OnSent(void*, int, int32_t) override {}
  int OnAccept(void*, int, const char*, uint16_t) override {
    server->Close();  // from inside the server's own notice
    closed.Set();
    return 1;
  }
  void OnDisconnect(void*, int) override {}
  void OnConnect(void*, int) override {}

  CTcpServer* server = nullptr;
  platform::CEvent closed{true, false};
};

TEST(AcceptCloseTest, AListenerClosedFromItsOwnAcceptNoticeDoesNotDeadlock) {
  CNetEngine* engine = CNetEngine::Create(1, 1);
  ASSERT_NE(engine, nullptr);
  {
    ClosingHandler handler;
    CTcpServer server(engine, &handler);
    handler.server = &server;
    ASSERT_EQ(server.Listen("127.0.0.1", 0), 1);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(server.socket(), reinterpret_cast<sockaddr*>(&address), &length), 0);

    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(handler.closed.Wait(10000));
    EXPECT_EQ(server.socket(), -1);
    // The engine's threads are free again: the engine stops within its bound.
    close(client);
  }
  EXPECT_EQ(CNetEngine::Destroy(engine, 5000), 1);
}

}  // namespace
}  // namespace tavix::relaynet
