/*
 * Turns IPv4 numbers into dotted text and finds the local address that would be used to reach a
 * host. The conversions take the same address in two byte orders and must agree. The lookup
 * answers failures with an empty text, and its asynchronous form hands the same result to a
 * callback on another thread. The tests use loopback addresses and names that cannot resolve.
 */
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ui/base/AddressText.h"

namespace tavix {
namespace {

TEST(AddressTextTest, DottedTextOfBothByteOrders) {
  struct Case {
    uint32_t stored;  // first octet in the lowest byte
    uint32_t value;   // first octet in the highest byte
    const char* text;
  };
  const std::vector<Case> cases = {
      {0x0A01A8C0u, 0xC0A8010Au, "192.168.1.10"},
      {0x0100007Fu, 0x7F000001u, "127.0.0.1"},
      {0x00000000u, 0x00000000u, "0.0.0.0"},
      {0xFEFFFFFFu, 0xFFFFFFFEu, "255.255.255.254"},
      {0x04030201u, 0x01020304u, "1.2.3.4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IpToString(c.stored), c.text);
    EXPECT_EQ(IpValueToString(c.value), c.text);
  }
}

TEST(AddressTextTest, LocalAddressOfLoopbackRoutes) {
  EXPECT_EQ(GetLocalAddressFor("127.0.0.1", 80), "127.0.0.1");
  EXPECT_EQ(GetLocalAddressFor("127.0.0.1", 0), "127.0.0.1");
  // Which loopback address is chosen depends on the system's routing, so only the "127." part is
  // checked.
  const std::string other = GetLocalAddressFor("127.0.0.5", 9);
  EXPECT_EQ(other.rfind("127.", 0), 0u) << other;
}

// The entry with a zero byte is given its length, 14, because otherwise the string would end at
// the zero and be a valid address.
TEST(AddressTextTest, UnresolvableAndMalformedHostsGiveEmptyText) {
  const std::vector<std::string> hosts = {
      "",
      "no-such-host.invalid",
      "NO-SUCH-HOST.INVALID",
      "999.1.1.1",
      "1.2.3.4.5",
      "not a host!",
      "bad..name",
      std::string("127.0.0.1\0junk", 14),
      "\xC3\xA4.example",
  };
  for (const auto& host : hosts) {
    EXPECT_EQ(GetLocalAddressFor(host, 80), "") << host;
  }
  EXPECT_EQ(GetLocalAddressFor("127.0.0.1", -1), "");
  EXPECT_EQ(GetLocalAddressFor("127.0.0.1", 65536), "");
}

TEST(AddressTextTest, AsyncFormDeliversOnAnotherThread) {
  struct Result {
    std::string address;
    std::thread::id thread;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"127.0.0.1", "127.0.0.1"},
      {"no-such-host.invalid", ""},
  };
  for (const auto& [host, expected] : cases) {
    // Shared, so that the callback keeps the promise alive until it has finished with it.
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    GetLocalAddressForAsync(host, 554, [promise](std::string address) {
      promise->set_value({std::move(address), std::this_thread::get_id()});
    });
    // Waits for the callback, so a failed lookup has to call back too.
    const Result r = future.get();
    EXPECT_EQ(r.address, expected) << host;
    EXPECT_NE(r.thread, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace tavix
