/*
 * Carries one logged-in connection to a device and hands the replies read from it to the callers
 * waiting for them. Login uses the link alone; Start then launches the thread of Run, which does
 * the reading from there on, sends heartbeats and passes packets to Handle. Callers send under
 * sendMutex_ and queue a Waiter, which DeliverReply completes through changed_. mutex_ guards
 * waiters_, alive_ and closing_; where both locks are held, sendMutex_ is taken first. A reply
 * that misses its deadline, a failed send or silence ends the whole link.
 */
#include "sdk/netsdk/internal/DeviceSession.h"

#include "sdk/devproto/HostRecords.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix::netsdk {

using devproto::Packet;
using devproto::PacketSplitter;
using devproto::ResultCode;

namespace {

constexpr size_t kReceiveChunk = 65536;
constexpr uint32_t kMaxRecordSize = 1u << 20;

// The byte comes from the device, so it may match no case; such a reason is reported as
// NETSDK_LOGIN_OTHER.
int32_t LoginErrorFromRefusal(uint8_t reason) {
  switch (static_cast<devproto::LoginRefusal>(reason)) {
    case devproto::LoginRefusal::UnknownUser: return NETSDK_LOGIN_UNKNOWN_USER;
    case devproto::LoginRefusal::WrongPassword: return NETSDK_LOGIN_WRONG_PASSWORD;
    case devproto::LoginRefusal::TooManySessions: return NETSDK_LOGIN_ALREADY;
    case devproto::LoginRefusal::UserLocked: return NETSDK_LOGIN_LOCKED;
    case devproto::LoginRefusal::VersionRefused: return NETSDK_LOGIN_BLACKLISTED;
    case devproto::LoginRefusal::DeviceBusy: return NETSDK_LOGIN_BUSY;
    default: return NETSDK_LOGIN_OTHER;
  }
}

// Turns an absolute deadline into a wait for poll and the timed locks. A deadline already past
// gives 0, not a negative number, which poll would take as no limit; the upper clamp keeps the
// cast to int in range.
int RemainingMs(int64_t deadlineMs) {
  const int64_t left = deadlineMs - platform::MonotonicMs();
  if (left <= 0) return 0;
  return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

}  // namespace

// A code without a case of its own becomes NETSDK_ERR_REFUSED, so an unknown answer is not taken
// for success.
int32_t ErrorFromResult(ResultCode result) {
  switch (result) {
    case ResultCode::Ok: return NETSDK_NOERROR;
    case ResultCode::NotSupported: return NETSDK_ERR_NOT_SUPPORTED;
    case ResultCode::InvalidParameter: return NETSDK_ERR_BAD_ARGUMENT;
    case ResultCode::NotLoggedIn: return NETSDK_ERR_BAD_HANDLE;
    case ResultCode::Busy: return NETSDK_ERR_BUSY;
    case ResultCode::NoData: return NETSDK_ERR_NO_DATA;
    default: return NETSDK_ERR_REFUSED;
  }
}

DeviceSession::DeviceSession(std::string address, uint16_t port) : address_(std::move(address)), port_(port) {}

DeviceSession::~DeviceSession() { Close(); }

int32_t DeviceSession::Login(const std::string& user, const std::string& password, int32_t mode, int connectMs,
                             int tries, int32_t& loginError) {
  // Stands for the failures that set nothing more exact, such as a refused connection or a
  // malformed reply.
  loginError = NETSDK_LOGIN_OTHER;
  devproto::LoginRequest request{user, password, static_cast<uint8_t>(mode & 0xff)};
  auto encoded = devproto::EncodeLoginRequest(request);
  if (!encoded) return NETSDK_ERR_BAD_ARGUMENT;

  SocketLink::ConnectResult connected = SocketLink::ConnectResult::Refused;
  // A tries of 0 or less still gives one attempt, and each attempt is given the full connectMs. An
  // unknown host ends the loop at once, while a refusal or a timeout is tried again. The last
  // result decides the error: refused, then timed out reports a timeout.
  for (int attempt = 0; attempt < std::max(tries, 1); ++attempt) {
    connected = link_.Connect(address_, port_, connectMs);
    if (connected == SocketLink::ConnectResult::Connected || connected == SocketLink::ConnectResult::HostUnknown) break;
  }
  if (connected == SocketLink::ConnectResult::TimedOut) {
    loginError = NETSDK_LOGIN_TIMEOUT;
    return NETSDK_ERR_TIMEOUT;
  }
  if (connected != SocketLink::ConnectResult::Connected) return NETSDK_ERR_CONNECT;

  // The login reply is the first packet; nothing else runs on the link yet.
  const int64_t deadline = platform::MonotonicMs() + std::max(connectMs, 1);
  const SocketLink::SendResult sent = link_.SendAllBy(encoded->Serialize(), deadline);
  if (sent != SocketLink::SendResult::Sent) {
    link_.Close();
    if (sent == SocketLink::SendResult::Failed) return NETSDK_ERR_LINK_LOST;
    loginError = NETSDK_LOGIN_TIMEOUT;
    return NETSDK_ERR_TIMEOUT;
  }
  PacketSplitter splitter;
  Packet reply;
  std::vector<uint8_t> buffer(kReceiveChunk);
  while (true) {
    // The splitter is asked before each poll, as one recv may bring only part of the reply; more
    // is read just when it has no whole packet.
    const PacketSplitter::State state = splitter.Next(reply);
    if (state == PacketSplitter::State::Ready) break;
    if (state == PacketSplitter::State::Failed) {
      TAVIX_LOG_WARN("login reply from " + address_ + " refused: " + splitter.failure());
      link_.Close();
      return NETSDK_ERR_MALFORMED;
    }
    pollfd p{link_.fd(), POLLIN, 0};
    const int ready = poll(&p, 1, RemainingMs(deadline));
    if (ready == 0) {
      link_.Close();
      loginError = NETSDK_LOGIN_TIMEOUT;
      return NETSDK_ERR_TIMEOUT;
    }
    // The deadline is a fixed point in time, so neither a signal nor a reply arriving in small
    // pieces extends the wait.
    if (ready < 0 && errno == EINTR) continue;
    const ssize_t n = ready > 0 ? recv(link_.fd(), buffer.data(), buffer.size(), 0) : -1;
    if (n <= 0) {
      link_.Close();
      return NETSDK_ERR_LINK_LOST;
    }
    splitter.Feed(buffer.data(), static_cast<size_t>(n));
  }
  auto decoded = devproto::DecodeLoginReply(reply);
  if (!decoded) {
    TAVIX_LOG_WARN("login reply from " + address_ + " refused: " + decoded.what());
    link_.Close();
    return NETSDK_ERR_MALFORMED;
  }
  if (decoded->status != devproto::LoginStatus::LoggedIn) {
    loginError = decoded->status == devproto::LoginStatus::Refused ? LoginErrorFromRefusal(decoded->reason)
                                                                   : NETSDK_LOGIN_OTHER;
    link_.Close();
    return NETSDK_ERR_LOGIN;
  }
  if (splitter.buffered() != 0) {
    TAVIX_LOG_WARN("bytes after the login reply from " + address_ + " dropped");
  }
  // Written before Start creates the thread, so Handle can read the channel summary without a
  // lock.
  loginReply_ = *decoded;
  loginError = NETSDK_NOERROR;
  return NETSDK_NOERROR;
}

void DeviceSession::Start(Sink sink, Timing timing) {
  // Both are set before the thread exists, because Run and the sink calls read them without
  // mutex_.
  sink_ = std::move(sink);
  timing_ = timing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    alive_ = true;
  }
  thread_ = std::thread([this] { Run(); });
}

// Setting closing_ before the shutdown keeps EndLinkLocked from reporting a loss that was asked
// for. Callers blocked in SendAndWait wake through changed_, find alive_ false and, unless their
// reply is already in, return NETSDK_ERR_LINK_LOST.
void DeviceSession::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    alive_ = false;
    link_.Shutdown();  // wakes the receiving thread and a blocked send
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    // A sink callback runs on the receiving thread and may call Close from there; a thread cannot
    // join itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // the thread ends on its own once it returns from here
      return;
    }
    thread_.join();
  }
  // Holding both locks means that no send and no Shutdown is using the link while it closes. The
  // order matches SendAndWait; the reverse could deadlock with it.
  std::lock_guard<TimedMutex> sending(sendMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  link_.Close();
}

bool DeviceSession::alive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return alive_;
}

// The caller holds mutex_. True goes to the one caller that turns alive_ off while no Close is
// under way, which is how several threads noticing the same failure lead to a single report. That
// caller must release mutex_ and then call ReportLost.
bool DeviceSession::EndLinkLocked() {
  const bool report = alive_ && !closing_;
  alive_ = false;
  if (report) link_.Shutdown();
  return report;
}

// Must be called without mutex_, which is not recursive: the sink may call back into alive(),
// which takes it.
void DeviceSession::ReportLost(const char* why) {
  changed_.notify_all();
  TAVIX_LOG_INFO("link to " + address_ + ":" + std::to_string(port_) + " lost: " + why);
  if (sink_.lost) sink_.lost();
}

void DeviceSession::EndLink(const char* why) {
  bool report = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    report = EndLinkLocked();
  }
  changed_.notify_all();
  if (report) ReportLost(why);
}

// Each turn checks for closing, silence and a due heartbeat, then polls until the nearer of the
// next beat and the silence limit. With a beat every 10 s and a limit of 30 s, a beat sent at 10 s
// with nothing heard since 0 sets nextBeat to 20 s, so the poll waits 10 s.
void DeviceSession::Run() {
  PacketSplitter splitter;
  std::vector<uint8_t> buffer(kReceiveChunk);
  int64_t lastHeard = platform::MonotonicMs();
  int64_t nextBeat = lastHeard + timing_.heartbeatMs;
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closing_ || !alive_) return;
    }
    const int64_t now = platform::MonotonicMs();
    if (now - lastHeard >= timing_.silenceMs) {
      EndLink("silent");
      return;
    }
    if (now >= nextBeat) {
      // Never waits behind a request's send: that one is traffic too, so the beat is skipped.
      std::unique_lock<TimedMutex> sending(sendMutex_, std::try_to_lock);
      // The beat gets no more time than the silence limit leaves. On failure SendLocked has
      // already ended the link, so there is nothing left to do but return.
      if (sending.owns_lock() && SendLocked(devproto::EncodeHeartbeat(), lastHeard + timing_.silenceMs,
                                            "heartbeat not sent in time", "heartbeat send failed") != NETSDK_NOERROR) {
        return;
      }
      // Moves on even when the beat was skipped; otherwise the wait below would stay at its 1 ms
      // floor until the other send let go of the lock.
      nextBeat = now + timing_.heartbeatMs;
    }
    const int64_t wait = std::min(nextBeat, lastHeard + timing_.silenceMs) - now;
    pollfd p{link_.fd(), POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::clamp<int64_t>(wait, 1, 0x7fffffff)));
    if (ready < 0 && errno != EINTR) {
      EndLink("poll failed");
      return;
    }
    if (ready <= 0) continue;
    const ssize_t n = recv(link_.fd(), buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      EndLink("closed by the device");
      return;
    }
    // Any bytes count as a sign of life, not just heartbeat replies.
    lastHeard = platform::MonotonicMs();
    splitter.Feed(buffer.data(), static_cast<size_t>(n));
    Packet packet;
    while (true) {
      const PacketSplitter::State state = splitter.Next(packet);
      if (state == PacketSplitter::State::NeedMore) break;
      if (state == PacketSplitter::State::Failed) {
        TAVIX_LOG_WARN("stream from " + address_ + " refused: " + splitter.failure());
        EndLink("oversized packet");
        return;
      }
      // Sink callbacks run inside this call, on the one thread that reads replies. A callback that
      // made a Request would block that reading, so its reply could not arrive and the deadline
      // would end the link.
      Handle(packet);
    }
  }
}

// Separates what the device sends on its own from replies to requests. False means a packet was
// refused for its content; Run carries on regardless, since the packet boundaries in the stream
// are still intact.
bool DeviceSession::Handle(const Packet& packet) {
  namespace cmd = devproto::cmd;
  switch (packet.command()) {
    case cmd::kHeartbeatReply:
      return true;
    case cmd::kNotification: {
      auto n = devproto::DecodeNotification(packet);
      if (!n) {
        TAVIX_LOG_WARN("notification from " + address_ + " refused: " + n.what());
        return false;
      }
      if (n->kind == devproto::kind::kTalkAudio) {
        if (sink_.talkAudio) sink_.talkAudio(std::move(n->body));
        return true;
      }
      const devproto::DeviceMessage m = devproto::MessageFromNotification(*n, loginReply_.summary.channels);
      // A command of 0 marks a notification with no message to pass on, so it is dropped without a
      // log line.
      if (m.command != 0 && sink_.message) sink_.message(m.command, m.buffer);
      return true;
    }
    case cmd::kGpsReport:
      if (packet.body().size() != devproto::host::kGpsStatusSize) {
        RefuseGpsReport(packet.body().size());
        return false;
      }
      if (sink_.gps) sink_.gps(packet.body());
      return true;
    case cmd::kAlarmAnswer:
      // This command carries both alarm reports and answers to requests. The mark tells them
      // apart; without it the packet goes on to DeliverReply.
      if (packet.U8(8) == devproto::kAlarmReportMark) {
        auto report = devproto::DecodeAlarmReport(packet);
        if (!report) {
          TAVIX_LOG_WARN("alarm report from " + address_ + " refused: " + report.what());
          return false;
        }
        if (sink_.message) sink_.message(report->command, report->buffer);
        return true;
      }
      break;
    default:
      break;
  }
  DeliverReply(packet);
  return true;
}

// Logs the first refusal at once and later ones at most once a second, as a count. For refusals at
// 0, 300, 600 and 1200 ms the first is logged, the next two are counted, and the last makes the
// count 3 and logs "3 more".
void DeviceSession::RefuseGpsReport(size_t bytes) {
  const int64_t now = platform::MonotonicMs();
  const std::string body = "body of " + std::to_string(bytes) + " bytes";
  if (!gpsRefusedOnce_) {
    gpsRefusedOnce_ = true;
    gpsRefusedLoggedMs_ = now;
    TAVIX_LOG_WARN("GPS report from " + address_ + " refused: " + body);
    return;
  }
  ++gpsRefusedUnlogged_;
  if (now - gpsRefusedLoggedMs_ < 1000) return;
  TAVIX_LOG_WARN("GPS reports from " + address_ + " refused: " + std::to_string(gpsRefusedUnlogged_) +
                 " more (the last: " + body + ")");
  gpsRefusedUnlogged_ = 0;
  gpsRefusedLoggedMs_ = now;
}

// Replies carry no caller, so the oldest waiter with the packet's command gets it; this holds
// because waiters_ is kept in send order. Runs on the receiving thread and wakes callers through
// changed_.
void DeviceSession::DeliverReply(const Packet& packet) {
  const char* why = "no request waits for it";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(waiters_.begin(), waiters_.end(),
                           [&](const std::shared_ptr<Waiter>& w) { return w->code == packet.command(); });
    // On a mismatch the waiter keeps its place for its real reply, and only the packet is dropped.
    if (it != waiters_.end() && !devproto::ReplyNamesRequest((*it)->request, packet)) {
      why = "it names another request than the one waiting";
      it = waiters_.end();
    }
    if (it != waiters_.end() && (*it)->last) {  // a series keeps its place until its last packet
      std::shared_ptr<Waiter> waiter = *it;
      waiter->packets.push_back(packet);
      // maxPackets bounds what is collected if the last packet never comes. RequestSeries tells
      // the two endings apart by asking last again.
      if (waiter->last(packet) || waiter->packets.size() >= waiter->maxPackets) {
        waiters_.erase(it);
        waiter->done = true;
      }
      // All callers share changed_, so waking just one could pick a caller whose own reply is not
      // in yet.
      changed_.notify_all();
      return;
    }
    if (it != waiters_.end()) {
      // The pointer is copied first, as erase destroys the queue's own and leaves it invalid.
      std::shared_ptr<Waiter> waiter = *it;
      waiters_.erase(it);
      if (!waiter->abandoned) {
        waiter->packet = packet;
        waiter->done = true;
      }
      changed_.notify_all();
      return;
    }
  }
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", packet.command());
  TAVIX_LOG_WARN(std::string("unexpected packet ") + code + " from " + address_ + " dropped: " + why);
}

// The caller holds sendMutex_, so packets do not mix on the socket, but not mutex_, which EndLink
// takes. Any result other than Sent ends the link before this returns.
int32_t DeviceSession::SendLocked(const Packet& packet, int64_t deadlineMs, const char* late, const char* failed) {
  const SocketLink::SendResult sent = link_.SendAllBy(packet.Serialize(), deadlineMs);
  if (sent == SocketLink::SendResult::Sent) return NETSDK_NOERROR;
  // A packet cut short leaves the stream out of step: the link cannot carry another one.
  const bool timedOut = sent == SocketLink::SendResult::TimedOut;
  EndLink(timedOut ? late : failed);
  return timedOut ? NETSDK_ERR_TIMEOUT : NETSDK_ERR_LINK_LOST;
}

int32_t DeviceSession::Send(const Packet& packet) {
  if (!alive()) return NETSDK_ERR_LINK_LOST;
  // One deadline covers both the wait for sendMutex_ and the send itself.
  const int64_t deadline = platform::MonotonicMs() + std::max(timing_.sendMs, 1);
  std::unique_lock<TimedMutex> sending(sendMutex_, std::defer_lock);
  // Nothing sent yet when another send holds the socket too long: the link stays as it is.
  if (!sending.try_lock_for(std::chrono::milliseconds(RemainingMs(deadline)))) return NETSDK_ERR_TIMEOUT;
  // The link may have ended during the wait for the lock, so it is checked again.
  if (!alive()) return NETSDK_ERR_LINK_LOST;
  return SendLocked(packet, deadline, "send not finished in time", "send failed");
}

// Queues the waiter, sends the request and sleeps until DeliverReply sets done, the link ends or
// the deadline passes. Running out of time before sending leaves the link up; running out after it
// ends the link, because a late reply could be taken for the answer to a later request.
int32_t DeviceSession::SendAndWait(const Packet& request, const std::shared_ptr<Waiter>& waiter, int64_t deadlineMs) {
  {
    // Queue order must be send order: replies come back in the order of the requests.
    std::unique_lock<TimedMutex> sending(sendMutex_, std::defer_lock);
    if (!sending.try_lock_for(std::chrono::milliseconds(RemainingMs(deadlineMs)))) {
      std::lock_guard<std::mutex> lock(mutex_);
      return alive_ ? NETSDK_ERR_TIMEOUT : NETSDK_ERR_LINK_LOST;  // nothing sent
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!alive_) return NETSDK_ERR_LINK_LOST;
      // Queued before the send, since the receiving thread may read the reply before SendLocked
      // returns.
      waiters_.push_back(waiter);
    }
    const int32_t sent = SendLocked(request, deadlineMs, "request not sent in time", "request send failed");
    if (sent != NETSDK_NOERROR) {
      std::lock_guard<std::mutex> lock(mutex_);
      // The caller is about to leave with an error, so its waiter must not stay queued. If a reply
      // has already removed it, this changes nothing.
      waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
      return sent;
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // sendMutex_ is free again here, so other callers can send while this one waits. The loop asks
  // again after each wake-up, which may be spurious or meant for another caller.
  while (!waiter->done && alive_) {
    const int left = RemainingMs(deadlineMs);
    if (left == 0) break;
    changed_.wait_for(lock, std::chrono::milliseconds(left));
  }
  // Tested before the link state, so a reply that came in just before the link ended still counts.
  if (waiter->done) return NETSDK_NOERROR;
  // Keeps its place until the link is gone, so a late reply (or the rest of a series) is
  // taken by it; and no later request is queued behind it, as the link ends right here.
  waiter->abandoned = true;
  // False means that another thread or Close ended the link first, so the cause is the lost link
  // and not this request's timeout.
  if (!EndLinkLocked()) return NETSDK_ERR_LINK_LOST;
  lock.unlock();
  ReportLost("no reply in time");
  return NETSDK_ERR_TIMEOUT;
}

// Sends one request and waits for its single reply. On failure reply is left as it was.
int32_t DeviceSession::Request(const Packet& request, uint8_t replyCode, int64_t deadlineMs, Packet& reply) {
  auto waiter = std::make_shared<Waiter>();
  waiter->code = replyCode;
  // DeliverReply compares replies with this copy; the body is not kept.
  waiter->request.header() = request.header();
  const int32_t code = SendAndWait(request, waiter, deadlineMs);
  if (code != NETSDK_NOERROR) return code;
  std::lock_guard<std::mutex> lock(mutex_);
  reply = std::move(waiter->packet);
  return NETSDK_NOERROR;
}

// Collects replies until last accepts one or maxPackets is reached. last runs on the receiving
// thread and again here, both times under mutex_, so it must not call session methods that take
// that lock, and it must give the same answer for the same packet.
int32_t DeviceSession::RequestSeries(const Packet& request, uint8_t replyCode, int64_t deadlineMs, size_t maxPackets,
                                     std::function<bool(const Packet&)> last, std::vector<Packet>& replies) {
  replies.clear();
  auto waiter = std::make_shared<Waiter>();
  waiter->code = replyCode;
  waiter->request.header() = request.header();
  waiter->last = std::move(last);
  waiter->maxPackets = std::max<size_t>(maxPackets, 1);
  const int32_t code = SendAndWait(request, waiter, deadlineMs);
  if (code != NETSDK_NOERROR) return code;
  std::lock_guard<std::mutex> lock(mutex_);
  // With a limit of 3, a third packet that last accepts is a complete series; one it does not
  // accept means the series was cut off, and the call fails.
  const bool ended = !waiter->packets.empty() && waiter->last(waiter->packets.back());
  replies = std::move(waiter->packets);
  if (!ended) {
    TAVIX_LOG_WARN("reply series from " + address_ + " refused: more packets than allowed");
    return NETSDK_ERR_MALFORMED;
  }
  return NETSDK_NOERROR;
}

// Reads a record piece by piece, asking each time for the offset reached so far. For a total of
// 150 bytes in pieces of 60, the offsets are 0, 60 and 120. One deadline covers the whole record.
// After an error record may hold a part of it, so it counts only with NETSDK_NOERROR.
int32_t DeviceSession::GetConfig(uint16_t command, int channel, int64_t deadlineMs, std::vector<uint8_t>& record) {
  record.clear();
  uint32_t total = 0;
  bool first = true;
  // total is still 0 before the first reply, so first is what gets the loop started.
  while (first || record.size() < total) {
    auto request = devproto::EncodeGetConfig(command, channel, static_cast<uint32_t>(record.size()));
    if (!request) return NETSDK_ERR_BAD_ARGUMENT;
    Packet reply;
    const int32_t sent = Request(*request, devproto::cmd::kGetConfigReply, deadlineMs, reply);
    if (sent != NETSDK_NOERROR) return sent;
    if (reply.result() != ResultCode::Ok) return ErrorFromResult(reply.result());
    auto fragment = devproto::DecodeGetConfigReply(reply);
    if (!fragment) {
      TAVIX_LOG_WARN("configuration reply from " + address_ + " refused: " + fragment.what());
      return NETSDK_ERR_MALFORMED;
    }
    // The piece must begin exactly where the record ends so far, as it is appended without looking
    // at its offset again.
    if (fragment->command != command || fragment->offset != record.size()) {
      TAVIX_LOG_WARN("configuration reply from " + address_ + " refused: wrong command or offset");
      return NETSDK_ERR_MALFORMED;
    }
    if (first && fragment->total == 0) {  // the whole record in one body, or an empty one
      record = std::move(fragment->data);
      return record.size() <= kMaxRecordSize ? NETSDK_NOERROR : NETSDK_ERR_MALFORMED;
    }
    if (first) {
      total = fragment->total;
      // Checked before reserve, so the device's number cannot ask for more than 1 MiB of memory.
      if (total > kMaxRecordSize) {
        TAVIX_LOG_WARN("configuration record from " + address_ + " refused: too large");
        return NETSDK_ERR_MALFORMED;
      }
      record.reserve(total);
    } else if (fragment->total != total || fragment->data.empty()) {
      // An empty piece would leave the offset unchanged and repeat the same request until the
      // deadline.
      TAVIX_LOG_WARN("configuration reply from " + address_ + " refused: total changed or no progress");
      return NETSDK_ERR_MALFORMED;
    }
    // Makes the same demand of the first piece, which the branch above does not test for data.
    if (fragment->data.empty() && total != 0) {
      TAVIX_LOG_WARN("configuration reply from " + address_ + " refused: empty fragment");
      return NETSDK_ERR_MALFORMED;
    }
    record.insert(record.end(), fragment->data.begin(), fragment->data.end());
    first = false;
  }
  return NETSDK_NOERROR;
}

// Sends the record in pieces of at most kMaxConfigFragment bytes, each one answered before the
// next goes out. A record 10 bytes over that size takes two requests, the second with 10 bytes.
// The first refusal stops the rest.
int32_t DeviceSession::SetConfig(uint16_t command, int channel, const std::vector<uint8_t>& record,
                                 int64_t deadlineMs, uint32_t operation, uint8_t* reason) {
  if (reason) *reason = 0;
  if (record.size() > kMaxRecordSize) return NETSDK_ERR_BAD_ARGUMENT;
  size_t offset = 0;
  // The body runs before the test so that an empty record still sends one request, with a total of
  // 0.
  do {
    const size_t size = std::min(record.size() - offset, devproto::kMaxConfigFragment);
    devproto::ConfigFragment fragment;
    fragment.command = command;
    fragment.channel = channel;
    fragment.total = static_cast<uint32_t>(record.size());
    fragment.offset = static_cast<uint32_t>(offset);
    fragment.operation = operation;
    fragment.data.assign(record.begin() + static_cast<std::ptrdiff_t>(offset),
                         record.begin() + static_cast<std::ptrdiff_t>(offset + size));
    auto request = devproto::EncodeSetConfig(fragment);
    if (!request) return NETSDK_ERR_BAD_ARGUMENT;
    Packet reply;
    const int32_t sent = Request(*request, devproto::cmd::kSetConfig, deadlineMs, reply);
    if (sent != NETSDK_NOERROR) return sent;
    auto answer = devproto::DecodeSetConfigReply(reply);
    if (!answer) {
      TAVIX_LOG_WARN("configuration answer from " + address_ + " refused: " + answer.what());
      return NETSDK_ERR_MALFORMED;
    }
    // Both fields must report success: result covers the request as such, and a nonzero setResult
    // beside an Ok result is returned as NETSDK_ERR_REFUSED.
    if (answer->result != ResultCode::Ok || answer->setResult != 0) {
      // Filled in only when the device's answer refuses the setting; after any other failure it
      // stays 0. The caller may pass null.
      if (reason) *reason = answer->reason;
      return answer->result != ResultCode::Ok ? ErrorFromResult(answer->result) : NETSDK_ERR_REFUSED;
    }
    offset += size;
  } while (offset < record.size());
  return NETSDK_NOERROR;
}

}  // namespace tavix::netsdk
