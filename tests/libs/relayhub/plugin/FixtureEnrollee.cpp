// A test plug-in of the auto-registration kind (and, under the tape kind's entry names, of
// an outside kind): instead of waiting for devices to register, it logs in to one
// simulated device (the first record's registration address) over a plain TCP connection
// and relays requests and replies. Test hooks (Fixture_*)
// let a test report states, inject device data, hold the parser and read counters.
// Built with FIXTURE_WITHOUT_CLEANUP it lacks its clean-up entry.
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/relayhub/PluginAbi.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/SessionPackets.h"

namespace {

// One open session. The reader thread uses fd and the callbacks until DVR_AUTO_CloseDevice joins
// it, so nothing here may be freed earlier. The callback fields have no lock: a host sets them
// before its first send, because the reader looks at them only once a queued request gets its
// reply.
struct Device {
  std::vector<PluginDeviceRecord> records;
  int fd = -1;
  // Kept for the whole session: DVR_AUTO_ParseCommand answers later logins from these bytes
  // without asking the device again.
  std::vector<uint8_t> loginReply;
  std::thread reader;
  std::mutex mutex;
  std::deque<uint32_t> waiting;  // guarded by mutex: link ids of requests awaiting replies
  PluginStateCallback state = nullptr;
  PluginDataCallbackEx data = nullptr;
  PluginAllocCallback alloc = nullptr;
  PluginDataCallback copyingData = nullptr;  // outside kinds: data always copied
  void* user = nullptr;
  // Set by the first heartbeat that reports, and by Fixture_ReportState, so that a heartbeat
  // cannot follow a state chosen by a test with its own online report.
  std::atomic<bool> reported{false};
};

// Fixture_ReportState and Fixture_Deliver hold this lock while the callback runs, which keeps the
// device from being deleted under them. A callback run that way must not open or close a device on
// the same thread, since the mutex is not recursive.
std::mutex g_mutex;
Device* g_device = nullptr;          // guarded by g_mutex: the device opened last
std::atomic<int> g_sendData{0};
std::atomic<int> g_closeCommands{0};
std::atomic<uint32_t> g_lastClosed{0};
std::atomic<int> g_opened{0};
std::atomic<int> g_closed{0};
std::mutex g_holdMutex;
std::condition_variable g_holdChanged;
bool g_hold = false;                 // guarded by g_holdMutex
std::atomic<int> g_held{0};

// send may take only part of the bytes, so the loop moves on by what was accepted. MSG_NOSIGNAL
// turns a connection closed by the peer into a false result instead of a SIGPIPE that ends the
// test process.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads one packet within the time, or gives an empty vector.
std::vector<uint8_t> ReadPacket(int fd, tavix::devproto::PacketSplitter& splitter, int timeoutMs) {
  // The splitter is asked before the socket, because bytes fed earlier may already hold a whole
  // packet. The timeout limits each wait for more bytes; a timeout, an error and a closed
  // connection all give the empty result.
  for (;;) {
    tavix::devproto::Packet packet;
    if (splitter.Next(packet) == tavix::devproto::PacketSplitter::State::Ready) return packet.Serialize();
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return {};
    uint8_t buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    splitter.Feed(buffer, static_cast<size_t>(n));
  }
}

void Deliver(Device* d, uint32_t linkId, uint32_t subId, const uint8_t* bytes, size_t size, bool copy) {
  const ProxyTarget target{linkId, subId};
  // Takes precedence over the other callback, so under the tape kind's names the copy flag has no
  // effect.
  if (d->copyingData != nullptr) {
    std::vector<uint8_t> block(bytes, bytes + size);
    d->copyingData(&target, 1, block.data(), static_cast<int32_t>(size), d->user);
    std::fill(block.begin(), block.end(), 0);  // reused at once: the proxy kept its copy
    return;
  }
  if (d->data == nullptr) return;
  if (copy) {
    std::vector<uint8_t> block(bytes, bytes + size);
    // The flag 1 goes with a block that dies when this function returns; the call below passes 0
    // with a block from the host's allocator, which this code does not free afterwards.
    d->data(&target, 1, block.data(), static_cast<int32_t>(size), 1, d->user);
    return;
  }
  // With no allocator, or when it gives null, the data is dropped without a report to the caller.
  auto* block = static_cast<uint8_t*>(d->alloc ? d->alloc(static_cast<int32_t>(size), 1) : nullptr);
  if (block == nullptr) return;
  std::memcpy(block, bytes, size);
  d->data(&target, 1, block, static_cast<int32_t>(size), 0, d->user);
}

// Runs on the device's own thread. It hands out every whole packet before it blocks in recv again,
// since one read may bring several packets. It ends when recv gives zero or an error, which the
// shutdown in DVR_AUTO_CloseDevice brings about.
void ReadLoop(Device* d) {
  tavix::devproto::PacketSplitter splitter;
  for (;;) {
    tavix::devproto::Packet packet;
    while (splitter.Next(packet) == tavix::devproto::PacketSplitter::State::Ready) {
      // Skipped before the queue is touched, so a heartbeat reply uses up no link id.
      if (packet.command() == tavix::devproto::cmd::kHeartbeatReply) continue;
      uint32_t linkId = 0;
      {
        std::lock_guard<std::mutex> lock(d->mutex);
        // A packet that no request waits for is dropped; there is no link to address it to.
        if (d->waiting.empty()) continue;
        linkId = d->waiting.front();
        d->waiting.pop_front();
      }
      const std::vector<uint8_t> bytes = packet.Serialize();
      // Called after the mutex is released, so that the host's callback may send another request:
      // DVR_AUTO_SendData takes the same mutex.
      Deliver(d, linkId, 0, bytes.data(), bytes.size(), false);
    }
    uint8_t buffer[4096];
    const ssize_t n = recv(d->fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    splitter.Feed(buffer, static_cast<size_t>(n));
  }
}

// Takes a numeric IPv4 address only, as inet_pton resolves no host names. On failure an opened
// socket is closed here, so the caller has nothing to clean up when it gets -1.
int Connect(const char* ip, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  if (fd < 0 || inet_pton(AF_INET, ip, &sa.sin_addr) != 1 ||
      connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TAVIX_PLUGIN_EXPORT int DVR_AUTO_Init(void) { return 0; }

#ifndef FIXTURE_WITHOUT_CLEANUP
TAVIX_PLUGIN_EXPORT int DVR_AUTO_Cleanup(void) { return 0; }
#endif

// Connects, logs in and waits for the reply before the device becomes visible to hooks. Only the
// first record is used for this; the others are kept for Fixture_Record. Each failure gives null
// with the socket closed and the device freed, and g_opened counts successes only.
TAVIX_PLUGIN_EXPORT void* DVR_AUTO_OpenDeviceEx(const PluginDeviceRecord* records, int32_t count) {
  if (records == nullptr || count < 1) return nullptr;
  auto* d = new Device;
  d->records.assign(records, records + count);
  d->fd = Connect(records[0].registrationIp, records[0].registrationPort);
  if (d->fd < 0) {
    delete d;
    return nullptr;
  }
  tavix::devproto::LoginRequest login{records[0].userName, records[0].password, 0};
  auto request = tavix::devproto::EncodeLoginRequest(login);
  tavix::devproto::PacketSplitter splitter;
  std::vector<uint8_t> reply;
  if (request) {
    const std::vector<uint8_t> bytes = request->Serialize();
    if (WriteAll(d->fd, bytes.data(), bytes.size())) reply = ReadPacket(d->fd, splitter, 3000);
  }
  // A failed encode, write or read leaves the reply empty, so all of them end here too. The size
  // test comes first and guards the two byte reads after it.
  if (reply.size() < 32 || reply[0] != 0xB0 || reply[8] != 0) {
    close(d->fd);
    delete d;
    return nullptr;
  }
  d->loginReply = reply;
  // Started only after the login reply was read, so that two readers never compete for the bytes
  // of one socket.
  d->reader = std::thread(ReadLoop, d);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_device = d;
  ++g_opened;
  return d;
}

// The order matters: first the hooks lose sight of the device, then the reader is stopped and
// joined, and only then are the socket closed and the memory freed.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_CloseDevice(void* device) {
  auto* d = static_cast<Device*>(device);
  if (d == nullptr) return -1;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_device == d) g_device = nullptr;
  }
  // Wakes the reader out of a blocking recv. The descriptor stays open until the join, so its
  // number cannot be reused while the thread still reads from it.
  shutdown(d->fd, SHUT_RDWR);
  if (d->reader.joinable()) d->reader.join();
  close(d->fd);
  delete d;
  ++g_closed;
  return 0;
}

TAVIX_PLUGIN_EXPORT int DVR_AUTO_SetCallBack(void* device, PluginStateCallback state, PluginDataCallbackEx data,
                                             PluginAllocCallback alloc, void* user) {
  auto* d = static_cast<Device*>(device);
  if (d == nullptr) return -1;
  d->state = state;
  d->data = data;
  d->alloc = alloc;
  d->user = user;
  return 0;
}

TAVIX_PLUGIN_EXPORT int DVR_AUTO_SendData(void* device, const uint8_t* data, int32_t length, uint32_t linkId,
                                          uint32_t) {
  auto* d = static_cast<Device*>(device);
  if (d == nullptr || data == nullptr || length < 32) return -1;
  // Counted before the login test, so a login that is swallowed below still raises the counter.
  ++g_sendData;
  if (data[0] == tavix::devproto::cmd::kLogin) return 0;  // the device session is ours
  // Held over both the queueing and the write, so link ids wait in the order in which requests
  // reach the device. If link 7 queued first but link 8 wrote first, each would get the other's
  // reply.
  std::lock_guard<std::mutex> lock(d->mutex);
  // A request that gets no reply must not be queued: its id would stay at the front and shift
  // every later reply to the wrong link.
  if (tavix::devproto::ReplyCodeFor(data[0]) != 0) d->waiting.push_back(linkId);
  return WriteAll(d->fd, data, static_cast<size_t>(length)) ? 0 : -1;
}

// The first heartbeat reports the device online.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_Heartbeat(void* device) {
  auto* d = static_cast<Device*>(device);
  // The flag is tested last, so a heartbeat that comes before the callback is set does not use up
  // the one report.
  if (d != nullptr && d->state != nullptr && !d->reported.exchange(true)) d->state(0, kPluginStateOnline, d->user);
  return 1;
}

TAVIX_PLUGIN_EXPORT int DVR_AUTO_Connect(void*, uint32_t, uint32_t) { return 0; }

// Decides by the first packet byte whether to answer here or to have the packet forwarded. Packets
// below 32 bytes are refused, which covers the fixed offsets read further down.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_ParseCommand(void* device, const ProxyPacketRef* ref, ProxyCommandResult* result) {
  auto* d = static_cast<Device*>(device);
  if (d == nullptr || ref == nullptr || result == nullptr || ref->length < 32) return -1;
  {
    std::unique_lock<std::mutex> lock(g_holdMutex);
    if (g_hold) {
      ++g_held;
      // Wakes Fixture_WaitHeld, which shares this condition variable. The wait that follows
      // releases the mutex, so Fixture_HoldParse can get in and lift the hold.
      g_holdChanged.notify_all();
      g_holdChanged.wait(lock, [] { return !g_hold; });
    }
  }
  // Fields that a case does not set are therefore zero, for example forward in the cases answered
  // here.
  std::memset(result, 0, sizeof *result);
  const uint8_t* p = ref->packet;
  switch (p[0]) {
    // Replays the login reply of the device with two changes: the caller's link id in bytes 16 to
    // 19, in host byte order, and the channel count of the first record in byte 10.
    case 0xA0:
      std::memcpy(result->reply, d->loginReply.data(), d->loginReply.size());
      std::memcpy(result->reply + 16, &ref->linkId, 4);
      result->reply[10] = static_cast<uint8_t>(d->records[0].combinedChannels);
      result->replyLength = static_cast<int32_t>(d->loginReply.size());
      result->action = kProxyActionMain;
      result->bind = 1;
      break;
    // Ties a further link to a main one, whose id comes in bytes 8 to 11. Bytes 8 to 13 are
    // echoed, and the last of them, byte 13, becomes the result's id.
    case 0xF1:
      result->reply[0] = 0xF1;
      result->reply[3] = p[3];
      std::memcpy(result->reply + 8, p + 8, 6);
      result->replyLength = 32;
      result->action = kProxyActionSub;
      result->bind = 1;
      std::memcpy(&result->mainLinkId, p + 8, 4);
      result->id = static_cast<int8_t>(p[13]);
      break;
    case 0xA1:
      result->reply[0] = 0xB1;
      result->replyLength = 32;
      result->action = kProxyActionOrdinary;
      break;
    default:
      result->action = kProxyActionOrdinary;
      result->forward = 1;
      break;
  }
  return 0;
}

// Only records the call. Ids already in the waiting queue stay there, because the device still
// answers those requests and the order must hold.
TAVIX_PLUGIN_EXPORT int DVR_AUTO_CloseCommand(void* device, uint32_t linkId) {
  if (device == nullptr) return -1;
  ++g_closeCommands;
  g_lastClosed = linkId;
  return 0;
}

TAVIX_PLUGIN_EXPORT int DVR_AUTO_GetDeviceInfo(void* device, int32_t* words) {
  auto* d = static_cast<Device*>(device);
  if (d == nullptr || words == nullptr) return -1;
  words[0] = d->records[0].combinedChannels;
  return 0;
}

// --- test hooks ---

TAVIX_PLUGIN_EXPORT int Fixture_ReportState(int32_t state) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_device == nullptr || g_device->state == nullptr) return -1;
  g_device->reported = true;
  return g_device->state(0, state, g_device->user);
}

TAVIX_PLUGIN_EXPORT int Fixture_Deliver(uint32_t linkId, uint32_t subId, const uint8_t* data, int32_t length,
                                        int32_t copy) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_device == nullptr || data == nullptr || length < 1) return -1;
  Deliver(g_device, linkId, subId, data, static_cast<size_t>(length), copy != 0);
  return 0;
}

TAVIX_PLUGIN_EXPORT void Fixture_HoldParse(int32_t hold) {
  std::lock_guard<std::mutex> lock(g_holdMutex);
  g_hold = hold != 0;
  g_holdChanged.notify_all();
}

// Waits until a parse call is held (or the time passes); true when one is.
TAVIX_PLUGIN_EXPORT int Fixture_WaitHeld(int32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(g_holdMutex);
  return g_holdChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_held.load() > 0; }) ? 1
                                                                                                              : 0;
}

TAVIX_PLUGIN_EXPORT int Fixture_Counter(int32_t which) {
  switch (which) {
    case 0:
      return g_sendData.load();
    case 1:
      return g_closeCommands.load();
    case 2:
      // An id above 2147483647 comes back negative; 4294967295 reads as -1, the same as an unknown
      // counter.
      return static_cast<int>(g_lastClosed.load());
    case 3:
      return g_opened.load();
    case 4:
      return g_closed.load();
    default:
      return -1;
  }
}

TAVIX_PLUGIN_EXPORT int Fixture_Record(int32_t index, PluginDeviceRecord* out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_device == nullptr || out == nullptr || index < 0 || static_cast<size_t>(index) >= g_device->records.size()) {
    return -1;
  }
  *out = g_device->records[static_cast<size_t>(index)];
  return 0;
}

// --- the same device under the tape kind's entry names ---

TAVIX_PLUGIN_EXPORT int JQDVR_Init(void) { return 0; }
TAVIX_PLUGIN_EXPORT int JQDVR_UnInit(void) { return 0; }

TAVIX_PLUGIN_EXPORT void* JQDVR_OpenDevice(const PluginDeviceRecord* record, int32_t port, const char* user,
                                           const char* password, const char* deviceId) {
  if (record == nullptr || user == nullptr || password == nullptr || deviceId == nullptr) return nullptr;
  PluginDeviceRecord copy = *record;
  // Changes a local copy, so the host's record stays as it was. The 4 set next shows up in byte 10
  // of login replies and in the device info.
  copy.registrationPort = port;
  copy.combinedChannels = 4;
  return DVR_AUTO_OpenDeviceEx(&copy, 1);
}

TAVIX_PLUGIN_EXPORT int JQDVR_SetCallBack(void* device, PluginStateCallback state, PluginDataCallback data,
                                          void* user) {
  auto* d = static_cast<Device*>(device);
  if (d == nullptr) return -1;
  d->state = state;
  d->copyingData = data;
  d->user = user;
  return 0;
}

TAVIX_PLUGIN_EXPORT int JQDVR_CloseDevice(void* device) { return DVR_AUTO_CloseDevice(device); }
TAVIX_PLUGIN_EXPORT int JQDVR_SendData(void* device, const uint8_t* data, int32_t length, uint32_t linkId,
                                       uint32_t secondId) {
  return DVR_AUTO_SendData(device, data, length, linkId, secondId);
}
// Reports no state, so under these names an online report comes only through Fixture_ReportState.
TAVIX_PLUGIN_EXPORT int JQDVR_Heartbeat(void*) { return 1; }
TAVIX_PLUGIN_EXPORT int JQDVR_PraseCommand(void* device, const ProxyPacketRef* ref, ProxyCommandResult* result) {
  return DVR_AUTO_ParseCommand(device, ref, result);
}
TAVIX_PLUGIN_EXPORT int JQDVR_CloseCommand(void* device, uint32_t linkId) {
  return DVR_AUTO_CloseCommand(device, linkId);
}
TAVIX_PLUGIN_EXPORT int JQDVR_GetDeviceInfo(void* device, int32_t* words) {
  return DVR_AUTO_GetDeviceInfo(device, words);
}
