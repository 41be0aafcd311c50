// The simulated device's web server: the rule file, the version mark, 404 for other paths,
// refused requests, and the port announced in the network settings.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>
#include <vector>

#include "sdk/devproto/ByteOrder.h"
#include "sim/devsim/DeviceServer.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/SocketUtil.h"
#include "sim/devsim/WebServer.h"
#include "tests/sim/devsim/TestPeers.h"

namespace tavix::devsim::test {
namespace {

// Sends the bytes and reads until the server closes.
std::string Exchange(uint16_t port, const std::string& request) {
  int fd = ConnectTcp("127.0.0.1", port, kWaitMs);
  if (fd < 0) return {};
  SendAll(fd, std::vector<uint8_t>(request.begin(), request.end()));
  // A read error ends the loop like a close does, and the bytes received up to then are still
  // returned.
  std::string answer;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(n));
  CloseSocket(fd);
  return answer;
}

// Skips the four characters of the blank line. An answer without a blank line gives the same empty
// string as an answer with an empty body.
std::string Body(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

TEST(WebServerTest, ServesTheRuleFileAndTheVersionMark) {
  DeviceProfile profile;
  profile.firmware = "3.1.4";
  profile.ruleFile = "[CfgFunction]\r\nFUNC_Test=1\r\n";
  DeviceServer::Settings settings;
  // Port 0 lets the system choose. The number in use is known after Start, from webPort().
  settings.webPort = 0;
  DeviceServer server(settings, profile);
  ASSERT_TRUE(server.Start());
  ASSERT_NE(server.webPort(), 0);

  const std::string rule = Exchange(server.webPort(), "GET /local.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(rule.substr(0, 15), "HTTP/1.0 200 OK");
  EXPECT_EQ(Body(rule), profile.ruleFile);
  // The version in the script comes from the profile's firmware text, here 3.1.4.
  EXPECT_NE(Body(Exchange(server.webPort(), "GET /olp.js HTTP/1.0\r\n\r\n")).find("#version=3.1.4' "),
            std::string::npos);
  // An unknown path and a refused request are told apart by status: 404 for a GET of a path that
  // is not served, 400 for a POST even to a path that is.
  EXPECT_EQ(Exchange(server.webPort(), "GET /index.html HTTP/1.1\r\n\r\n").substr(0, 12), "HTTP/1.0 404");
  EXPECT_EQ(Exchange(server.webPort(), "POST /local.png HTTP/1.1\r\n\r\n").substr(0, 12), "HTTP/1.0 400");
  // A head that never ends within the bound gets no answer.
  EXPECT_EQ(Exchange(server.webPort(), "GET /" + std::string(WebServer::kMaxHeadBytes + 10, 'a')), "");

  const auto network = server.config().Get(kNetwork, devproto::kDeviceWide);
  ASSERT_TRUE(network);
  // The network record must carry the port the server really listens on, not the 0 from the
  // settings.
  EXPECT_EQ(devproto::ReadU16(&(*network)[kNetworkHttpPortAt]), server.webPort());
  server.Stop();
}

TEST(WebServerTest, BothBodiesAreSettableBeforeAndWhileItRuns) {
  DeviceServer::Settings settings;
  settings.webPort = 0;
  DeviceServer server(settings, DeviceProfile{});
  server.SetRuleFile("[PlayFunc]\r\nInsert_GPS=1\r\n");
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(Body(Exchange(server.webPort(), "GET /local.png HTTP/1.0\r\n\r\n")), "[PlayFunc]\r\nInsert_GPS=1\r\n");

  struct Case {
    const char* path;
    std::string body;
  };
  // Ten megabytes, 10485760 bytes, far more than one read of Exchange returns, so the answer has
  // to be sent and gathered in many pieces.
  std::string large(10 * 1024 * 1024, 'x');
  // The first letter of each 4096-byte block moves on through the alphabet: 'a' at 0, 'b' at 4096,
  // and 'a' again at 26 * 4096 = 106496. Neighbouring blocks in the wrong order thus change the
  // body, which plain 'x' would hide.
  for (size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>('a' + (i / 4096) % 26);
  // The cases share one running server and their order matters: the empty rule file follows the
  // large one and must replace it completely.
  const Case cases[] = {
      {"/local.png", large},
      {"/local.png", ""},
      {"/olp.js", "var olpVersion = '#version=9.9.9' ;\n" + std::string(2000, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.body.size()));
    if (std::string(c.path) == "/local.png") {
      server.SetRuleFile(c.body);
    } else {
      server.SetWebScript(c.body);
    }
    const std::string answer = Exchange(server.webPort(), std::string("GET ") + c.path + " HTTP/1.1\r\n\r\n");
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(c.body.size()) + "\r\n"), std::string::npos);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both bodies on a mismatch,
    // megabytes of them.
    EXPECT_TRUE(Body(answer) == c.body);
  }
  server.Stop();
}

TEST(WebServerTest, RequestPathsAreCheckedStrictly) {
  struct Case {
    std::string head;
    std::optional<std::string> path;
  };
  // No value means the request is refused. A head needs its closing blank line, the method GET,
  // HTTP/1.0 or 1.1, and a path without spaces or control characters. In the absolute form the
  // scheme, in either case, and the host are cut off, and a missing path becomes "/".
  const std::vector<Case> cases = {
      {"GET /local.png HTTP/1.1\r\n\r\n", "/local.png"},
      {"GET /olp.js HTTP/1.0\r\nHost: x\r\n\r\n", "/olp.js"},
      {"GET local.png HTTP/1.1\r\n\r\n", std::nullopt},
      {"GET  HTTP/1.1\r\n\r\n", std::nullopt},
      {"GET /a b HTTP/1.1\r\n\r\n", std::nullopt},
      {"GET /a HTTP/2\r\n\r\n", std::nullopt},
      {"HEAD /a HTTP/1.1\r\n\r\n", std::nullopt},
      {"GET /a\x01 HTTP/1.1\r\n\r\n", std::nullopt},
      {"GET /a HTTP/1.1", std::nullopt},
      {"GET http://127.0.0.1:8080/local.png HTTP/1.1\r\nCSeq: 7\r\n\r\n", "/local.png"},
      {"GET HTTP://127.0.0.1 HTTP/1.1\r\n\r\n", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(WebServer::RequestPath(c.head), c.path);
  }
}

// The picture transfer matches an answer to its request by "CSeq": it comes back.
TEST(WebServerTest, ARequestsNumberComesBackWithItsAnswer) {
  // The header name matches in any case. A value that is not a plain number counts as absent, so
  // "1x" gives an empty string and not "1".
  EXPECT_EQ(WebServer::RequestNumber("GET /a HTTP/1.1\r\ncseq: 12\r\n\r\n"), "12");
  EXPECT_EQ(WebServer::RequestNumber("GET /a HTTP/1.1\r\nCSeq: 1x\r\n\r\n"), "");
  EXPECT_EQ(WebServer::RequestNumber("GET /a HTTP/1.1\r\n\r\n"), "");
  const std::string answer = WebServer::Response("/local.png", "[PlayFunc]\n", "", "12");
  EXPECT_NE(answer.find("\r\nCSeq: 12\r\n"), std::string::npos);
  // Without a request number the answer must not contain the header at all, not even an empty one.
  EXPECT_EQ(WebServer::Response("/local.png", "x", "").find("CSeq"), std::string::npos);
}

}  // namespace
}  // namespace tavix::devsim::test
