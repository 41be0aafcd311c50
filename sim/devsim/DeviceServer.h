#pragma once
// A simulated device's TCP service for direct logins: it accepts main links, checks logins
// in constant time, serves configuration records by command number, the state query
// 0x101, channel names, notification and old-style alarm subscriptions, and answers
// heartbeats. Tests drive it: device messages, dropped links, a stall, refused logins and
// raw (malformed) bytes on command. One thread accepts; one thread serves each link, up to
// Settings::maxLinks at once; the accept thread joins the threads of ended links.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sdk/devproto/ConfigAssembler.h"
#include "sdk/devproto/Packet.h"
#include "sim/devsim/AccountBook.h"
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DecoderRole.h"
#include "sim/devsim/DeviceLog.h"
#include "sim/devsim/DeviceProfile.h"
#include "sim/devsim/LiveStreams.h"
#include "sim/devsim/PtzState.h"
#include "sim/devsim/RecordingService.h"
#include "sim/devsim/RegistrationClient.h"
#include "sim/devsim/TalkAudio.h"
#include "sim/devsim/WakeEvent.h"
#include "sim/devsim/WebServer.h"

namespace tavix::devsim {

class DeviceServer {
 public:
  struct Settings {
    std::string listenAddress = "127.0.0.1";
    uint16_t listenPort = 0;  // 0: any free port (see port())
    int silenceMs = 60000;    // a main link silent this long is closed
    std::filesystem::path configFolder;  // where configuration records are saved (empty: kept in memory)
    size_t maxLinks = 256;  // accepted connections served at once; more are closed at once
    int loginDeadlineMs = 10000;  // a connection neither logged in nor bound this long after its accept is closed
    bool sharedClip = false;  // live streams replay a clip encoded once per process (LiveStreams::Options)
    // The device's web server (WebServer) on the listen address and this port (0: any
    // free port); none when unset. Its port goes into configuration 2 (the HTTP port).
    std::optional<uint16_t> webPort;
    // The clock of a decoder's tours and decode tours (DecoderRole; default: monotonic).
    std::function<int64_t()> decoderClockMs;
    // The clock of shielded addresses, in ms (default: monotonic).
    std::function<int64_t()> shieldClockMs;
  };

  DeviceServer(Settings settings, DeviceProfile device);
  ~DeviceServer();
  DeviceServer(const DeviceServer&) = delete;
  DeviceServer& operator=(const DeviceServer&) = delete;

  bool Start();
  // Closes every link and joins every thread; safe to call twice.
  void Stop();
  // Serves the registration road (DeviceServerRegistration.cpp): requests the proxy
  // forwards on the client's main link get the answers of a logged-in direct main link,
  // notifications reach the subscriptions made there, and the client's media links carry
  // live data (links 1..n) and playback and download data (link n + 1). A registration
  // session counts as a session and takes the faults as a direct one. Call before the
  // client starts; stop the client before this server is destroyed.
  void AttachRegistration(RegistrationClient& client);
  uint16_t port() const { return port_; }
  // A saved network record (configuration 2) whose first interface names another loopback
  // address than the listen address moves the device there: it also listens at that
  // address on its port. The address it moved to last (empty: none).
  std::string movedAddress() const;
  // The web server's port, 0 without one.
  uint16_t webPort() const { return web_ ? web_->port() : 0; }
  const DeviceProfile& device() const { return device_; }
  ConfigStore& config() { return config_; }

  void SetChannelNames(std::vector<std::string> names);
  std::vector<std::string> channelNames() const;
  void SetMultiPicture(const std::array<uint32_t, 3>& words);
  // Device states beside 0x101, at their sizes: 18 (4 bytes, byte 0 = 1: wireless), 26
  // (2,048 bytes of 32-bit capability words; 20 auto register, 36 sniffer, 44 video
  // matrix, 84 mobile network), 212 (68), 258 (4: 1 = long time-outs), 289 (48), 337
  // (6,276) and 353 (20). SetState replaces one (its size stays the test's choice).
  void SetState(uint32_t type, std::vector<uint8_t> record);
  std::optional<std::vector<uint8_t>> state(uint32_t type) const;
  // The result word of the mail test (configuration block 31, word 0).
  void SetMailTestResult(uint32_t result);
  // The bodies the web server answers for "local.png" (the rule file; the profile's at
  // first) and "olp.js" (the web page version mark of the firmware at first); set before
  // or while it runs.
  void SetRuleFile(std::string body);
  void SetWebScript(std::string body);
  // Online users (device block 34): one entry per logged-in main link, its peer's address
  // text (empty over the registration road), user and the user's group. A rejection drops
  // the named logins; a shield drops them and refuses logins from their addresses for the
  // seconds given, on the shield clock.
  struct OnlineUser {
    std::string address;
    std::string user;
    std::string group;
  };
  std::vector<OnlineUser> onlineUsers() const;
  bool IsShielded(const std::string& address) const;
  // The device clock runs this many seconds ahead of the host's local time.
  int64_t clockOffset() const;
  std::vector<uint8_t> alarmOutputs() const;
  // Reboots and shut-downs asked for by clients.
  size_t reboots() const;
  // The record of the last control of a type that carries one (disk control 2 and 103,
  // 110, 112, 210, 211); empty when none came.
  std::vector<uint8_t> lastControl(uint32_t type) const;
  // The records of the controls of a type in the order they came, at most the last
  // kKeptControls of each type.
  std::vector<std::vector<uint8_t>> controls(uint32_t type) const;
  static constexpr size_t kKeptControls = 256;
  AccountBook& accounts() { return accounts_; }
  // The network-decoder role of a decoder profile (decodeChannels above 0); null otherwise.
  DecoderRole* decoder() { return decoder_.get(); }
  // The channel field a record of a command is kept under: commands 1..81 and 120 but the
  // login road's numbers, 5, 16, 35 and 48 keep one record for the device whatever the
  // channel field (0xFFFF included); device-wide named configurations likewise. The login
  // road's numbers keep their block under field 0 and the host's configuration of the same
  // number under 0xFFFF.
  static int RecordChannel(uint16_t command, int channel);
  // Addresses shielded at once; a shield of a further address is ignored (logged).
  static constexpr size_t kMaxShields = 256;

  // Faults: a stalled device reads but answers nothing until the stall ends, then answers
  // what it held in order; a refusal answers every login with status 1 and the reason.
  void SetStalled(bool stalled);
  void RefuseLogins(std::optional<uint8_t> reason);

  // Sets the states of a notification kind (one byte per entry) and sends them to every
  // session subscribed to the kind. Returns the number of sessions reached.
  size_t SendNotification(uint8_t kind, const std::vector<uint8_t>& states);
  // Sends an old-style alarm report (0x1100..0x1104) to every session that subscribed.
  size_t SendAlarmReport(uint32_t command, const std::vector<uint8_t>& buffer);
  // Sends a GPS report (0xE9, the 136-byte status) to every logged-in main link; the
  // status's time is the device's clock. While record 636 is on, the server sends one
  // every interval until its keep time has passed (GpsReports.cpp).
  size_t SendGpsReport();
  // The position the reports carry: the status bytes (136; others are refused).
  bool SetGpsStatus(std::vector<uint8_t> status);
  // Sends bytes as they are on every logged-in main link.
  size_t SendRaw(const std::vector<uint8_t>& bytes);
  // Closes every link; returns how many were open.
  size_t DropLinks();
  // Live video, PTZ and talk (media links: DeviceServerMedia.cpp).
  LiveStreams& live() { return *live_; }
  PtzState& ptz() { return ptz_; }
  TalkAudio& talk() { return talk_; }
  // Recordings, playback and download (extra links), and the device log.
  RecordingService& recordings() { return recordings_; }
  DeviceLog& deviceLog() { return log_; }
  // Faults on bound media links: bytes as they are, and closing them.
  size_t SendRawOnMediaLinks(const std::vector<uint8_t>& bytes);
  size_t DropMediaLinks();
  // Sends on the bound media link (kind 1 channel, 2 extra) of a login; false when none.
  bool SendOnMediaLink(uint32_t loginId, uint8_t kind, uint8_t index, const devproto::Packet& packet);
  // Faults over SendRaw, to every logged-in main link: an old-style alarm report whose
  // body is too short for its command, and a header that declares a body over the size
  // limit (the receiver must close the link). Each returns the number of links reached.
  size_t SendMalformed();
  size_t SendOversized();
  static std::vector<uint8_t> MalformedPacket();
  static std::vector<uint8_t> OversizedPacket();
  // Every link (open now or accepted later) is cut after sending this many more bytes;
  // nullopt lifts the limit for links accepted from now on.
  void DropAfterBytes(std::optional<uint64_t> bytes);
  // The device stops reading the sockets of the links open now (a peer's sends then block
  // once the buffers fill); returns the number of links.
  size_t StopReading();
  // The next `count` requests of the command on direct main links get no answer (0: none).
  void SwallowRequests(uint8_t command, size_t count);
  // While held, media binds are read but not answered until the hold is lifted or the
  // server stops (DeviceServerFaults.cpp); the wait counts the binds held so far.
  void HoldMediaBinds(bool hold);
  bool WaitForHeldMediaBinds(size_t count, int timeoutMs) const;

  // Alarm input and output names served by the names query (0xA8 kinds 2 and 3); the
  // list is cut or padded to the device's counts.
  void SetAlarmInputNames(std::vector<std::string> names);
  void SetAlarmOutputNames(std::vector<std::string> names);
  std::vector<std::string> alarmInputNames() const;
  std::vector<std::string> alarmOutputNames() const;

  // Accepted links not yet joined (ended links are joined as they end), and a wait for
  // their number.
  size_t links() const;
  bool WaitForLinks(size_t count, int timeoutMs) const;
  // Fault: the threads of the next `count` accepted links fail to start, as when the system
  // has no threads left; those connections are closed.
  void FailLinkThreadStarts(size_t count);
  // Passes of the accept loop so far (each wake-up counts one).
  size_t acceptPasses() const { return acceptPasses_; }

  size_t sessions() const;
  bool WaitForSessions(size_t count, int timeoutMs) const;

  // What the device saw, in order (DeviceServerTrace.cpp): "probe" (a connection closed
  // without a packet), "login" / "login refused", then on logged-in main links one entry
  // per request but heartbeats: "config <command>", "set config <command>", "state
  // <type>", "names <kind>", "subscribe <kind>", "alarms", "control <type>", "request
  // <code>"; and "logout" when a logged-in main link ends.
  // The trace keeps its first kMaxTraceEntries entries.
  static constexpr size_t kMaxTraceEntries = 100000;
  std::vector<std::string> trace() const;
  void ClearTrace();
  // Waits until the trace holds the entry (counting from the start of the trace).
  bool WaitForTrace(const std::string& entry, int timeoutMs) const;
  // The user names of every login attempt, as the device received them.
  std::vector<std::string> loginUsers() const;
  // Waits until `count` sessions are subscribed to the kind (0x68) or, with kind 0, to the
  // old-style alarms (0x1D).
  bool WaitForSubscribers(uint8_t kind, size_t count, int timeoutMs) const;

 private:
  struct Link {
    ~Link();
    int fd = -1;  // shut down when the link ends, closed with the link
    std::mutex sendMutex;  // one writer at a time; fd shut down under it
    bool closed = false;   // guarded by sendMutex
    // Guarded by the server's mutex_:
    bool loggedIn = false;
    bool rejected = false;  // dropped by a reject or shield: no longer an online user
    uint32_t loginId = 0;
    std::string user;  // who logged in (account operations check the user's rights)
    std::string peer;  // the peer's address text; empty over the registration road
    std::set<uint8_t> kinds;
    bool alarms = false;
    devproto::ConfigAssembler assembler{ConfigStore::kMaxRecordBytes};  // the link's thread only
    std::deque<devproto::Packet> pending;  // link's thread only: requests held by a stall
    std::thread thread;
    std::atomic<uint8_t> mediaKind{0};     // 0 main link; set once by its bind
    std::atomic<bool> dropRequested{false};  // a media writer gives up its send
    std::atomic<bool> deaf{false};           // StopReading: the socket is no longer read
    uint8_t mediaIndex = 0;                // guarded by the server's mutex_
    uint32_t boundLogin = 0;               // guarded by the server's mutex_
    uint64_t sendBudget = UINT64_MAX;  // bytes this link may still send; guarded by sendMutex
    // A registration main link has no socket here: it sends and is cut through these.
    std::function<bool(const std::vector<uint8_t>&)> outlet;
    std::function<void()> cut;
    bool accepted = false;           // a connection of the accept loop; set before it is listed
    int64_t acceptedMs = 0;          // monotonic time of the accept; set before it is listed
    std::atomic<bool> done{false};   // its thread has ended and may be joined
    // Its place in the trace, taken at the accept (guarded by the server's mutex_).
    size_t traceSlot = SIZE_MAX;
    uint64_t traceGeneration = 0;
  };
  // A registration client served by this server.
  struct Registration {
    RegistrationClient* client = nullptr;
    std::shared_ptr<Link> link;  // the session's main link; the client's thread only
  };

  void AcceptLoop();
  bool StartWeb();
  // Serves an accepted socket on a thread of its own, or closes it (over the cap, no thread).
  void StartLink(int fd);
  // Joins and forgets the links whose threads ended (the accept thread, or Stop after it).
  void ReapLinks();
  size_t AcceptedLinks() const;  // mutex_ held
  void Serve(const std::shared_ptr<Link>& link);
  // Answers the held requests unless stalled; false when the link failed.
  bool AnswerPending(Link& link);
  bool LinkLoggedIn(const Link& link) const;
  // True once a login or a bind gave the link its role (main or media link).
  bool HasRole(const Link& link) const;
  std::vector<devproto::Packet> Answer(Link& link, const devproto::Packet& request);
  devproto::Packet AnswerLogin(Link& link, const devproto::Packet& request);
  // A login id from the system's random source, not 0 and not a live session's; nullopt
  // when the source fails.
  std::optional<uint32_t> NewLoginId() const;  // mutex_ held
  std::vector<devproto::Packet> AnswerSubscribe(Link& link, const devproto::Packet& request);
  devproto::Packet AnswerGetConfig(const devproto::Packet& request);
  devproto::Packet AnswerSetConfig(Link& link, const devproto::Packet& request);
  // A configuration 8 record holding a valid time sets the device clock (true); any other
  // is kept as a record.
  bool SetClockFrom(const std::vector<uint8_t>& record);
  // A complete write of a named configuration (name, NUL, text) or an account operation.
  // A write of the decoder's configurations 64, 65 and 69 (DecoderRole).
  devproto::Packet AnswerDecoderConfig(Link& link, const devproto::Packet& request,
                                       const devproto::ConfigFragment& fragment);
  devproto::Packet WriteText(const devproto::Packet& request, uint16_t command, int channel, std::vector<uint8_t> body);
  devproto::Packet OperateAccount(Link& link, const devproto::Packet& request, const devproto::ConfigFragment& fragment);
  // A rejection or shield of online users (extended 33 on channel 214 or 215).
  devproto::Packet ControlUsers(Link& link, const devproto::Packet& request, const devproto::ConfigFragment& fragment);
  std::vector<uint8_t> OnlineUserRecord() const;
  int64_t ShieldNowMs() const;
  // Sets *closeAfter for reboot and shut-down.
  devproto::Packet AnswerControl(const devproto::Packet& request, bool* closeAfter);
  // Keeps a control's record as the last of its type and in its type's log; under mutex_.
  void KeepControl(uint32_t type, const std::vector<uint8_t>& body);
  std::optional<devproto::Packet> NotificationOf(uint8_t kind) const;  // mutex_ held; none for an empty body
  static bool SendTo(Link& link, const devproto::Packet& packet);
  static bool SendBytes(Link& link, const std::vector<uint8_t>& bytes);
  size_t CountSubscribers(uint8_t kind) const;  // mutex_ held
  devproto::Packet AnswerMediaBind(Link& link, const devproto::Packet& request);
  // True when the link ended or its peer hung up (its thread may not have seen it yet).
  static bool PeerGone(const Link& link);
  void AwaitMediaBindRelease();  // the link's thread, before answering a bind
  std::vector<devproto::Packet> AnswerMedia(Link& link, const devproto::Packet& request);
  void EndLink(const std::shared_ptr<Link>& link);  // its thread, after it closed
  std::unique_ptr<LiveStreams> NewLiveStreams();
  std::vector<devproto::Packet> AnswerNames(const devproto::Packet& request) const;
  bool Swallow(const devproto::Packet& request);  // SwallowRequests: true when unanswered
  static void CutLink(Link& link);  // link.sendMutex held
  void Trace(std::string entry);
  void TraceRequest(const devproto::Packet& request);
  // Registration road, on the client's thread.
  void OnRegistrationLink(Registration& registration, uint32_t loginId, int linkIndex);
  void OnRegistrationEnded(Registration& registration, uint32_t loginId);
  std::vector<devproto::Packet> AnswerRegistered(Registration& registration, const devproto::Packet& request);

  const Settings settings_;
  const DeviceProfile device_;
  ConfigStore config_;
  AccountBook accounts_;
  std::unique_ptr<WebServer> web_;
  WakeEvent wake_;
  WakeEvent resume_;  // set while no stall holds requests back
  WakeEvent reap_;    // set when a link's thread ends
  int listenFd_ = -1;
  uint16_t port_ = 0;
  void FollowAddress(const std::vector<uint8_t>& network);
  std::atomic<int> movedFd_{-1};       // the listener at the moved address
  std::vector<int> retiredFds_;        // earlier moved listeners, closed at Stop; guarded by mutex_
  std::string movedAddress_;           // guarded by mutex_
  std::thread acceptThread_;
  void GpsLoop();
  std::thread gpsThread_;
  std::mutex gpsMutex_;
  std::condition_variable gpsWake_;
  bool gpsStop_ = false;              // guarded by gpsMutex_
  std::vector<uint8_t> gpsStatus_;    // guarded by gpsMutex_
  std::atomic<size_t> acceptPasses_{0};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::shared_ptr<Link>> links_;             // guarded by mutex_
  std::vector<std::string> names_;                       // guarded by mutex_
  std::array<uint32_t, 3> multiPicture_{1, 0, 0};        // guarded by mutex_
  std::map<uint32_t, std::vector<uint8_t>> deviceStates_;  // state queries by type; guarded by mutex_
  std::map<uint8_t, std::vector<uint8_t>> states_;       // guarded by mutex_
  bool stalled_ = false;                                 // guarded by mutex_
  std::optional<uint8_t> refusal_;                       // guarded by mutex_
  size_t failThreadStarts_ = 0;                          // guarded by mutex_
  bool running_ = false;                                 // guarded by mutex_
  int64_t clockOffset_ = 0;                              // guarded by mutex_
  std::vector<uint8_t> outputs_;                         // guarded by mutex_
  size_t reboots_ = 0;                                   // guarded by mutex_
  std::map<uint32_t, std::vector<uint8_t>> controls_;    // last control records by type; guarded by mutex_
  std::map<uint32_t, std::deque<std::vector<uint8_t>>> controlLog_;  // by type, oldest first; guarded by mutex_
  PtzState ptz_{device_.channels};
  TalkAudio talk_;
  std::unique_ptr<LiveStreams> live_ = NewLiveStreams();
  RecordingService recordings_{device_.name, device_.channels, device_.AudioCodecs()};
  DeviceLog log_;
  std::vector<std::string> alarmInNames_;                // guarded by mutex_
  std::vector<std::string> alarmOutNames_;               // guarded by mutex_
  std::optional<uint64_t> dropAfter_;                    // guarded by mutex_
  std::map<uint8_t, size_t> swallow_;                    // guarded by mutex_
  bool holdBinds_ = false;                               // guarded by mutex_
  size_t heldBinds_ = 0;                                 // guarded by mutex_
  WakeEvent bindRelease_;                                // set while binds are not held
  std::vector<std::unique_ptr<Registration>> registrations_;  // guarded by mutex_
  std::vector<std::string> trace_;                       // guarded by mutex_; "" = a slot not filled
  uint64_t traceGeneration_ = 0;                         // guarded by mutex_: grows with ClearTrace
  std::vector<std::string> loginUsers_;                  // guarded by mutex_
  std::map<std::string, int64_t> shields_;               // address -> end (shield clock ms); guarded by mutex_
  std::string ruleFile_;                                 // guarded by mutex_
  std::optional<std::string> webScript_;                 // guarded by mutex_; none: the version mark
  // Last, so that it stops (and sends no more reports) before the rest goes.
  std::unique_ptr<DecoderRole> decoder_;
};

}  // namespace tavix::devsim
