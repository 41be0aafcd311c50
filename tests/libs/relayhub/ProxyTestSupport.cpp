/*
 * Drives the proxy from outside with a TCP client that turns received bytes back into packets,
 * builds device records and login packets, and reaches into a loaded test plug-in through its
 * exported functions. RawClient collects bytes in a splitter, so packets may arrive in pieces or
 * several at once; Read and WaitClosed share the flag that marks the end of the stream. Time
 * limits use the steady clock, so a manual platform clock does not affect them. The hooks may be
 * called only after Bind has returned true, and Bind needs the module to be loaded already.
 */
#include "ProxyTestSupport.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "sdk/devproto/SessionPackets.h"

#include "tests/BuildPaths.h"

namespace tavix::relayhub::test {

// The condition is tested at least once, even with a timeout of 0, and once more after the last
// sleep, so a change during that sleep still counts.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

RawClient::~RawClient() { Close(); }

bool RawClient::Connect(uint16_t port) {
  Close();
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  closed_ = false;
  // Bytes left from an earlier connection would shift the packet boundaries of the new one.
  splitter_.Reset();
  // On failure the socket stays in fd_ and is closed by the next Connect, by Close or by the
  // destructor.
  return fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool RawClient::Send(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the peer into a false result; otherwise SIGPIPE would end the test program.
    const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<devproto::Packet> RawClient::Read(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    devproto::Packet packet;
    // Asked before the socket: one recv may have brought several packets, and whole packets
    // already received are still handed out after the peer has closed.
    if (splitter_.Next(packet) == devproto::PacketSplitter::State::Ready) return packet;
    if (closed_ || fd_ < 0) return std::nullopt;
    // The limit is for the whole packet, not for each recv. With 200 ms, a first piece after 150
    // ms leaves 50 ms for the rest.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
    uint8_t buffer[8192];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed_ = true;
      return std::nullopt;
    }
    splitter_.Feed(buffer, static_cast<size_t>(n));
  }
}

bool RawClient::WaitClosed(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!closed_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fd_ < 0) return closed_;
    pollfd p{fd_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
    // give up.
    if (poll(&p, 1, static_cast<int>(left.count())) != 1) continue;
    uint8_t buffer[8192];
    // Bytes read here are dropped and never reach the splitter, so Read cannot return them later.
    // A connection error counts as closed, just like a normal end.
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) closed_ = true;
  }
  return true;
}

void RawClient::Close() {
  if (fd_ >= 0) close(fd_);
  // Makes a second Close harmless. closed_ is left alone, as it records only what the peer did.
  fd_ = -1;
}

bool CopyModule(const std::string& from, const std::filesystem::path& folder, const std::string& name) {
  // With an error code the copy reports failure through the result instead of throwing.
  std::error_code error;
  std::filesystem::copy_file(from, folder / name, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

ProxyDeviceRecord MakeRecord(uint16_t registrationPort, const std::string& user, const std::string& password,
                             const std::string& name, uint16_t clientPort, int32_t combinedChannels) {
  // The zeroed record and the copies limited to size - 1 keep every string terminated; a longer
  // one is cut.
  ProxyDeviceRecord r{};
  std::strncpy(r.registrationIp, "127.0.0.1", sizeof r.registrationIp - 1);
  r.registrationPort = registrationPort;
  std::strncpy(r.userName, user.c_str(), sizeof r.userName - 1);
  std::strncpy(r.password, password.c_str(), sizeof r.password - 1);
  std::strncpy(r.registrationName, name.c_str(), sizeof r.registrationName - 1);
  std::strncpy(r.clientIp, "127.0.0.1", sizeof r.clientIp - 1);
  r.clientPort = clientPort;
  r.memberChannels = combinedChannels;
  r.combinedChannels = combinedChannels;
  r.streamOption = 0;
  return r;
}

std::vector<uint8_t> LoadHex(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty result, so the comparison in the test fails.
  std::ifstream in(path);
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find returns npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "libs" / "relayhub" / "golden" / name;
}

FixtureHooks::~FixtureHooks() {
  if (module) dlclose(module);
}

bool FixtureHooks::Bind(const std::filesystem::path& path) {
  // RTLD_NOLOAD never loads anything: it gives null unless the module is already in the process,
  // and otherwise adds a reference to it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  // The old reference is dropped after the new one is held, so binding the same module again
  // cannot unload it in between.
  if (module) dlclose(module);
  module = handle;
  reportState = reinterpret_cast<int (*)(int32_t)>(dlsym(handle, "Fixture_ReportState"));
  deliver = reinterpret_cast<int (*)(uint32_t, uint32_t, const uint8_t*, int32_t, int32_t)>(
      dlsym(handle, "Fixture_Deliver"));
  holdParse = reinterpret_cast<void (*)(int32_t)>(dlsym(handle, "Fixture_HoldParse"));
  waitHeld = reinterpret_cast<int (*)(int32_t)>(dlsym(handle, "Fixture_WaitHeld"));
  counter = reinterpret_cast<int (*)(int32_t)>(dlsym(handle, "Fixture_Counter"));
  record = reinterpret_cast<int (*)(int32_t, PluginDeviceRecord*)>(dlsym(handle, "Fixture_Record"));
  return reportState && deliver && holdParse && waitHeld && counter && record;
}

devproto::Packet LoginPacket(const std::string& user, const std::string& password) {
  auto packet = devproto::EncodeLoginRequest({user, password, 0});
  // If the encoder rejects the credentials, a bare login command is sent in their place.
  return packet ? *packet : devproto::Packet(devproto::cmd::kLogin);
}

}  // namespace tavix::relayhub::test
