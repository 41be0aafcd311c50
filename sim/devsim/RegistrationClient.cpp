/*
 * Runs a device's registration sessions one after another on a single thread until stopped. Each
 * session opens the main link, waits for the login, then opens the media links one at a time, each
 * after the one before it is bound; losing any link ends the whole session. The session thread
 * alone reads, through its Link list, while other threads may write through the shared outlets.
 * Handlers are read without a lock, so they must be set before Start.
 */
#include "sim/devsim/RegistrationClient.h"

#include <poll.h>
#include <sys/socket.h>

#include "platform/Log.h"
#include "platform/Random.h"
#include "sdk/devproto/PacketSplitter.h"
#include "sdk/devproto/SessionPackets.h"
#include "sim/devsim/SocketUtil.h"

namespace tavix::devsim {

using namespace devproto;
using Clock = std::chrono::steady_clock;

// The reading side of a connection, owned by the session thread. Its fd is the same socket as in
// the outlet of that index, and CloseLinks closes it through the outlet, so a Link must not close
// it too.
struct RegistrationClient::Link {
  int index = 0;
  int fd = -1;
  PacketSplitter splitter;
  bool bound = false;
  Clock::time_point nextHeartbeat;
};

RegistrationClient::RegistrationClient(Settings settings, DeviceProfile device)
    : settings_(std::move(settings)), device_(std::move(device)), handler_(&RegistrationClient::NotSupported) {}

RegistrationClient::~RegistrationClient() { Stop(); }

void RegistrationClient::SetRequestHandler(RequestHandler handler) {
  // An empty handler brings back the default, so Session can call handler_ without a check.
  handler_ = handler ? std::move(handler) : RequestHandler(&RegistrationClient::NotSupported);
}

void RegistrationClient::SetSessionHandler(SessionHandler handler) { sessionHandler_ = std::move(handler); }

std::vector<Packet> RegistrationClient::NotSupported(const Packet& request) {
  const uint8_t reply = ReplyCodeFor(request.command());
  // A command with no reply code gets no answer at all.
  if (reply == 0) return {};
  return {MakeBareReply(reply, ResultCode::NotSupported)};
}

// Returns true without doing anything while a thread exists. The stop event is cleared before the
// new thread starts, or a signal left from an earlier Stop would end it at once.
bool RegistrationClient::Start() {
  if (thread_.joinable()) return true;
  if (!stop_.valid()) return false;
  // With one extra link besides the channels, 39 channels make 40 media links plus the main link.
  if (device_.channels == 0 || device_.channels > 39) {
    TAVIX_LOG_ERROR("registration: a device needs 1 to 39 channels on this road");
    return false;
  }
  stop_.Clear();
  SetState(State::Connecting);
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Joins the client's thread, so it must not be called from a request or session handler, which run
// on that thread.
void RegistrationClient::Stop() {
  if (thread_.joinable()) {
    stop_.Signal();
    thread_.join();
  }
  CloseLinks();
  SetState(State::Stopped);
}

RegistrationClient::State RegistrationClient::state() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return state_;
}

uint64_t RegistrationClient::sessions() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return sessions_;
}

// Looks at the current state only, so a state that comes and goes before the waiter wakes can be
// missed. WaitForSessions has no such gap, because its count never falls.
bool RegistrationClient::WaitForState(State state, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(stateMutex_);
  return stateChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_ == state; });
}

bool RegistrationClient::WaitForSessions(uint64_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(stateMutex_);
  return stateChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return sessions_ >= count; });
}

void RegistrationClient::SetState(State state) {
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Counts the step into Online, not repeated calls while already there.
    if (state == State::Online && state_ != State::Online) ++sessions_;
    state_ = state;
  }
  stateChanged_.notify_all();
}

bool RegistrationClient::Send(int linkIndex, const Packet& packet) { return SendBytes(linkIndex, packet.Serialize()); }

// sendMutex_ is held just long enough to copy the pointer, so a slow write blocks no other link.
// The shared pointer keeps the outlet alive if CloseLinks runs meanwhile, and the closed check
// keeps the write off a descriptor number the system may have given to another socket.
bool RegistrationClient::SendBytes(int linkIndex, const std::vector<uint8_t>& bytes) {
  std::shared_ptr<Outlet> outlet;
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (linkIndex < 0 || static_cast<size_t>(linkIndex) >= outlets_.size()) return false;
    outlet = outlets_[static_cast<size_t>(linkIndex)];
  }
  if (!outlet) return false;
  std::lock_guard<std::mutex> lock(outlet->writeMutex);
  return !outlet->closed && SendAllUnlessCut(outlet->fd, bytes, outlet->cut);
}

// Shuts the sockets down but leaves the outlets in place. The session thread then reads the end of
// the stream, returns, and Run does the closing.
void RegistrationClient::DropLinks() {
  std::vector<std::shared_ptr<Outlet>> outlets;
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    outlets = outlets_;
  }
  for (const auto& outlet : outlets) {
    if (!outlet) continue;
    outlet->cut = true;  // a writer waiting on the peer lets go of the lock
    std::lock_guard<std::mutex> lock(outlet->writeMutex);
    if (!outlet->closed) shutdown(outlet->fd, SHUT_RDWR);  // the session thread sees the end
  }
}

void RegistrationClient::CloseLinks() {
  std::vector<std::shared_ptr<Outlet>> outlets;
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    // Taking the list away first makes later sends fail at the index check.
    outlets.swap(outlets_);
  }
  for (const auto& outlet : outlets) {
    if (!outlet) continue;
    // Set before the lock is taken, since a writer stuck on a full socket holds that lock until it
    // sees the flag.
    outlet->cut = true;
    std::lock_guard<std::mutex> lock(outlet->writeMutex);
    if (outlet->closed) continue;
    outlet->closed = true;
    int fd = outlet->fd;
    CloseSocket(fd);
  }
}

void RegistrationClient::Run() {
  while (!stop_.Wait(0)) {
    SetState(State::Connecting);
    Session();
    CloseLinks();
    // The exchange hands out the id once and leaves 0, meaning no login. The links are already
    // closed here, so `ended` runs when nothing more can be sent for that session, and a session
    // that never logged in does not report one.
    const uint32_t ended = loginId_.exchange(0);
    if (ended != 0 && sessionHandler_.ended) sessionHandler_.ended(ended);
    if (stop_.Wait(0)) break;
    SetState(State::Connecting);
    // The pause before reconnecting is also a wait for the stop event, so Stop does not have to
    // sit it out.
    if (stop_.Wait(settings_.reconnectDelayMs)) break;
  }
}

bool RegistrationClient::OpenMediaLink(std::vector<Link>& links, int index) {
  const int fd = ConnectTcp(settings_.serverAddress, settings_.serverPort, settings_.connectTimeoutMs);
  if (fd < 0) {
    TAVIX_LOG_WARN("registration: media link " + std::to_string(index) + " cannot connect");
    return false;
  }
  {
    // The outlet has to be in place before the registration is sent, because Send looks it up by
    // index. It also owns the socket from here on, so a failure below needs no close.
    std::lock_guard<std::mutex> lock(sendMutex_);
    outlets_[static_cast<size_t>(index)] = std::make_shared<Outlet>(fd);
  }
  Link link;
  link.index = index;
  link.fd = fd;
  links.push_back(std::move(link));
  Result<Packet> registration = EncodeRegistration({device_.deviceId, static_cast<uint8_t>(index)});
  return registration.ok() && Send(index, *registration);
}

void RegistrationClient::Session() {
  const int mainFd = ConnectTcp(settings_.serverAddress, settings_.serverPort, settings_.connectTimeoutMs);
  if (mainFd < 0) return;
  // One media link per channel and one extra: 4 channels give media links 1..5 and, with the main
  // link at index 0, six outlets.
  const int mediaCount = device_.channels + 1;
  {
    std::lock_guard<std::mutex> lock(sendMutex_);
    outlets_.assign(static_cast<size_t>(mediaCount) + 1, nullptr);
    outlets_[0] = std::make_shared<Outlet>(mainFd);
  }
  std::vector<Link> links;
  links.reserve(static_cast<size_t>(mediaCount) + 1);  // references into it stay valid
  links.push_back(Link{0, mainFd, PacketSplitter(), true, Clock::now()});
  Result<Packet> registration = EncodeRegistration({device_.deviceId, 0});
  if (!registration || !Send(0, *registration)) return;
  SetState(State::AwaitingLogin);

  std::vector<uint8_t> buffer(65536);
  while (true) {
    std::vector<pollfd> fds;
    for (const Link& link : links) fds.push_back({link.fd, POLLIN, 0});
    fds.push_back({stop_.fd(), POLLIN, 0});
    // The time-out brings the loop round to the media heartbeats even when no link has anything to
    // read.
    const int rc = poll(fds.data(), fds.size(), 200);
    if (rc < 0) continue;
    // The stop event was pushed last, so it is at the back whatever the number of links.
    if (fds.back().revents & POLLIN) return;

    const size_t polled = fds.size() - 1;  // links opened below are polled next round
    for (size_t i = 0; i < polled; ++i) {
      // Hang-ups and errors go to recv as well, which reports them as 0 or -1 and ends the session
      // below.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Link& link = links[i];
      const ssize_t n = recv(link.fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) {
        TAVIX_LOG_INFO("registration: link " + std::to_string(link.index) + " closed by the peer");
        return;
      }
      if (!link.splitter.Feed(buffer.data(), static_cast<size_t>(n))) return;
      Packet packet;
      PacketSplitter::State st;
      // One read can hold several packets or part of one; the splitter keeps the rest for the next
      // read.
      while ((st = link.splitter.Next(packet)) == PacketSplitter::State::Ready) {
        if (link.index == 0) {
          if (packet.command() == cmd::kHeartbeat) {
            Send(0, EncodeHeartbeatReply());
          } else if (packet.command() == cmd::kLogin) {
            Result<LoginRequest> login = DecodeLoginRequest(packet);
            // A request that failed to decode is caught first, so the credentials are read only
            // from a valid one.
            if (!login || !device_.CheckCredentials(login->user, login->password)) {
              TAVIX_LOG_WARN("registration: login refused" + (login ? std::string() : ": " + login.what()));
              LoginReply refused;
              refused.status = LoginStatus::Refused;
              refused.reason = static_cast<uint8_t>(login && login->user == device_.user ? LoginRefusal::WrongPassword
                                                                                         : LoginRefusal::UnknownUser);
              Send(0, EncodeLoginReply(refused));
              return;
            }
            const uint32_t loginId = platform::RandomU32();  // a fresh draw for every login
            // 0 stands for no login in this class and in the code that asks for loginId(), so it
            // cannot serve as an id.
            if (loginId == 0) {
              TAVIX_LOG_ERROR("registration: no login id: the system's random source cannot be read");
              LoginReply busy;
              busy.status = LoginStatus::Refused;
              busy.reason = static_cast<uint8_t>(LoginRefusal::DeviceBusy);
              Send(0, EncodeLoginReply(busy));
              return;
            }
            // Stored before the reply goes out, so the id is already in force when the peer or
            // `linkReady` acts on the login.
            loginId_ = loginId;
            Send(0, EncodeLoginReply({LoginStatus::LoggedIn, 0, device_.channels, loginId_.load(), device_.Summary()}));
            SetState(State::LoggedIn);
            if (sessionHandler_.linkReady) sessionHandler_.linkReady(loginId_.load(), 0);
            // Opens only the first media link; each successful bind below opens the next.
            if (!OpenMediaLink(links, 1)) return;
          } else {
            for (const Packet& reply : handler_(packet)) Send(0, reply);
          }
          continue;
        }
        // Media links expect their bind and nothing else but heartbeats.
        if (packet.command() != cmd::kMediaBind) continue;
        Result<MediaBind> bind = DecodeMediaBind(packet);
        // With 4 channels, links 1..4 must bind as channel links and link 5 as the extra one.
        const MediaLinkKind expectedKind = link.index <= device_.channels ? MediaLinkKind::Channel : MediaLinkKind::Extra;
        ResultCode result = ResultCode::Ok;
        if (!bind || bind->index != link.index || bind->kind != expectedKind) {
          result = ResultCode::InvalidParameter;
        } else if (bind->loginId != loginId_.load()) {
          result = ResultCode::NotLoggedIn;
        }
        // The answer is sent before a refusal ends the session, so the peer gets the reason.
        Send(link.index, EncodeMediaBindAnswer(packet, result));
        if (result != ResultCode::Ok) {
          TAVIX_LOG_WARN("registration: media bind of link " + std::to_string(link.index) + " refused");
          return;
        }
        link.bound = true;
        link.nextHeartbeat = Clock::now() + std::chrono::milliseconds(settings_.mediaHeartbeatMs);
        if (sessionHandler_.linkReady) sessionHandler_.linkReady(loginId_.load(), link.index);
        // The last bind makes the device Online. Until then, a failure to open the next link ends
        // the session.
        if (link.index == mediaCount) {
          SetState(State::Online);
        } else if (!OpenMediaLink(links, link.index + 1)) {
          return;
        }
      }
      if (st == PacketSplitter::State::Failed) {
        TAVIX_LOG_WARN("registration: link " + std::to_string(link.index) + ": " + link.splitter.failure());
        return;
      }
    }

    const Clock::time_point now = Clock::now();
    for (Link& link : links) {
      if (link.index == 0 || !link.bound || now < link.nextHeartbeat) continue;
      Send(link.index, EncodeHeartbeatReply());
      // Counted from now and not from the missed due time, so a delayed round sends one heartbeat
      // instead of several to catch up.
      link.nextHeartbeat = now + std::chrono::milliseconds(settings_.mediaHeartbeatMs);
    }
  }
}

}  // namespace tavix::devsim
