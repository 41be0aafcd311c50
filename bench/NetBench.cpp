// Platform messages parsed per second and loopback round trips per second through the
// polling TCP server, each beside a minimal baseline; the ratio is reported as a counter.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "net/CFLClientUnitOperations.h"
#include "net/CFLOperationTable.h"
#include "net/TPTCPServer.h"

namespace {

using namespace tavix::net;

// Both parse benchmarks and both loopback benchmarks use this same text, so each pair is compared
// on equal bytes. The returned string is a copy that outlives the message object.
std::string LoginRequest() {
  CFLCULoginRequest m;
  m.serverAddress = "127.0.0.1";
  m.serverPort = 9000;
  m.id = 42;
  m.username = "operator";
  m.password = "secret";
  m.Encode();
  return std::string(m.GetEncoded(), static_cast<size_t>(m.GetEncodedLength()));
}

// The baseline: a plain HTTP request parse with the same header count (start line, each
// header split into name and value, content length read, body located), storing nothing.
size_t BaselineParse(std::string_view text) {
  size_t end = text.find("\r\n\r\n");
  if (end == std::string_view::npos) return 0;
  size_t pos = text.find("\r\n") + 2;
  size_t contentLength = 0;
  // The last header's line break starts at end, so after that line pos is end + 2 and the loop
  // stops. With "A", one header "B:1" and the blank line, end is 6 and pos goes from 3 to 8.
  while (pos < end + 2) {
    const size_t next = text.find("\r\n", pos);
    const std::string_view line = text.substr(pos, next - pos);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && line.substr(0, colon) == "Content-Length") {
      // Characters other than digits are skipped, so the space after the colon does no harm: " 42"
      // gives 42.
      for (char c : line.substr(colon + 1)) {
        if (c >= '0' && c <= '9') contentLength = contentLength * 10 + static_cast<size_t>(c - '0');
      }
    }
    pos = next + 2;
  }
  // The four bytes are the line break of the last header and the blank line; the sum is the length
  // of the whole message as its header states it.
  return end + 4 + contentLength;
}

// Keeps its own clock because it runs inside another benchmark's function, where the library's
// timing belongs to that benchmark. A run of 0.1 s would give 2,000,000 parses per second.
double BaselineRate(const std::string& text) {
  constexpr int kRuns = 200000;
  const auto start = std::chrono::steady_clock::now();
  size_t sum = 0;
  for (int i = 0; i < kRuns; ++i) {
    sum += BaselineParse(text);
    benchmark::DoNotOptimize(sum);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return kRuns / seconds;
}

void BM_ParsePlatformMessage(benchmark::State& state) {
  const std::string text = LoginRequest();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // A new message object is made in each iteration, so its creation is part of the measured
    // rate, while the baseline creates nothing.
    CFLMessage* m = CFLCreateRequest("cuLogin");
    m->AddRef();
    benchmark::DoNotOptimize(m->Decode(text.data(), static_cast<int>(text.size())));
    m->Release();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = static_cast<double>(state.iterations()) / std::max(seconds, 1e-9);
  // Called after the state loop has ended, so these 200,000 parses stay out of this benchmark's
  // reported time.
  const double baseline = BaselineRate(text);
  state.SetItemsProcessed(state.iterations());
  state.counters["baseline_per_s"] = baseline;
  // Above 1 the message parser is faster than the baseline; 0.5 means half its rate.
  state.counters["ratio_to_baseline"] = rate / baseline;
}
BENCHMARK(BM_ParsePlatformMessage);

void BM_ParseBaseline(benchmark::State& state) {
  const std::string text = LoginRequest();
  for (auto _ : state) benchmark::DoNotOptimize(BaselineParse(text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseBaseline);

// Sends each received piece back as it came, without waiting for a whole message; RoundTrip puts
// the pieces together. The server needs its listener at construction, so the server pointer is
// filled in afterwards.
class Echo : public ITPListener {
 public:
  int onData(uintptr_t, uint32_t clientId, const char* data, int length) override {
    reply.assign(data, static_cast<size_t>(length));
    server->Send(clientId, reply.data(), static_cast<int>(reply.size()));
    return 0;
  }
  int onClose(uintptr_t, uint32_t) override { return 0; }
  int onConnect(uintptr_t, uint32_t, const char*, uint16_t) override { return 0; }
  int onSendProgress(uintptr_t, uint32_t, uint32_t, int) override { return 0; }
  int onQueueLevel(uintptr_t, int, int, int) override { return 0; }
  int onTimer(uint32_t, uintptr_t) override { return 0; }
  TPTCPServer* server = nullptr;
  std::string reply;
};

// Takes the port in host byte order and hands the socket to the caller, who has to close it.
int ConnectLoopback(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  return fd;
}

bool RoundTrip(int fd, const std::string& message, std::string& buffer) {
  // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it SIGPIPE would end
  // the process.
  if (send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) return false;
  buffer.resize(message.size());
  size_t got = 0;
  // TCP may deliver the echo in pieces, for example 100 and then 200 bytes of 300. Asking only for
  // the rest fills the buffer exactly, and the byte count alone decides success.
  while (got < message.size()) {
    const ssize_t n = recv(fd, buffer.data() + got, message.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

void BM_LoopbackRoundTrip(benchmark::State& state) {
  Echo echo;
  auto* server = new TPTCPServer(&echo, nullptr, 0);
  server->AddRef();
  // Has to be set before the poller thread starts, since onData sends through this pointer.
  echo.server = server;
  server->SetTimeouts(0, 1000);
  // Port 0 lets the system pick a free port, which GetLocalPort then supplies for the connection.
  server->Listen("127.0.0.1", 0);
  std::atomic<bool> running{true};
  std::thread poller([&] {
    while (running.load()) server->Poll();
  });
  const int fd = ConnectLoopback(server->GetLocalPort());
  const std::string message = LoginRequest();
  std::string buffer;
  for (auto _ : state) {
    if (!RoundTrip(fd, message, buffer)) state.SkipWithError("round trip failed");
  }
  state.SetItemsProcessed(state.iterations());
  // The poller must be joined before Release, because its loop calls Poll on the server until it
  // sees the flag.
  running.store(false);
  poller.join();
  close(fd);
  server->Release();
}
// The work is shared with a second thread and this one mostly waits in recv, so wall time is
// measured rather than this thread's CPU time.
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime();

// The baseline: a blocking echo thread on a plain socket.
void BM_LoopbackRoundTripBaseline(benchmark::State& state) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  // Listening before the thread starts lets the client connect even if accept has not been reached
  // yet.
  listen(listener, 1);
  socklen_t len = sizeof(addr);
  // The port was left at 0 for bind, so the one chosen is read back into addr.
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::thread echo([listener] {
    const int peer = accept(listener, nullptr, nullptr);
    char buffer[65536];
    while (true) {
      const ssize_t n = recv(peer, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      send(peer, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
    }
    close(peer);
  });
  const int fd = ConnectLoopback(ntohs(addr.sin_port));
  const std::string message = LoginRequest();
  std::string buffer;
  for (auto _ : state) {
    if (!RoundTrip(fd, message, buffer)) state.SkipWithError("round trip failed");
  }
  state.SetItemsProcessed(state.iterations());
  // Closing the client socket makes the echo thread's recv return 0 and its loop end. Joining
  // first would wait forever.
  close(fd);
  echo.join();
  close(listener);
}
BENCHMARK(BM_LoopbackRoundTripBaseline)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
