/*
 * Runs the simulated device as a TCP server. An accept thread starts one thread for each
 * connection it takes in; that thread cuts the received bytes into packets, queues them and
 * answers them in order. A link begins without a role and gains one by a login or a media binding;
 * most requests are refused before a login. The lists, states and trace shared by the threads are
 * guarded by mutex_, the writes of one link by its sendMutex, and packets are sent after mutex_ is
 * released. Stop wakes the threads, joins them and then closes what they used.
 */
#include "sim/devsim/DeviceServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/devproto/WireText.h"
#include "sdk/webjson/WebJson.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/SocketUtil.h"
#include "sim/devsim/DiskPageRecords.h"
#include "sim/devsim/RestoreDefaults.h"
#include "sim/devsim/WirelessPageRecords.h"

namespace tavix::devsim {

using devproto::Packet;
using devproto::ResultCode;
namespace cmd = devproto::cmd;

namespace {

constexpr int kPollMs = 1000;
constexpr int kStarvedPauseMs = 100;  // accept retry pause while descriptors are exhausted

// The range test relies on the numbers between the external alarm and the disk error being kinds
// with a state message; the encoder alarm is tested by itself. AnswerSubscribe uses the result to
// decide whether a new subscriber gets the current state at once.
bool HasDeviceMessage(uint8_t kind) {
  return (kind >= devproto::kind::kExternalAlarm && kind <= devproto::kind::kDiskError) ||
         kind == devproto::kind::kEncoderAlarm;
}

// A refusal with the request's fields copied as the protocol's refusal table names them,
// so the client can match it before it reads the result.
Packet Refusal(const Packet& request, ResultCode result) {
  Packet reply = devproto::MakeBareReply(devproto::ReplyCodeFor(request.command()), result);
  // Both ends are included, so copy(8, 31) takes 24 bytes. The bytes land at the same offsets in
  // the reply as they had in the request.
  const auto copy = [&](size_t from, size_t to) {
    for (size_t i = from; i <= to; ++i) reply.SetU8(i, request.U8(i));
  };
  // The choice goes by the reply's code, not the request's. A code without a case keeps just the
  // result that the bare reply already carries.
  switch (reply.command()) {
    case 0xB3:  // what was asked: command number, offset, channel; total 0
      copy(8, 31);
      // The copy above brought the request's own bytes 12 to 15 along. They are cleared
      // afterwards, because the reply has its total there.
      for (size_t i = 12; i <= 15; ++i) reply.SetU8(i, 0);
      break;
    case 0xC1:  // set result 1 (failed), no account reason
      copy(12, 31);
      reply.SetU8(8, 1);
      break;
    case 0xB5:  // the state type
    case 0xBA:  // the control type
      copy(12, 15);
      break;
    case 0xB8:  // the names kind
    case 0xB6:  // the channel + 1
      copy(8, 8);
      break;
    case 0xB2:  // the series ends
      reply.SetU8(9, 1);
      break;
    case 0xB4:
      reply.SetU8(8, 1);
      break;
    case 0xF1:
      copy(3, 3);
      copy(8, 13);
      break;
    default: break;
  }
  return reply;
}

// The answer to a configuration write the store refused: the result and the set result.
Packet WriteRefusal(const Packet& request, ConfigStore::WriteResult refused) {
  // The second number in each branch is the set result, which tells refusals apart that share one
  // result code: TooLarge stands with 3 for a single oversized record and with 1 for a full store.
  // Callers come here with a result other than Done; a wrong size takes the answer after the
  // switch.
  switch (refused) {
    case ConfigStore::WriteResult::UnknownCommand:
      return devproto::EncodeSetConfigReply(request, ResultCode::NotSupported, 4);
    case ConfigStore::WriteResult::TooLarge:
      return devproto::EncodeSetConfigReply(request, ResultCode::TooLarge, 3);
    case ConfigStore::WriteResult::StoreFull:
      return devproto::EncodeSetConfigReply(request, ResultCode::TooLarge, 1);
    case ConfigStore::WriteResult::Refused:
      return devproto::EncodeSetConfigReply(request, ResultCode::NotSupported, 5);
    case ConfigStore::WriteResult::WrongSize:
    case ConfigStore::WriteResult::Done:
      break;
  }
  return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
}

// The dotted address of a socket's IPv4 peer; empty for another family.
std::string PeerAddress(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // A peer that has already gone, or one of another address family, gives an empty text. The login
  // code treats an empty address as one that cannot be shielded.
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET) return {};
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) ? text : "";
}

// The host's local time as seconds of a calendar without zones (the device clock runs a
// fixed offset ahead of it).
int64_t LocalSeconds() {
  const time_t now = platform::WallTime();
  tm local{};
  // The local calendar fields are read back as if they were UTC. At 12:00 in a zone two hours
  // ahead of UTC the result is the seconds of 12:00 UTC, 7,200 more than the real time, which
  // makes it comparable with the civil seconds of a device time.
  localtime_r(&now, &local);
  return static_cast<int64_t>(timegm(&local));
}

}  // namespace

// The parameter device is moved from in the initializer list, so everything after it reads the
// member device_. The state lists get their lengths from the profile's counts here and start at 0,
// and the first subscriber to a kind is answered from them.
DeviceServer::DeviceServer(Settings settings, DeviceProfile device)
    : settings_(std::move(settings)), device_(std::move(device)), config_(device_, settings_.configFolder), accounts_(device_) {
  ruleFile_ = device_.ruleFile;
  // Left unset when the profile has no script, so that StartWeb can fall back to the version
  // script made from the firmware text.
  if (!device_.webScript.empty()) webScript_ = device_.webScript;
  for (uint8_t i = 0; i < device_.channels; ++i) names_.push_back("Channel " + std::to_string(i + 1));
  PutHostRecordDefaults(config_, device_);
  if (device_.logHistory) log_.AddHistory();
  deviceStates_ = DefaultStates(device_);
  states_[devproto::kind::kExternalAlarm].assign(device_.alarmInputs, 0);
  for (uint8_t kind : {devproto::kind::kMotion, devproto::kind::kVideoLoss, devproto::kind::kVideoCover,
                       devproto::kind::kSoundDetect, devproto::kind::kEncoderAlarm}) {
    states_[kind].assign(device_.channels, 0);
  }
  outputs_.assign(device_.alarmOutputs, 0);
  if (device_.decodeChannels > 0) {
    DecoderRole::Options o;
    o.channels = device_.decodeChannels;
    // A decoder has at least one output, even when the profile leaves tvOutputs at 0.
    o.outputs = std::max<int>(1, device_.tvOutputs);
    o.capacity = device_.decodeCapacity;
    o.model = device_.name;
    o.serial = device_.serial;
    o.clockMs = settings_.decoderClockMs;
    // The report goes through SendNotification, which locks mutex_. The decoder must therefore not
    // be called with mutex_ held wherever it may report, or the thread would block on itself. The
    // captured pointer is also why Stop ends the decoder first.
    o.report = [this](uint8_t state) { SendNotification(devproto::kind::kDecodeAbility, {state}); };
    decoder_ = std::make_unique<DecoderRole>(std::move(o));
  }
  states_[devproto::kind::kDiskFull].assign(1, 0);
  // At most 32 disk states are kept: a profile with 40 disks gets 32 entries, one with none gets
  // an empty list.
  states_[devproto::kind::kDiskError].assign(std::min<size_t>(device_.disks, 32), 0);
}

DeviceServer::~DeviceServer() { Stop(); }

// The descriptor is closed when the last shared owner lets go of the link. A sender on another
// thread that still holds the link can thus not write into a new connection that was given the
// same descriptor number.
DeviceServer::Link::~Link() { CloseSocket(fd); }

// A second call on a running server reports success and changes nothing. Otherwise the order is
// listener, web server, stale events, threads; a failure closes the listener again and returns
// false.
bool DeviceServer::Start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return true;
  }
  if (!wake_.valid() || !resume_.valid() || !reap_.valid()) return false;
  // A signalled resume_ means that answering is allowed. SetStalled clears it, and the link
  // threads watch it while they have requests waiting.
  resume_.Signal();
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(settings_.listenPort);
  // Takes a numeric dotted address; a host name such as "localhost" ends here with an error, since
  // nothing is looked up.
  if (inet_pton(AF_INET, settings_.listenAddress.c_str(), &sa.sin_addr) != 1) {
    TAVIX_LOG_ERROR("device server: bad listen address " + settings_.listenAddress);
    return false;
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  const int on = 1;
  // Lets a restarted server bind its port again while connections of the earlier run still linger
  // in the system's tables.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listenFd_, 16) != 0) {
    TAVIX_LOG_ERROR("device server: cannot listen on " + settings_.listenAddress);
    CloseSocket(listenFd_);
    return false;
  }
  socklen_t len = sizeof sa;
  // With port 0 the system picks a free one, so the real number is read back from the socket.
  // FollowAddress later listens on this same port.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
  port_ = ntohs(sa.sin_port);
  if (settings_.webPort && !StartWeb()) {
    CloseSocket(listenFd_);
    return false;
  }
  // An earlier Stop leaves wake_ signalled. Without this the new accept thread would return in its
  // first pass.
  wake_.Clear();
  reap_.Clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
  }
  try {
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    {
      std::lock_guard<std::mutex> lock(gpsMutex_);
      gpsStop_ = false;
    }
    gpsThread_ = std::thread([this] { GpsLoop(); });
  } catch (const std::system_error& error) {
    TAVIX_LOG_ERROR(std::string("device server: no thread to accept on: ") + error.what());
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
    }
    // The accept thread may already run when the second thread fails to start. It has to be woken
    // and joined here, because assigning to or destroying a joinable std::thread ends the program.
    wake_.Signal();
    if (acceptThread_.joinable()) acceptThread_.join();
    CloseSocket(listenFd_);
    return false;
  }
  return true;
}

void DeviceServer::Stop() {
  // Stands before the running_ check, so the decoder is stopped even when the server was never
  // started.
  if (decoder_) decoder_->Stop();
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    // Clearing the flag under the lock lets one caller do the teardown; a second Stop, such as the
    // destructor's, returns above.
    running_ = false;
  }
  // The accept thread and the link threads poll this event and leave their loops. It stays
  // signalled, so a thread that comes to its poll later sees it too.
  wake_.Signal();
  {
    std::lock_guard<std::mutex> lock(gpsMutex_);
    // Set under the mutex that guards the flag, before the notification, so that a thread cannot
    // check the flag, miss the wake-up and then sleep on.
    gpsStop_ = true;
  }
  gpsWake_.notify_all();
  if (gpsThread_.joinable()) gpsThread_.join();
  live_->DropLinks();  // media writers waiting on a peer give up
  // Joined before the listeners are closed and the link list is taken: after this no thread polls
  // those descriptors and no new link can appear.
  if (acceptThread_.joinable()) acceptThread_.join();
  CloseSocket(listenFd_);
  {
    int moved = movedFd_.exchange(-1);
    CloseSocket(moved);
    std::lock_guard<std::mutex> lock(mutex_);
    for (int& fd : retiredFds_) CloseSocket(fd);
    retiredFds_.clear();
    movedAddress_.clear();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The list is emptied under the lock but joined outside it. A link thread locks mutex_ on its
    // way out, so joining with the lock held would block both sides.
    links.swap(links_);
  }
  for (auto& link : links) {
    if (link->thread.joinable()) link->thread.join();
  }
  // Follows the joins, because link threads hand requests to the live and recording parts until
  // they end.
  live_->Stop();
  recordings_.Stop();
  if (web_) web_->Stop();
  // The list is empty now; waiters in WaitForLinks and the like check their counts again.
  changed_.notify_all();
}

void DeviceServer::AcceptLoop() {
  // While the process has no descriptor to spare, the listening socket stays readable: the
  // loop then leaves it unwatched until a link ends or kStarvedPauseMs pass.
  bool paused = false;
  bool starved = false;  // since the last accepted connection
  while (true) {
    const int moved = movedFd_.load();
    // A poll entry with a negative descriptor is ignored. This serves both the pause and the time
    // before FollowAddress has opened a second listener, when movedFd_ is -1.
    pollfd fds[4] = {{paused ? -1 : listenFd_, POLLIN, 0}, {wake_.fd(), POLLIN, 0}, {reap_.fd(), POLLIN, 0},
                     {paused ? -1 : moved, POLLIN, 0}};
    // Without a pause the wait has no time limit, so whatever the loop should notice must signal
    // wake_ or reap_.
    const int ready = poll(fds, 4, paused ? kStarvedPauseMs : -1);
    ++acceptPasses_;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return;
    if (fds[2].revents & POLLIN) {
      reap_.Clear();
      ReapLinks();
    }
    // The listeners were not watched in this pass, whether the time ran out or a link ended. One
    // pass ends the pause, and the next one looks at them again.
    if (paused) {
      paused = false;
      continue;
    }
    // When both listeners are ready the first one goes first. Nothing is lost: poll reports the
    // other again in the next pass for as long as a connection waits there.
    const int from = (fds[0].revents & POLLIN) ? listenFd_ : (fds[3].revents & POLLIN) ? moved : -1;
    if (from < 0) continue;
    const int fd = accept4(from, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      // These four errors mean that descriptors or kernel memory have run out, and the waiting
      // connection stays queued. Other errors, such as a connection that the peer gave up before
      // it was accepted, concern one attempt, so the loop goes straight back to poll.
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        // One warning for a shortage, however many pauses it takes; starved is reset by the next
        // accepted connection.
        if (!starved) {
          TAVIX_LOG_WARN(std::string("device server: cannot accept, waiting for a link to end: ") +
                         std::strerror(error));
        }
        starved = true;
        paused = true;
      }
      continue;
    }
    if (starved) TAVIX_LOG_INFO("device server: accepting again");
    starved = false;
    // Ended links count towards maxLinks until they are removed, so they are cleared away before
    // the new connection is measured against the limit.
    ReapLinks();
    StartLink(fd);
  }
}

// Either lists the connection and starts its thread, or closes it without sending a word. The
// reason for a refusal is collected as text and logged after the lock is released.
void DeviceServer::StartLink(int fd) {
  const int on = 1;
  // Small replies leave at once instead of waiting to be joined with later data.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  auto link = std::make_shared<Link>();
  link->fd = fd;
  link->peer = PeerAddress(fd);
  link->accepted = true;
  link->acceptedMs = platform::MonotonicMs();
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t open = AcceptedLinks();
    // With maxLinks 16, the sixteenth connection is served and the seventeenth is refused.
    if (open >= settings_.maxLinks) {
      refusal = std::to_string(open) + " links open, the most this device serves";
    } else {
      if (dropAfter_) link->sendBudget = *dropAfter_;
      // A connection test shows in the trace in accept order, before the next connection's entries.
      if (trace_.size() < kMaxTraceEntries) {
        // The slot is reserved empty now and filled with "probe" by Serve if the connection ends
        // without a byte. The generation number tells later whether the trace still is the one
        // this index belongs to.
        link->traceSlot = trace_.size();
        link->traceGeneration = traceGeneration_;
        trace_.emplace_back();
      }
      links_.push_back(link);  // listed before its thread looks for it
      try {
        // The fault set by FailLinkThreadStarts: each start counts it down and fails the way a
        // system without threads to spare would.
        if (failThreadStarts_ > 0) {
          --failThreadStarts_;
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "fault");
        }
        // Started with mutex_ held, so the new thread waits at its first use of the lock until the
        // link is fully set up. If the start throws, the last list entry is still this link and
        // pop_back removes the right one.
        link->thread = std::thread([this, link] { Serve(link); });
      } catch (const std::system_error& error) {
        links_.pop_back();
        refusal = std::string("no thread for it: ") + error.what();
      }
    }
  }
  if (refusal.empty()) {
    changed_.notify_all();
    return;
  }
  TAVIX_LOG_WARN("device server: connection refused: " + refusal);
  CloseSocket(link->fd);
}

// Works in three steps: collect the ended links under the lock, join them without it, then remove
// them under it. Joining outside the lock keeps the other threads going meanwhile.
void DeviceServer::ReapLinks() {
  std::vector<std::shared_ptr<Link>> ended;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& link : links_) {
      if (link->done) ended.push_back(link);
    }
  }
  if (ended.empty()) return;
  for (const auto& link : ended) {
    if (link->thread.joinable()) link->thread.join();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A link may have ended between the two locked steps. Its thread is still joinable then, so it
    // stays in the list for the next call; erasing it here could destroy a std::thread that was
    // not joined, which ends the program.
    links_.erase(std::remove_if(links_.begin(), links_.end(),
                                [](const auto& link) { return link->done && !link->thread.joinable(); }),
                 links_.end());
  }
  changed_.notify_all();
}

// Counts without locking: the caller holds mutex_, as StartLink, links and the wait condition in
// WaitForLinks do.
size_t DeviceServer::AcceptedLinks() const {
  return static_cast<size_t>(
      std::count_if(links_.begin(), links_.end(), [](const auto& link) { return link->accepted; }));
}

size_t DeviceServer::links() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return AcceptedLinks();
}

// Waits for exactly this many links and returns false when the time runs out first. A link that
// has ended counts until ReapLinks has removed it.
bool DeviceServer::WaitForLinks(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return AcceptedLinks() == count; });
}

void DeviceServer::FailLinkThreadStarts(size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  failThreadStarts_ = count;
}

// The body of a link's thread: waits for bytes, packets, the resume event or a deadline, and
// leaves the loop when the link should end. The part after the loop then marks the link closed,
// takes back its login and subscriptions, and hands the thread over for joining.
void DeviceServer::Serve(const std::shared_ptr<Link>& link) {
  devproto::PacketSplitter splitter;
  std::vector<uint8_t> buffer(65536);
  int64_t lastHeard = platform::MonotonicMs();
  const int64_t loginDue = link->acceptedMs + settings_.loginDeadlineMs;
  bool hasRole = false;  // a role never changes once set
  bool heard = false;    // any byte came in
  while (true) {
    // The resume event is watched only while requests wait, so an idle link never spins.
    pollfd fds[3] = {{link->deaf ? -1 : link->fd, POLLIN, 0}, {wake_.fd(), POLLIN, 0}, {resume_.fd(), POLLIN, 0}};
    // Without a role the nearer deadline counts. A link accepted at 1,000 ms with a login deadline
    // of 5,000 and a silence limit of 3,000 is due at 4,000 if it says nothing; bytes at 3,500
    // move the silence to 6,500, and the login deadline at 6,000 comes first.
    const int64_t due = hasRole ? lastHeard + settings_.silenceMs : std::min(lastHeard + settings_.silenceMs, loginDue);
    const int64_t quiet = due - platform::MonotonicMs();
    // The third entry is passed to poll just while requests wait; otherwise its revents keep the 0
    // from the initializer. The lower bound of 1 matters because a negative timeout would make
    // poll wait without end, and the upper bound lets the loop notice a changed role within a
    // second.
    const int ready = poll(fds, link->pending.empty() ? 2 : 3, static_cast<int>(std::clamp<int64_t>(quiet, 1, kPollMs)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) break;
    if (!hasRole) hasRole = HasRole(*link);
    if (!hasRole && platform::MonotonicMs() >= loginDue) {
      TAVIX_LOG_INFO("device server: connection closed: neither logged in nor bound within " +
                     std::to_string(settings_.loginDeadlineMs) + " ms");
      break;
    }
    // Requests held back by SetStalled are answered here, with no new bytes needed from the
    // client.
    if (!link->pending.empty() && (fds[2].revents & POLLIN) && !AnswerPending(*link)) break;
    if (ready == 0) {
      // A link with a media kind may stay silent for as long as it likes; its client may have
      // nothing to send.
      if (link->mediaKind == 0 && platform::MonotonicMs() - lastHeard >= settings_.silenceMs) {
        TAVIX_LOG_INFO("device server: silent link closed");
        break;
      }
      continue;
    }
    // A hang-up or an error also leads to recv, which then returns 0 or an error and ends the loop
    // in one place.
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = recv(link->fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    heard = true;
    lastHeard = platform::MonotonicMs();
    splitter.Feed(buffer.data(), static_cast<size_t>(n));
    Packet request;
    bool failed = false;
    // One read may hold several packets, or just a part of one. The splitter keeps an unfinished
    // rest for the next read, so the loop runs until it asks for more.
    while (true) {
      const auto state = splitter.Next(request);
      if (state == devproto::PacketSplitter::State::NeedMore) break;
      if (state == devproto::PacketSplitter::State::Failed) {
        TAVIX_LOG_WARN("device server: link closed: " + splitter.failure());
        failed = true;
        break;
      }
      link->pending.push_back(std::move(request));
      // The moved-from packet has no defined content, so the next round starts with a fresh one.
      request = Packet();
    }
    // After a broken stream the packets already queued stay unanswered, as the test of failed
    // comes first.
    if (failed || !AnswerPending(*link)) break;
  }
  {
    // With sendMutex held, a sender on another thread either finishes before this or finds closed
    // set. No bytes go out after the shutdown.
    std::lock_guard<std::mutex> lock(link->sendMutex);
    link->closed = true;
    shutdown(link->fd, SHUT_RDWR);  // closed with the link, so that others may still poll it
  }
  EndLink(link);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A full trace takes no further entry. Otherwise a login ends as "logout", and a link that
    // sent nothing and had no media kind ends as "probe"; a link that did send bytes but is not
    // logged in leaves no entry here.
    if (trace_.size() >= kMaxTraceEntries) {
    } else if (link->loggedIn) {
      trace_.push_back("logout");
    } else if (!heard && link->mediaKind == 0) {
      // If the trace was replaced since the accept, the reserved index would point into foreign
      // entries, so "probe" is appended instead.
      if (link->traceGeneration == traceGeneration_ && link->traceSlot < trace_.size()) {
        trace_[link->traceSlot] = "probe";
      } else {
        trace_.push_back("probe");
      }
    }
    // Taken back under mutex_, so that session counts, login ids and notifications stop
    // considering this link before it leaves the list.
    link->loggedIn = false;
    link->kinds.clear();
    link->alarms = false;
  }
  changed_.notify_all();
  link->done = true;  // the accept thread joins it now
  reap_.Signal();
}

// Answers the queue from the front and returns false when the link should end. While the device is
// stalled it returns true and leaves the queue as it is; Serve calls again once resume_ is
// signalled.
bool DeviceServer::AnswerPending(Link& link) {
  while (!link.pending.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stalled_) return true;
    }
    const Packet request = std::move(link.pending.front());
    link.pending.pop_front();
    if (LinkLoggedIn(link)) TraceRequest(request);
    // A swallowed request has already been traced but gets no answer, and the link goes on with
    // the next one.
    if (Swallow(request)) continue;
    bool closeAfter = false;
    // Controls are handled apart from the other requests because something may have to happen
    // after their reply: closing all links or reporting changed outputs.
    if (request.command() == cmd::kControl && LinkLoggedIn(link)) {
      const std::vector<uint8_t> outputsBefore = alarmOutputs();
      if (!SendTo(link, AnswerControl(request, &closeAfter))) return false;
      if (closeAfter) {
        DropLinks();  // a restarting device closes every link after its reply
        return false;
      }
      // The outputs are compared instead of the request type being checked, so switching on an
      // output that is already on sends no notification.
      if (const std::vector<uint8_t> outputs = alarmOutputs(); outputs != outputsBefore) {
        SendNotification(devproto::kind::kAlarmOutputs, outputs);  // after the reply
      }
      continue;
    }
    for (const Packet& reply : Answer(link, request)) {
      if (!SendTo(link, reply)) return false;
    }
  }
  return true;
}

bool DeviceServer::LinkLoggedIn(const Link& link) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return link.loggedIn;
}

// Locks mutex_ itself, so it must not be called with the lock held; AnswerLogin asks before it
// locks.
bool DeviceServer::HasRole(const Link& link) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return link.loggedIn || link.mediaKind != 0;
}

Packet DeviceServer::AnswerControl(const Packet& request, bool* closeAfter) {
  auto control = devproto::DecodeControl(request);
  // The control type is taken from the request at offset 12, so even a request that did not decode
  // gets it back. If the reply cannot be encoded, a bare failure goes out and the client is not
  // left waiting.
  auto reply = [&](ResultCode result, const std::vector<uint8_t>& body) {
    auto encoded = devproto::EncodeControlReply(request.U32(12), result, body);
    return encoded ? *encoded : devproto::MakeBareReply(cmd::kControlReply, ResultCode::Failed);
  };
  if (!control) {
    TAVIX_LOG_WARN("device server: control refused: " + control.what());
    return reply(ResultCode::InvalidParameter, {});
  }
  // Held to the end of the function. KeepControl depends on it and does not lock by itself.
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t localSeconds = LocalSeconds();
  switch (static_cast<devproto::ControlType>(control->type)) {
    case devproto::ControlType::Shutdown:
      if (!control->body.empty()) {  // the disk control record: a disk operation
        KeepControl(control->type, control->body);
        ApplyDiskOperation(config_, recordings_.schedule(), device_, 0, control->body, localSeconds + clockOffset_);
        return reply(ResultCode::Ok, {});
      }
      [[fallthrough]];
    case devproto::ControlType::Reboot:
      // Reached by a reboot and by a shutdown without a body; both are counted, and AnswerPending
      // closes all links once the reply is out.
      ++reboots_;
      *closeAfter = true;
      return reply(ResultCode::Ok, {});
    case devproto::ControlType::SetTime: {
      const devproto::DeviceTime t = devproto::DecodeDeviceTime(control->body.data());
      if (!devproto::IsValidDeviceTime(t)) return reply(ResultCode::InvalidParameter, {});
      // The host's clock is left alone and just the difference is kept. If the host shows second
      // 1,000 and the client sets 1,600, the offset is 600, and a query at host second 1,010
      // answers 1,610.
      clockOffset_ = devproto::CivilSeconds(t) - localSeconds;
      return reply(ResultCode::Ok, {});
    }
    case devproto::ControlType::GetTime: {
      const devproto::DeviceTime t = devproto::CivilTime(localSeconds + clockOffset_);
      std::vector<uint8_t> body(devproto::kDeviceTimeSize);
      devproto::EncodeDeviceTime(t, body.data());
      return reply(ResultCode::Ok, body);
    }
    case devproto::ControlType::AlarmOutputStates:
      return reply(ResultCode::Ok, outputs_);
    case devproto::ControlType::SetAlarmOutput: {
      const uint32_t output = devproto::ReadU32(&control->body[4]);
      const uint32_t state = devproto::ReadU32(&control->body[8]);
      // Outputs are numbered from 0: a device with one output accepts 0 and refuses 1.
      if (output >= outputs_.size()) return reply(ResultCode::NoSuchChannel, {});
      // A state other than 1 switches the output off, so the list holds nothing but 0 and 1.
      outputs_[output] = state == 1 ? 1 : 0;
      return reply(ResultCode::Ok, {});
    }
    case devproto::ControlType::ClearLog:
      log_.Clear();
      KeepControl(control->type, control->body);
      return reply(ResultCode::Ok, {});
    case devproto::ControlType::SdCardControl:
      KeepControl(control->type, control->body);
      ApplyDiskOperation(config_, recordings_.schedule(), device_, 1, control->body, localSeconds + clockOffset_);
      return reply(ResultCode::Ok, {});
    case devproto::ControlType::RestoreDefaults: {
      if (control->body.size() != 4) return reply(ResultCode::InvalidParameter, {});
      // Stored as the last body of its type without an entry in the control log: lastControl
      // returns it, controls does not list it.
      controls_[control->type] = control->body;
      const uint32_t mask = devproto::ReadU32(control->body.data());
      // The defaults are built in a second store in the same two steps as in the constructor, and
      // the sections chosen by the mask are then taken over from it. The channel names live
      // outside the store and need the step of their own below.
      ConfigStore fresh(device_);
      PutHostRecordDefaults(fresh, device_);
      RestoreSections(config_, fresh, mask);
      if (RestoresSection(mask, kRestoreChannelNames)) {
        for (size_t i = 0; i < names_.size(); ++i) names_[i] = "Channel " + std::to_string(i + 1);
      }
      return reply(ResultCode::Ok, {});
    }
    case devproto::ControlType::Record210:
    case devproto::ControlType::Record211: {
      // A hotspot configuration added to the list as a saved entry, or the entries of its
      // SSID and priority removed.
      const bool add = control->type == static_cast<uint32_t>(devproto::ControlType::Record210);
      // The body is kept as a control after the list has accepted the change; a refused one leaves
      // no record.
      if (!(add ? AddHotspot(config_, control->body) : DeleteHotspot(config_, control->body)))
        return reply(ResultCode::InvalidParameter, {});
      KeepControl(control->type, control->body);
      return reply(ResultCode::Ok, {});
    }
  }
  return reply(ResultCode::NotSupported, {});
}

// Returns false, with nothing changed, for a wrong size or an impossible date. AnswerSetConfig
// then goes on to write the body as an ordinary record, with the checks the store makes.
bool DeviceServer::SetClockFrom(const std::vector<uint8_t>& record) {
  if (record.size() != devproto::kDeviceTimeSize) return false;
  const devproto::DeviceTime t = devproto::DecodeDeviceTime(record.data());
  if (!devproto::IsValidDeviceTime(t)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  clockOffset_ = devproto::CivilSeconds(t) - LocalSeconds();
  // The clock answers from now on, not a record written before.
  config_.Remove(kDeviceClock, devproto::kAllChannels);
  return true;
}

int64_t DeviceServer::clockOffset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clockOffset_;
}

std::vector<uint8_t> DeviceServer::alarmOutputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputs_;
}

size_t DeviceServer::reboots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reboots_;
}

// Keeps the newest body by itself and a history of at most kKeptControls bodies, from which the
// oldest drops out. The caller holds mutex_.
void DeviceServer::KeepControl(uint32_t type, const std::vector<uint8_t>& body) {
  controls_[type] = body;
  std::deque<std::vector<uint8_t>>& log = controlLog_[type];
  log.push_back(body);
  if (log.size() > kKeptControls) log.pop_front();
}

// Returns a copy with the oldest body first, so the caller can read it without the lock.
std::vector<std::vector<uint8_t>> DeviceServer::controls(uint32_t type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = controlLog_.find(type);
  return it == controlLog_.end() ? std::vector<std::vector<uint8_t>>{}
                                 : std::vector<std::vector<uint8_t>>(it->second.begin(), it->second.end());
}

std::vector<uint8_t> DeviceServer::lastControl(uint32_t type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = controls_.find(type);
  return it == controls_.end() ? std::vector<uint8_t>{} : it->second;
}

// Maps the channel of a request to the channel its record is filed under, and both reads and
// writes go through it, so that they meet at the same record. Commands with a JSON name follow
// their table entry; numbers outside 1 to 81, apart from kAutoLogout, keep the channel as sent.
int DeviceServer::RecordChannel(uint16_t command, int channel) {
  if (const auto* info = devproto::json::ByCommand(command)) return info->perChannel ? channel : devproto::kDeviceWide;
  // Kept per channel field: 5 (all channels at once), 16, 35 and 48; and the login road's
  // numbers, whose channel field 0 is the login road's block and 0xFFFF the configuration
  // of the same number.
  static constexpr uint16_t kByChannel[] = {5, 16, 35, 48};
  if ((command < 1 || command > 81) && command != kAutoLogout) return channel;
  if (devproto::sdkblock::IsLoginRoadBlock(command)) return channel;
  for (uint16_t own : kByChannel) {
    if (own == command) return channel;
  }
  // What remains has one record for the whole device: reading such a number for channel 0 or for
  // channel 3 gives the same bytes.
  return devproto::kDeviceWide;
}

std::vector<Packet> DeviceServer::Answer(Link& link, const Packet& request) {
  bool loggedIn = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    loggedIn = link.loggedIn;
  }
  // The login and the media binding come before the login check, because they are how a link gets
  // its role.
  if (request.command() == cmd::kLogin) return {AnswerLogin(link, request)};
  if (request.command() == cmd::kMediaBind) return {AnswerMediaBind(link, request)};
  // A request that has a reply code is told that it is not logged in. One without a code is
  // dropped, as there is no packet to carry the refusal.
  if (!loggedIn) {
    if (devproto::ReplyCodeFor(request.command()) == 0) {
      TAVIX_LOG_WARN("device server: request " + std::to_string(request.command()) + " before a login dropped");
      return {};
    }
    return {Refusal(request, ResultCode::NotLoggedIn)};
  }
  switch (request.command()) {
    case cmd::kHeartbeat:
      return {devproto::EncodeHeartbeatReply()};
    case cmd::kGetConfig:
      return {AnswerGetConfig(request)};
    case cmd::kSetConfig:
      return {AnswerSetConfig(link, request)};
    case cmd::kStateQuery: {
      auto type = devproto::DecodeStateQuery(request);
      if (!type) return {Refusal(request, ResultCode::InvalidParameter)};
      std::vector<uint8_t> record;
      ResultCode result = ResultCode::NotSupported;
      std::lock_guard<std::mutex> lock(mutex_);
      // This type is answered from its own three words before the table is looked at, so an entry
      // put there for it by SetState does not show. The words lie at bytes 0, 4 and 8.
      if (*type == devproto::kStateMultiPicture) {
        record.resize(12);
        for (size_t i = 0; i < 3; ++i) devproto::WriteU32(&record[i * 4], multiPicture_[i]);
        result = ResultCode::Ok;
      } else if (auto it = deviceStates_.find(*type); it != deviceStates_.end()) {
        record = it->second;
        result = ResultCode::Ok;
      }
      auto reply = devproto::EncodeStateReply(*type, result, record);
      return {reply ? *reply : Refusal(request, ResultCode::Failed)};
    }
    case cmd::kNamesQuery:
      return AnswerNames(request);
    case cmd::kDecoder:
      if (decoder_) return {decoder_->Answer(request)};
      return {devproto::MakeBareReply(cmd::kDecoder, ResultCode::NotSupported)};
    case cmd::kSetChannelNames: {
      auto names = devproto::DecodeSetChannelNames(request);
      if (!names) return {Refusal(request, ResultCode::InvalidParameter)};
      std::lock_guard<std::mutex> lock(mutex_);
      // The shorter list sets the limit: surplus names are ignored, and channels without a new
      // name keep the old one.
      for (size_t i = 0; i < names->size() && i < names_.size(); ++i) names_[i] = (*names)[i];
      return {devproto::MakeBareReply(cmd::kSetChannelNames, ResultCode::Ok)};
    }
    case cmd::kSubscribe:
      return AnswerSubscribe(link, request);
    case cmd::kRecordQuery:
      return {recordings_.AnswerRecordQuery(request)};
    case cmd::kDeviceLogQuery:
      return log_.Answer(request);
    case cmd::kPlayByTime:
    case cmd::kPlayByFile:
    case cmd::kPlayStop:
    case cmd::kPlaySeek:
    case cmd::kPlayPace:
      // The login id tells the recordings which login asks. No reply is returned from here.
      recordings_.OnPlayRequest(link.loginId, request);
      return {};
    case cmd::kLiveStart:
    case cmd::kPtz:
    case cmd::kTalk:
    case cmd::kTalkAudio:
      return AnswerMedia(link, request);
    case cmd::kAlarmSubscribe: {
      auto subscription = devproto::DecodeAlarmSubscribe(request);
      std::lock_guard<std::mutex> lock(mutex_);
      // A request that does not decode counts as a stop, and it is answered all the same.
      link.alarms = subscription && !subscription->stop;
      changed_.notify_all();
      return {devproto::EncodeAlarmAnswer()};
    }
    default:
      break;
  }
  // Commands without a case above are answered as not supported if the protocol has a reply for
  // them, and are otherwise just logged.
  const uint8_t replyCode = devproto::ReplyCodeFor(request.command());
  if (replyCode == 0) {
    TAVIX_LOG_INFO("device server: request without reply ignored: " + std::to_string(request.command()));
    return {};
  }
  return {devproto::MakeBareReply(replyCode, ResultCode::NotSupported)};
}

// The reply starts as a refusal for the reason Other, and the branches below change it where they
// know better. An early return, a shielded address or a failed login id therefore refuses without
// setting anything.
Packet DeviceServer::AnswerLogin(Link& link, const Packet& request) {
  devproto::LoginReply reply;
  reply.status = devproto::LoginStatus::Refused;
  reply.reason = static_cast<uint8_t>(devproto::LoginRefusal::Other);
  if (HasRole(link)) {
    // A main link or a media link keeps its role: this link cannot log in.
    reply.status = devproto::LoginStatus::NotPossible;
    reply.reason = 0;
    return devproto::EncodeLoginReply(reply);
  }
  auto login = devproto::DecodeLoginRequest(request);
  if (!login) {
    TAVIX_LOG_WARN("device server: login refused: " + login.what());
    return devproto::EncodeLoginReply(reply);
  }
  // Both comparisons run in constant time; the second only tells an unknown user apart.
  // Users added through account operations log in too.
  const bool accepted = device_.CheckCredentials(login->user, login->password) |
                        accounts_.CheckLogin(login->user, login->password);
  // The device's own password is passed in, so the password part matches by itself and the user
  // name alone decides. The single | evaluates both sides, where || would skip the second after a
  // match and take a different time.
  const bool knownUser = device_.CheckCredentials(login->user, device_.password) | accounts_.HasUser(login->user);
  std::lock_guard<std::mutex> lock(mutex_);
  if (loginUsers_.size() < kMaxTraceEntries) loginUsers_.push_back(login->user);
  const auto shield = link.peer.empty() ? shields_.end() : shields_.find(link.peer);
  // An expired shield is removed when its address next tries to log in, so the lookup further down
  // finds none.
  if (shield != shields_.end() && ShieldNowMs() >= shield->second) shields_.erase(shield);
  // The order sets which reason wins: a refusal set by RefuseLogins comes before the shield, and
  // the shield before the credentials. The right password from a shielded address is thus refused
  // like a wrong one, without a hint that it was right.
  if (refusal_) {
    reply.reason = *refusal_;
  } else if (shields_.count(link.peer) != 0) {
    TAVIX_LOG_INFO("device server: login from shielded address " + link.peer + " refused");
  } else if (!accepted) {
    reply.reason = static_cast<uint8_t>(knownUser ? devproto::LoginRefusal::WrongPassword
                                                  : devproto::LoginRefusal::UnknownUser);
  } else if (const auto id = NewLoginId(); !id) {
    TAVIX_LOG_ERROR("device server: login refused: no random login id");
  } else {
    // Set under the same lock in which NewLoginId compared the id with the other links, so two
    // logins at once cannot end up with one id.
    link.loggedIn = true;
    link.loginId = *id;
    link.user = login->user;
    reply.status = devproto::LoginStatus::LoggedIn;
    reply.reason = 0;
    reply.channels = device_.channels;
    reply.loginId = *id;
    reply.summary = device_.Summary();
  }
  if (trace_.size() < kMaxTraceEntries) {
    trace_.push_back(reply.status == devproto::LoginStatus::LoggedIn ? "login" : "login refused");
  }
  changed_.notify_all();
  return devproto::EncodeLoginReply(reply);
}

// Draws until the id is free among the logged-in links and gives up after eight tries. Reads
// links_, so the caller holds mutex_.
std::optional<uint32_t> DeviceServer::NewLoginId() const {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const uint32_t id = platform::RandomU32();  // 0: no random source
    if (id == 0) return std::nullopt;
    const bool used = std::any_of(links_.begin(), links_.end(),
                                  [&](const auto& link) { return link->loggedIn && link->loginId == id; });
    if (!used) return id;
  }
  return std::nullopt;
}

std::vector<Packet> DeviceServer::AnswerSubscribe(Link& link, const Packet& request) {
  auto subscription = devproto::DecodeSubscribe(request);
  if (!subscription) {
    TAVIX_LOG_WARN("device server: subscription refused: " + subscription.what());
    return {};
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (subscription->stop) {
    link.kinds.erase(subscription->kind);
    return {};
  }
  // Subscribing twice to a kind changes nothing in the set, but the current state is sent again.
  link.kinds.insert(subscription->kind);
  changed_.notify_all();
  // The current state right away; talk audio has none, nor a device without outputs.
  if (subscription->kind == devproto::kind::kAlarmOutputs) {
    if (outputs_.empty()) return {};
    // A control changes outputs_ alone, and states_ follows when the notification goes out.
    // Copying here gives a subscriber who arrives in between the outputs as they are.
    states_[devproto::kind::kAlarmOutputs] = outputs_;
  } else if (!HasDeviceMessage(subscription->kind)) {
    return {};
  }
  std::optional<Packet> state = NotificationOf(subscription->kind);
  if (!state) return {};
  return {*state};
}

// A kind without states here (no alarm inputs, no disks, no decoding report yet) has
// nothing to say: a notification is never empty.
std::optional<Packet> DeviceServer::NotificationOf(uint8_t kind) const {
  // Looks up with find, so that asking for an unknown kind adds no entry. The caller holds mutex_.
  auto it = states_.find(kind);
  const std::vector<uint8_t> states = it == states_.end() ? std::vector<uint8_t>{} : it->second;
  auto packet = devproto::EncodeNotification({kind, devproto::NotificationBodyFromStates(kind, states)});
  if (!packet) return std::nullopt;
  return *packet;
}

// Asks the possible sources in turn, and the first that has the record wins: the decoder, the list
// of online users, the store, the clock, the default. The record is then cut to the part asked
// for.
Packet DeviceServer::AnswerGetConfig(const Packet& request) {
  auto query = devproto::DecodeGetConfig(request);
  auto reply = [&](ResultCode result, uint32_t total, const std::vector<uint8_t>& fragment) {
    auto encoded = devproto::EncodeGetConfigReply(request, result, total, fragment);
    return encoded ? *encoded : devproto::MakeBareReply(cmd::kGetConfigReply, ResultCode::Failed);
  };
  if (!query) {
    TAVIX_LOG_WARN("device server: configuration query refused: " + query.what());
    return reply(ResultCode::InvalidParameter, 0, {});
  }
  std::optional<std::vector<uint8_t>> record;
  if (decoder_ && DecoderRole::OwnsConfig(query->command)) {
    std::vector<uint8_t> bytes;
    const ResultCode result = decoder_->GetConfig(query->command, query->channel, &bytes);
    if (result != ResultCode::Ok) return reply(result, 0, {});
    record = std::move(bytes);
  }
  if (!record && !ConfigStore::IsKnownCommand(query->command)) return reply(ResultCode::NotSupported, 0, {});
  if (!record && config_.ReadRefused(query->command)) return reply(ResultCode::NotSupported, 0, {});
  const int channel = RecordChannel(query->command, query->channel);
  // A per-channel text has no device-wide form, so a negative channel is an invalid request, not a
  // missing record.
  if (ConfigStore::IsTextCommand(query->command) && devproto::json::ByCommand(query->command)->perChannel &&
      channel < 0) {
    return reply(ResultCode::InvalidParameter, 0, {});
  }
  if (!record && query->command == BlockCommand(devproto::host::kOnlineUsersBlock) && channel == devproto::kDeviceWide) {
    record = OnlineUserRecord();
  }
  if (!record) record = config_.Get(query->command, channel);
  if (!record && query->command == kDeviceClock && channel == devproto::kAllChannels) {
    // Configuration 8, never written as a record of its own, is the device clock.
    record = std::vector<uint8_t>(devproto::kDeviceTimeSize);
    std::lock_guard<std::mutex> lock(mutex_);
    devproto::EncodeDeviceTime(devproto::CivilTime(LocalSeconds() + clockOffset_), record->data());
  }
  if (!record) record = DefaultRecord(query->command, channel, device_);
  if (!record) return reply(ResultCode::NoData, 0, {});
  record = config_.Shaped(query->command, std::move(*record));
  // An offset equal to the size is allowed and gives an empty fragment; one byte more is refused.
  // This also keeps the subtraction in the next line from wrapping round.
  if (query->offset > record->size()) return reply(ResultCode::InvalidParameter, 0, {});
  const size_t size = std::min(record->size() - query->offset, devproto::kMaxConfigFragment);
  const auto first = record->begin() + static_cast<std::ptrdiff_t>(query->offset);
  // The total is the size of the whole record, not of the fragment. For a record of 100 bytes read
  // from offset 60 the reply says 100 and carries 40 bytes, if the fragment limit allows that
  // many, so the client can tell that it has reached the end.
  return reply(ResultCode::Ok, static_cast<uint32_t>(record->size()),
               std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(size)));
}

Packet DeviceServer::AnswerSetConfig(Link& link, const Packet& request) {
  auto fragment = devproto::DecodeSetConfig(request);
  if (!fragment) {
    TAVIX_LOG_WARN("device server: configuration write refused: " + fragment.what());
    // Parts collected so far are dropped with a refused write; otherwise a later write on this
    // link could be joined to them. The refusals below do the same.
    link.assembler.Reset();
    return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
  }
  if (decoder_ && DecoderRole::OwnsConfig(fragment->command)) return AnswerDecoderConfig(link, request, *fragment);
  if (fragment->command == devproto::host::kAccounts || fragment->command == devproto::host::kAccountsShort) {
    // Accounts change through their operations only, which check the user's rights; the
    // records themselves cannot be written.
    link.assembler.Reset();
    // The total tells the two uses of this number apart: the size of the full account record means
    // an attempt to write the record itself, another size is an operation.
    if (fragment->command == devproto::host::kAccounts && fragment->total != devproto::host::kAccountsSize) {
      return OperateAccount(link, request, *fragment);
    }
    TAVIX_LOG_WARN("device server: a write of the account record refused");
    return devproto::EncodeSetConfigReply(request, ResultCode::Failed, 4);
  }
  const int channel = RecordChannel(fragment->command, fragment->channel);
  // On these two channels the number is an order to drop or shield users, not a record. It is
  // carried out at once and nothing is stored.
  if (fragment->command == devproto::extended::kCommandBase + devproto::host::kUserControlNumber &&
      (channel == devproto::host::kRejectChannel || channel == devproto::host::kShieldChannel)) {
    link.assembler.Reset();
    return ControlUsers(link, request, *fragment);
  }
  const bool text = ConfigStore::IsTextCommand(fragment->command);
  if (text && devproto::json::ByCommand(fragment->command)->perChannel && channel < 0) {
    link.assembler.Reset();
    return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
  }
  // Checked at every fragment, so a record the store cannot take is never collected. A
  // record answered by its default keeps the default's size.
  auto allowed = config_.CheckWrite(fragment->command, channel, fragment->total);
  if (allowed == ConfigStore::WriteResult::Done && !ConfigStore::IsVariableSize(fragment->command)) {
    const auto size = DefaultRecordSize(fragment->command, channel, device_);
    // The default's size binds just as long as the store has no record of its own; after that
    // CheckWrite alone decides.
    if (size && *size != fragment->total && !config_.Get(fragment->command, channel)) {
      allowed = ConfigStore::WriteResult::WrongSize;
    }
  }
  if (allowed != ConfigStore::WriteResult::Done) {
    static const char* const kWhy[] = {"", "unknown command number", "wrong size", "record too large",
                                       "the device's records are full", "refused (fault)"};
    // The text is picked by the numeric value of the result, so the list must keep the order of
    // ConfigStore::WriteResult.
    TAVIX_LOG_WARN("device server: configuration write of command " + std::to_string(fragment->command) +
                   " refused: " + kWhy[static_cast<int>(allowed)]);
    link.assembler.Reset();
    return WriteRefusal(request, allowed);
  }
  switch (link.assembler.Add(*fragment)) {
    case devproto::ConfigAssembler::Status::Incomplete:
      // A part that fits is confirmed like a finished write; the client sends the next one after
      // this reply.
      return devproto::EncodeSetConfigReply(request, ResultCode::Ok, 0);
    case devproto::ConfigAssembler::Status::Complete: {
      if (text) return WriteText(request, fragment->command, channel, link.assembler.TakeRecord());
      std::vector<uint8_t> body = link.assembler.TakeRecord();
      // A valid time sets the clock and is not stored as a record. If SetClockFrom declines, the
      // body goes on to the ordinary write below.
      if (fragment->command == kDeviceClock && channel == devproto::kAllChannels && SetClockFrom(body)) {
        return devproto::EncodeSetConfigReply(request, ResultCode::Ok, 0);
      }
      const bool network = fragment->command == kNetwork && body.size() == kNetworkSize;
      // Copied because the write takes the body away, while the new address may be followed only
      // after the store has accepted it.
      std::vector<uint8_t> saved = network ? body : std::vector<uint8_t>{};
      const auto written = config_.Write(fragment->command, channel, std::move(body));
      if (written == ConfigStore::WriteResult::Done) {
        if (network) FollowAddress(saved);
        return devproto::EncodeSetConfigReply(request, ResultCode::Ok, 0);
      }
      return WriteRefusal(request, written);
    }
    case devproto::ConfigAssembler::Status::Refused:
      break;
  }
  TAVIX_LOG_WARN("device server: configuration fragment out of order refused");
  return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
}

// The decoder's counterpart to the store's road: check, collect, then hand over the complete
// record. The channel is passed as the request has it, without RecordChannel.
Packet DeviceServer::AnswerDecoderConfig(Link& link, const Packet& request, const devproto::ConfigFragment& fragment) {
  // Checked at every fragment, as the store's records are.
  const ResultCode allowed = decoder_->CheckConfigWrite(fragment.command, fragment.channel, fragment.total);
  if (allowed != ResultCode::Ok) {
    link.assembler.Reset();
    TAVIX_LOG_WARN("device server: decoder configuration " + std::to_string(fragment.command) + " refused");
    return devproto::EncodeSetConfigReply(request, allowed, allowed == ResultCode::InvalidParameter ? 3 : 4);
  }
  switch (link.assembler.Add(fragment)) {
    case devproto::ConfigAssembler::Status::Incomplete:
      return devproto::EncodeSetConfigReply(request, ResultCode::Ok, 0);
    case devproto::ConfigAssembler::Status::Complete: {
      const ResultCode result = decoder_->SetConfig(fragment.command, fragment.channel, link.assembler.TakeRecord());
      if (result == ResultCode::Ok) return devproto::EncodeSetConfigReply(request, ResultCode::Ok, 0);
      return devproto::EncodeSetConfigReply(request, result, result == ResultCode::InvalidParameter ? 3 : 1);
    }
    case devproto::ConfigAssembler::Status::Refused:
      break;
  }
  link.assembler.Reset();
  return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
}

Packet DeviceServer::WriteText(const Packet& request, uint16_t command, int channel, std::vector<uint8_t> body) {
  // Body: the name, a NUL, the text; the device keeps the text if it converts.
  const auto* info = devproto::json::ByCommand(command);
  const auto nul = std::find(body.begin(), body.end(), 0);
  const std::string name(body.begin(), nul);
  // For a body of "A", a NUL and "{}", the name is "A" and the text "{}". Without a NUL the text
  // is empty, which also avoids stepping past the end; the check below then refuses the body.
  std::string text(nul == body.end() ? nul : nul + 1, body.end());
  std::vector<uint8_t> scratch(info->recordSize);
  int32_t error = 0;
  // The conversion stands last, so it runs on a text with the right name and an allowed length. A
  // NUL inside the text is refused because the conversion reads up to the first one, and the rest
  // would be stored without having been looked at. The converted bytes in scratch are not used
  // further.
  if (nul == body.end() || name != info->name || text.size() > devproto::json::kMaxTextBytes ||
      text.find('\0') != std::string::npos ||
      !WEB_CLIENT_ParseData(info->name, text.c_str(), scratch.data(), info->recordSize, &error)) {
    TAVIX_LOG_WARN("device server: configuration text of command " + std::to_string(command) + " refused (" +
                   std::to_string(body.size()) + " bytes, error " + std::to_string(error) + ")");
    return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
  }
  // Just the text is stored; the name and its NUL follow from the command.
  const auto written = config_.Write(command, channel, std::vector<uint8_t>(text.begin(), text.end()));
  if (written == ConfigStore::WriteResult::Done) return devproto::EncodeSetConfigReply(request, ResultCode::Ok, 0);
  return WriteRefusal(request, written);
}

Packet DeviceServer::OperateAccount(Link& link, const Packet& request, const devproto::ConfigFragment& fragment) {
  // An operation is one fragment: its entries are far below the fragment size.
  if (fragment.offset != 0 || fragment.data.size() != fragment.total) {
    return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
  }
  std::string user;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied under the lock because link.user belongs to the shared state, so that the account
    // operation itself can run without mutex_.
    user = link.user;
  }
  const AccountBook::Outcome outcome = accounts_.Apply(config_, fragment.operation, fragment.data, user);
  TAVIX_LOG_INFO("device server: account operation " + std::to_string(fragment.operation) + " by " + user + ": " +
                 std::to_string(fragment.data.size()) + " bytes, result " +
                 std::to_string(static_cast<int>(outcome.result)));
  // The set result is 0 for success, 3 for a malformed operation and 1 for the other refusals; the
  // account reason travels beside it.
  const uint8_t setResult = outcome.result == ResultCode::Ok ? 0 : outcome.result == ResultCode::InvalidParameter ? 3 : 1;
  return devproto::EncodeSetConfigReply(request, outcome.result, setResult, static_cast<uint8_t>(outcome.reason));
}

// Carries out a reject or a shield order, told apart by the channel. Both drop the logins that
// match an entry; a shield also bars the address for a time. The links are marked under mutex_ and
// cut after it is released.
Packet DeviceServer::ControlUsers(Link& link, const Packet& request, const devproto::ConfigFragment& fragment) {
  namespace host = devproto::host;
  const bool shield = fragment.channel == host::kShieldChannel;
  const size_t size = shield ? host::kShieldSize : host::kRejectSize;
  const size_t entrySize = shield ? host::kShieldEntry : host::kRejectEntry;
  if (fragment.offset != 0 || fragment.total != size || fragment.data.size() != size) {
    return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
  }
  const uint8_t* record = fragment.data.data();
  const uint32_t count = devproto::ReadU32(record);
  // The count comes from the client and drives the loop below, so it is limited before an entry is
  // read. Together with the exact size check this keeps the reads inside the record.
  if (count > host::kMaxControlEntries) return devproto::EncodeSetConfigReply(request, ResultCode::InvalidParameter, 3);
  std::vector<std::shared_ptr<Link>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (uint32_t i = 0; i < count; ++i) {
      // Entries follow the 4-byte count without gaps, so entry 2 begins at 4 + 2 * entrySize.
      const uint8_t* entry = record + 4 + i * entrySize;
      const std::string address = devproto::ReadFixedText(entry, 16);
      const std::string user = devproto::ReadFixedText(entry + host::kControlUserAt, 32);
      if (shield && !address.empty()) {
        const int64_t now = ShieldNowMs();
        // Expired shields go first, so that they take no place under the limit. An address that is
        // already shielded can be renewed even when the table is full.
        std::erase_if(shields_, [now](const auto& item) { return item.second <= now; });
        if (shields_.size() < kMaxShields || shields_.count(address) != 0) {
          // Multiplied in 64 bits: in 32 bits a time above 4,294,967 seconds would wrap round and
          // end the shield far too early.
          shields_[address] = now + int64_t{devproto::ReadU32(entry + host::kShieldSecondsAt)} * 1000;
        } else {
          TAVIX_LOG_WARN("device server: shield of " + address + " ignored: " + std::to_string(kMaxShields) +
                         " addresses shielded");
        }
      }
      for (const auto& other : links_) {
        // The asking login stays: a device does not drop the link the request came on.
        if (other.get() == &link || !other->loggedIn || other->mediaKind != 0) continue;
        // Address and user must both match, so an entry without a user drops nobody, though a
        // shield for its address still applies.
        if (!user.empty() && other->peer == address && other->user == user) {
          // Off the online list at once: the link itself ends on its own thread.
          other->rejected = true;
          dropped.push_back(other);
        }
      }
    }
    TAVIX_LOG_INFO(std::string("device server: ") + (shield ? "shield" : "reject") + " of " + std::to_string(count) +
                   " users, " + std::to_string(dropped.size()) + " logins dropped");
  }
  for (const auto& other : dropped) {
    std::lock_guard<std::mutex> lock(other->sendMutex);
    if (!other->closed) CutLink(*other);
  }
  return devproto::EncodeSetConfigReply(request, ResultCode::Ok, 0);
}

// The record has a fixed size: a count, then the entries, with unused ones left at zero. Users
// beyond kMaxOnlineUsers are left out and not counted.
std::vector<uint8_t> DeviceServer::OnlineUserRecord() const {
  namespace host = devproto::host;
  std::vector<uint8_t> record(host::kOnlineUsersSize, 0);
  const std::vector<OnlineUser> users = onlineUsers();
  const size_t count = std::min(users.size(), host::kMaxOnlineUsers);
  devproto::WriteU32(record.data(), static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    uint8_t* entry = &record[4 + i * host::kOnlineUserEntry];
    devproto::WriteFixedText(entry, 16, users[i].address);
    devproto::WriteFixedText(entry + host::kOnlineUserNameAt, 32, users[i].user);
    devproto::WriteFixedText(entry + host::kOnlineGroupNameAt, 32, users[i].group);
  }
  return record;
}

std::vector<DeviceServer::OnlineUser> DeviceServer::onlineUsers() const {
  std::vector<OnlineUser> users;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& link : links_) {
      // A login dropped by ControlUsers disappears here at once, though its thread may take a
      // moment longer to end.
      if (link->loggedIn && !link->rejected && link->mediaKind == 0) users.push_back({link->peer, link->user, {}});
    }
  }
  // The groups are looked up after the lock is released. If the store has no account record, the
  // lookup works on an empty one.
  const auto accounts = config_.Get(devproto::host::kAccounts, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  for (OnlineUser& user : users) user.group = AccountBook::GroupOf(accounts, user.user);
  return users;
}

bool DeviceServer::IsShielded(const std::string& address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = shields_.find(address);
  // The end time itself is no longer shielded, which agrees with the test in AnswerLogin. An
  // expired entry is left in place, as this method changes nothing.
  return it != shields_.end() && ShieldNowMs() < it->second;
}

int64_t DeviceServer::ShieldNowMs() const {
  return settings_.shieldClockMs ? settings_.shieldClockMs() : platform::MonotonicMs();
}

// The text is kept as well as passed on, so it also reaches a web server that is created later by
// Start.
void DeviceServer::SetRuleFile(std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  ruleFile_ = body;
  if (web_) web_->SetRuleFile(std::move(body));
}

void DeviceServer::SetWebScript(std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  webScript_ = body;
  if (web_) web_->SetScript(std::move(body));
}

bool DeviceServer::SendTo(Link& link, const Packet& packet) { return SendBytes(link, packet.Serialize()); }

bool DeviceServer::SendBytes(Link& link, const std::vector<uint8_t>& bytes) {
  // Held for the whole packet, so that a reply and a notification sent by different threads cannot
  // mix their bytes on the link.
  std::lock_guard<std::mutex> lock(link.sendMutex);
  if (link.closed) return false;
  // The budget ends the link even when the packet fits exactly: with 10 bytes left, a packet of 4
  // passes and leaves 6, while one of 10 is sent whole and the link is cut after it. Of a packet
  // of 12, the first 10 bytes go out.
  if (bytes.size() >= link.sendBudget) {  // fault: cut the link after its last allowed byte
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(link.sendBudget));
    if (link.outlet) {
      link.outlet(head);
    } else {
      SendAll(link.fd, head);
    }
    link.sendBudget = 0;
    CutLink(link);
    return false;
  }
  // The largest value means that there is no limit, so it must not be counted down.
  if (link.sendBudget != UINT64_MAX) link.sendBudget -= bytes.size();
  return link.outlet ? link.outlet(bytes) : SendAll(link.fd, bytes);
}

// Called with the link's sendMutex held. It starts the end and does not wait for it; the link's
// own thread does the rest.
void DeviceServer::CutLink(Link& link) {
  if (link.cut) {
    link.cut();
  } else {
    shutdown(link.fd, SHUT_RDWR);  // the link's thread sees the end and closes it
  }
}

void DeviceServer::SetChannelNames(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Brings the list to the channel count: missing names become empty and surplus ones are cut off.
  names.resize(device_.channels);
  names_ = std::move(names);
}

std::vector<std::string> DeviceServer::channelNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return names_;
}

std::string DeviceServer::movedAddress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return movedAddress_;
}

void DeviceServer::FollowAddress(const std::vector<uint8_t>& network) {
  constexpr size_t kFirstAddressAt = 32;  // interface 1's address, dotted text of 16 bytes
  const char* field = reinterpret_cast<const char*>(network.data() + kFirstAddressAt);
  // The field may be filled to its last byte without a NUL, so the length is limited to 16.
  const std::string address(field, strnlen(field, 16));
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || (ntohl(parsed.s_addr) >> 24) != 127) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || address == settings_.listenAddress || address == movedAddress_) return;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port_);
  sa.sin_addr = parsed;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // If the new address cannot be used, the configuration write still counts as done and the device
  // goes on listening where it did.
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0) {
    TAVIX_LOG_WARN("device server: cannot listen on the new address " + address + ":" + std::to_string(port_));
    CloseSocket(fd);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    movedAddress_ = address;
    // The accept thread reads movedFd_ without the lock, hence the atomic exchange. The first
    // listener stays open beside the new one.
    const int old = movedFd_.exchange(fd);
    if (old >= 0) retiredFds_.push_back(old);  // the accept loop may still poll it
  }
  TAVIX_LOG_INFO("device server: moved to " + address + ":" + std::to_string(port_));
  reap_.Signal();  // the accept loop takes the new listener
}

bool DeviceServer::StartWeb() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Created once and kept over a Stop and a new Start.
    if (!web_) {
      web_ = std::make_unique<WebServer>(settings_.listenAddress, *settings_.webPort, ruleFile_,
                                         webScript_.value_or(WebServer::VersionScript(device_.firmware)));
    }
  }
  if (!web_->Start()) return false;
  // The network settings announce the web server's port.
  auto network = config_.Get(kNetwork, devproto::kDeviceWide);
  // A network record of another size is left alone, since the port's position is known for this
  // layout.
  if (network && network->size() == kNetworkSize) {
    devproto::WriteU16(&(*network)[kNetworkHttpPortAt], web_->port());
    config_.Put(kNetwork, devproto::kDeviceWide, std::move(*network));
  }
  return true;
}

void DeviceServer::SetState(uint32_t type, std::vector<uint8_t> record) {
  std::lock_guard<std::mutex> lock(mutex_);
  deviceStates_[type] = std::move(record);
}

std::optional<std::vector<uint8_t>> DeviceServer::state(uint32_t type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = deviceStates_.find(type);
  if (it == deviceStates_.end()) return std::nullopt;
  return it->second;
}

void DeviceServer::SetMailTestResult(uint32_t result) {
  const uint16_t command = BlockCommand(kMailTestBlock);
  // An existing record keeps its other bytes, and a missing one starts as zeros; the result takes
  // the first four bytes.
  auto record = config_.Get(command, devproto::kDeviceWide).value_or(std::vector<uint8_t>(kMailTestSize, 0));
  if (record.size() >= 4) devproto::WriteU32(record.data(), result);
  config_.Put(command, devproto::kDeviceWide, std::move(record));
}

void DeviceServer::SetMultiPicture(const std::array<uint32_t, 3>& words) {
  std::lock_guard<std::mutex> lock(mutex_);
  multiPicture_ = words;
}

// The flag and the event change under one lock, so that they agree for whoever holds it. Link
// threads go on reading while stalled and queue what they get, and the signal makes them answer
// it.
void DeviceServer::SetStalled(bool stalled) {
  std::lock_guard<std::mutex> lock(mutex_);
  stalled_ = stalled;
  if (stalled) {
    resume_.Clear();
  } else {
    resume_.Signal();
  }
}

// A given reason refuses logins even with the right credentials; an empty one returns to the
// normal checks.
void DeviceServer::RefuseLogins(std::optional<uint8_t> reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusal_ = reason;
}

// Stores the states even when nobody is subscribed, so that a later subscriber gets them at once.
// Returns the number of links the packet was sent to, and 0 if the kind has nothing to say.
size_t DeviceServer::SendNotification(uint8_t kind, const std::vector<uint8_t>& states) {
  std::vector<std::shared_ptr<Link>> targets;
  std::optional<Packet> packet;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    states_[kind] = states;
    packet = NotificationOf(kind);
    if (!packet) return 0;
    for (const auto& link : links_) {
      if (link->loggedIn && link->kinds.count(kind)) targets.push_back(link);
    }
  }
  size_t sent = 0;
  // Sending may block on a slow peer, so it runs without mutex_; the shared pointers keep the
  // links alive meanwhile.
  for (const auto& link : targets) sent += SendTo(*link, *packet) ? 1 : 0;
  return sent;
}

// Goes to logins with an alarm subscription. Unlike a notification the report is not stored, so a
// client that subscribes later does not see it.
size_t DeviceServer::SendAlarmReport(uint32_t command, const std::vector<uint8_t>& buffer) {
  auto packet = devproto::EncodeAlarmReport({command, buffer});
  if (!packet) return 0;
  std::vector<std::shared_ptr<Link>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& link : links_) {
      if (link->loggedIn && link->alarms) targets.push_back(link);
    }
  }
  size_t sent = 0;
  for (const auto& link : targets) sent += SendTo(*link, *packet) ? 1 : 0;
  return sent;
}

// Sends the bytes as they are to the logged-in links, without building or checking a packet.
size_t DeviceServer::SendRaw(const std::vector<uint8_t>& bytes) {
  std::vector<std::shared_ptr<Link>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& link : links_) {
      if (link->loggedIn) targets.push_back(link);
    }
  }
  size_t sent = 0;
  for (const auto& link : targets) sent += SendBytes(*link, bytes) ? 1 : 0;
  return sent;
}

// Cuts logged-in and other links alike and counts those that were still open. It works on a copy
// of the list, so sendMutex is not taken while mutex_ is held.
size_t DeviceServer::DropLinks() {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    links = links_;
  }
  size_t dropped = 0;
  for (const auto& link : links) {
    std::lock_guard<std::mutex> lock(link->sendMutex);
    if (link->closed) continue;
    CutLink(*link);
    ++dropped;
  }
  return dropped;
}

size_t DeviceServer::sessions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(
      std::count_if(links_.begin(), links_.end(), [](const auto& link) { return link->loggedIn; }));
}

bool DeviceServer::WaitForSessions(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return static_cast<size_t>(std::count_if(links_.begin(), links_.end(),
                                             [](const auto& link) { return link->loggedIn; })) == count;
  });
}

// Kind 0 asks for the alarm subscriptions, which are a flag of their own and not an entry in
// kinds. The caller holds mutex_.
size_t DeviceServer::CountSubscribers(uint8_t kind) const {
  return static_cast<size_t>(std::count_if(links_.begin(), links_.end(), [&](const auto& link) {
    return link->loggedIn && (kind == 0 ? link->alarms : link->kinds.count(kind) != 0);
  }));
}

// Satisfied by at least this many subscribers, whereas WaitForSessions and WaitForLinks want the
// exact number.
bool DeviceServer::WaitForSubscribers(uint8_t kind, size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return CountSubscribers(kind) >= count; });
}

}  // namespace tavix::devsim
