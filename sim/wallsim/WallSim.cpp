/*
 * Runs the decoder server's protocol side: a poll thread splits incoming bytes into requests,
 * checks each against its connection's login, applies the configured faults and queues an answer.
 * Plans that parse go to WallOutputs, which does the streaming and drawing; this code keeps only
 * their text. Two locks divide the state: lock_, shared with the TCP server, covers the
 * connections, and state_ covers the log, faults and plan texts. Where both are needed, lock_ is
 * taken before state_. The public WallSim methods forward to Impl and may be called while the
 * thread runs.
 */
#include "sim/wallsim/WallSim.h"

#include "sim/wallsim/WallOutputs.h"
#include "sim/wallsim/WallPlan.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <set>
#include <string_view>

#include "net/CFLClientUnitOperations.h"
#include "net/CFLMatrixOperations.h"
#include "net/CFLOperationTable.h"
#include "net/CFLStreamSplitter.h"
#include "net/CFLUnknownPacketRequest.h"
#include "net/CThreadMutex.h"
#include "net/TPTCPServer.h"
#include "net/ThreadBase.h"

namespace tavix::wallsim {
namespace {

using net::CFLMessageResponse;

// Only these keys have their values logged. Other fields leave just their key name, which keeps
// passwords and plan text out of the log.
const std::set<std::string> kNumericKeys = {"id", "expires", "clientid", "matrixId", "output"};

// The answer to a request from a connection that has not logged in, or that names
// another client id than its login's.
constexpr int32_t kStatusNotLoggedIn = 401;

// A steady clock, separate from the one in the options, so stepping a manual clock never makes
// connections idle.
int64_t RealMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// keys keeps the order and repeats of the body; values holds the last value of a repeated key.
struct Form {
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
};

// key=value pairs joined by '&'; "task" takes the rest of the body up to its first NUL.
Form ParseForm(std::string_view body) {
  Form form;
  while (!body.empty()) {
    const size_t eq = body.find('=');
    if (eq == std::string_view::npos) break;
    const std::string key(body.substr(0, eq));
    std::string_view rest = body.substr(eq + 1);
    // Plan text may itself contain '&' and '=', so "task" must come last. In "output=3&task=a&b"
    // the output is "3" and the task is "a&b".
    size_t end = key == "task" ? rest.find('\0') : rest.find('&');
    if (end == std::string_view::npos) end = rest.size();
    form.keys.push_back(key);
    form.values[key] = std::string(rest.substr(0, end));
    if (key == "task" || end >= rest.size()) break;
    body = rest.substr(end + 1);
  }
  return form;
}

// A missing or non-numeric value reads as 0, which matches no login and selects no output.
uint32_t Number(const Form& form, const std::string& key) {
  auto it = form.values.find(key);
  return it == form.values.end() ? 0 : static_cast<uint32_t>(std::strtoul(it->second.c_str(), nullptr, 10));
}

}  // namespace

class WallSim::Impl : public net::ITPListener, public net::ThreadBase {
 public:
  explicit Impl(WallSimOptions options)
      : options_(std::move(options)), pictures_(options_), lock_(new net::CThreadMutex()) {
    lock_->AddRef();
    server_ = new net::TPTCPServer(this, lock_, 0);
    server_->AddRef();
    server_->SetTimeouts(0, 5000);
    server_->SetMaxClients(options_.maxConnections);
  }
  // The thread stops first so that no callback runs during teardown. The listener is detached
  // before Close, so closing cannot call back into this object, and the server is released before
  // the lock it was given.
  ~Impl() override {
    Stop();
    pictures_.Stop();
    server_->SetListener(nullptr);
    server_->Close();
    server_->Release();
    lock_->Release();
  }

  bool Listen() { return server_->Listen(options_.listenAddress.c_str(), options_.port) >= 0; }
  uint16_t Port() const { return server_->GetLocalPort(); }
  // Has no loop of its own: one call is one poll followed by one idle check.
  int Run() override {
    server_->Poll();
    CloseIdle();
    return 0;
  }

  // Closes every connection that completed no request within the idle deadline.
  void CloseIdle() {
    const int64_t now = RealMs();
    net::CNewMutexGuard guard(*lock_);
    // Ids are gathered first because erasing from clients_ inside the range loop would invalidate
    // its iterator.
    std::vector<uint32_t> idle;
    for (auto& [id, client] : clients_) {
      // Only whole requests move lastRequestMs, so a slow trickle of bytes does not keep a
      // connection open. With 90000 ms, a request at 10000 lets the connection live through
      // 100000.
      if (now - client.lastRequestMs > options_.idleMs) idle.push_back(id);
    }
    for (uint32_t id : idle) {
      idleClosed_.fetch_add(1);  // counted before the peer can see the close
      server_->RemoveClient(id);  // its queue goes before the replies it points into
      clients_.erase(id);
    }
  }

  int onData(uintptr_t, uint32_t clientId, const char* data, int length) override {
    auto& client = clients_[clientId];
    if (!client.splitter) client.splitter = std::make_unique<net::CFLStreamSplitter>(static_cast<size_t>(options_.largestBody));
    client.splitter->Feed(data, static_cast<size_t>(length));
    std::string message;
    int next = 0;
    // One chunk can complete several requests or none, so the splitter is drained until it has no
    // whole message. A negative result drops the connection.
    while ((next = client.splitter->Next(message)) == 1) {
      client.lastRequestMs = RealMs();
      Handle(clientId, message);
    }
    if (next < 0) {
      server_->RemoveClient(clientId);
      clients_.erase(clientId);
    }
    return 0;
  }
  // The login lives in the erased entry, so a peer that reconnects has to log in again.
  int onClose(uintptr_t, uint32_t clientId) override {
    net::CNewMutexGuard guard(*lock_);
    clients_.erase(clientId);
    return 0;
  }
  int onConnect(uintptr_t, uint32_t clientId, const char*, uint16_t) override {
    net::CNewMutexGuard guard(*lock_);
    // Without this stamp the field would stay 0 and the next idle check could close the new
    // connection at once.
    clients_[clientId].lastRequestMs = RealMs();
    return 0;
  }
  int onSendProgress(uintptr_t, uint32_t clientId, uint32_t, int bytes) override {
    // Replies are queued in send order, so a report with bytes at 0 releases the oldest one. Other
    // values leave the queue alone.
    if (bytes != 0) return 0;
    auto it = clients_.find(clientId);
    if (it != clients_.end() && !it->second.replies.empty()) it->second.replies.pop_front();
    return 0;
  }
  int onQueueLevel(uintptr_t, int, int, int) override { return 0; }
  int onTimer(uint32_t, uintptr_t) override { return 0; }

  // Under the server's lock.
  void SendTo(uint32_t clientId, std::string bytes) {
    // The client may already be gone, in which case the answer is dropped.
    auto it = clients_.find(clientId);
    if (it == clients_.end()) return;
    int piece = 0;
    {
      // SendRawToAll arrives here with lock_ held. Code that took lock_ while holding state_ would
      // reverse that order and could deadlock.
      std::lock_guard<std::mutex> guard(state_);
      piece = pieceSize_;
    }
    if (piece > 0 && bytes.size() > static_cast<size_t>(piece)) {
      // A 10-byte answer with a piece size of 4 goes out as 4, 4 and 2 bytes, each with its own
      // entry in replies.
      for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(piece)) SendPiece(clientId, bytes.substr(at, static_cast<size_t>(piece)));
      return;
    }
    SendPiece(clientId, std::move(bytes));
  }
  // The bytes are stored before Send because the server's queue points into them. A deque keeps
  // references to its elements valid when others are added or removed at the ends, so earlier
  // pointers hold. A failed send takes its entry back. The caller must have checked that the
  // client exists.
  void SendPiece(uint32_t clientId, std::string bytes) {
    auto it = clients_.find(clientId);
    it->second.replies.push_back(std::move(bytes));
    const std::string& kept = it->second.replies.back();
    if (server_->Send(clientId, kept.data(), static_cast<int>(kept.size())) < 0) it->second.replies.pop_back();
  }

  void Handle(uint32_t clientId, const std::string& text) {
    net::CFLUnknownPacketRequest probe;
    probe.AddRef();
    if (probe.Decode(text.data(), static_cast<int>(text.size())) <= 0) return;
    const size_t headEnd = text.find("\r\n\r\n");
    std::string_view body;
    if (headEnd != std::string::npos) body = std::string_view(text).substr(headEnd + 4);
    const Form form = ParseForm(body);
    const std::string operation = net::CFLOperationToName(probe.operation);
    WallSimRequest logged;
    logged.operation = operation;
    logged.unit = probe.unit;
    logged.session = probe.session;
    logged.sequence = probe.sequence;
    logged.id = probe.id;
    logged.contentLength = probe.Http().contentLength;
    logged.formKeys = form.keys;
    for (const auto& key : form.keys) {
      if (kNumericKeys.count(key) != 0) logged.numbers[key] = Number(form, key);
    }
    int32_t forced = 0;
    bool silent = false;
    uint32_t expires = 0;
    {
      std::lock_guard<std::mutex> guard(state_);
      // Logged before the silence and login checks, so unanswered and refused requests are counted
      // too.
      requests_.push_back(logged);
      while (requests_.size() > options_.maxLoggedRequests) requests_.pop_front();
      auto s = statuses_.find(operation);
      if (s != statuses_.end()) forced = s->second;
      silent = silent_.count(operation) != 0;
      expires = options_.expires;
    }
    // A silenced operation has no effect beyond the log: no login is made and no plan starts.
    if (silent) return;

    CFLMessageResponse* answer = nullptr;
    int32_t status = 200;
    bool refused = false;  // a plan that is not one keeps its 406
    // A reference into the map entry, so the assignments below change the connection's login
    // itself.
    uint32_t& loginId = clients_[clientId].loginId;
    // Only the id the login gave: "id" of heartbeats and logouts, "clientid" of plans.
    const bool start = operation == "cuStartMatrix";
    const uint32_t named = Number(form, operation == "cuHeartbeat" || operation == "cuLogout" ? "id" : "clientid");
    // loginId 0 is tested separately, as otherwise a request without an id, read as 0, would match
    // a connection that never logged in. The refusal still uses the operation's own answer type.
    if (operation != "cuLogin" && (loginId == 0 || named != loginId)) {
      if (operation == "cuLogout") {
        answer = new net::CFLCULogoutResponse();
      } else if (operation == "cuHeartbeat") {
        answer = new net::CFLCUHeartBeatResponse();
      } else if (start) {
        answer = new net::CFLCUMatrixStartResponse();
      } else if (operation == "cuCloseMatrix") {
        answer = new net::CFLCUMatrixStopResponse();
      } else {
        // An unknown operation gets no answer, logged in or not.
        return;
      }
      status = kStatusNotLoggedIn;
      refused = true;
    } else if (operation == "cuLogin") {
      auto* r = new net::CFLCULoginResponse();
      const auto user = options_.users.find(form.values.count("username") ? form.values.at("username") : std::string());
      if (user == options_.users.end()) {
        status = 423;
      } else if (!form.values.count("password") || user->second != form.values.at("password")) {
        status = 424;
      }
      r->id = status == 200 ? nextClientId_++ : 0;
      // A forced status outside 200 to 299 looks like a failed login to the peer, so the
      // connection's login is left as it was. Otherwise r->id is stored, and that is 0 for bad
      // credentials, so a failed attempt also ends an earlier login.
      if (forced == 0 || (forced >= 200 && forced <= 299)) loginId = r->id;
      r->sessionkey = "wallsim";
      r->time = 0;
      r->addr = options_.listenAddress;
      r->expires = expires;
      answer = r;
    } else if (operation == "cuLogout") {
      answer = new net::CFLCULogoutResponse();
      loginId = 0;
    } else if (operation == "cuHeartbeat") {
      auto* r = new net::CFLCUHeartBeatResponse();
      r->expires = expires;
      answer = r;
    } else if (operation == "cuStartMatrix" || operation == "cuCloseMatrix") {
      // Bit n selects output n: a mask of 5 addresses outputs 0 and 2.
      const uint32_t mask = Number(form, "output");
      // A forced failure leaves the outputs as they are, and the plan is not even parsed.
      if (forced == 0 || (forced >= 200 && forced <= 299)) {
        const std::string planText = start && form.values.count("task") ? form.values.at("task") : std::string();
        std::shared_ptr<const Plan> plan;
        std::string why;
        if (start) {
          // Parsed once and shared as const, so all selected outputs run the same object.
          if (auto parsed = ParsePlan(planText, &why)) plan = std::make_shared<const Plan>(std::move(*parsed));
        }
        if (start && !plan) {
          // Not a plan: refused, the outputs keep what they ran.
          status = 406;
          refused = true;
          pictures_.Note("plan for output mask " + std::to_string(mask) + " refused: " + why);
        } else {
          // state_ is held over both steps, so OutputPlan cannot return a text before its plan was
          // handed to the output. A close takes the same loop with empty text and a null plan.
          std::lock_guard<std::mutex> guard(state_);
          for (int n = 0; n < 32; ++n) {
            if (((mask >> n) & 1u) == 0) continue;
            outputs_[n] = planText;
            pictures_.Run(n, plan);
          }
        }
      }
      if (start) {
        answer = new net::CFLCUMatrixStartResponse();
      } else {
        answer = new net::CFLCUMatrixStopResponse();
      }
    } else {
      return;
    }
    // Replaces 200, 423 or 424, but not the 401 of a missing login or the 406 of a refused plan,
    // since both set refused.
    if (forced != 0 && !refused) status = forced;
    answer->AddRef();
    static_cast<net::HTTPResponse&>(answer->Http()).status = status;
    if (status == kStatusNotLoggedIn) {
      static_cast<net::HTTPResponse&>(answer->Http()).reason = "Not Logged In";
    } else if (status != 200) {
      static_cast<net::HTTPResponse&>(answer->Http()).reason = "Refused";
    }
    answer->unit = net::kUnitVMS;
    answer->session = 7000 + clientId;
    // The request's sequence and id are echoed so the peer can pair the answer with its request.
    answer->sequence = probe.sequence;
    answer->id = probe.id;
    // The encoded bytes are copied because Release follows at once, while the send may finish
    // later.
    if (answer->Encode() == 0) SendTo(clientId, std::string(answer->Http().GetEncoded(), static_cast<size_t>(answer->Http().GetEncodedLength())));
    answer->Release();
  }

  void DropAll() {
    net::CNewMutexGuard guard(*lock_);
    for (auto& [id, client] : clients_) server_->RemoveClient(id);
    clients_.clear();
  }
  void SendRawToAll(const std::string& bytes) {
    net::CNewMutexGuard guard(*lock_);
    // The ids are copied so that the sending loop does not walk clients_ itself. SendTo applies
    // the piece size to raw bytes as well.
    std::vector<uint32_t> ids;
    for (auto& [id, client] : clients_) ids.push_back(id);
    for (uint32_t id : ids) SendTo(id, bytes);
  }
  size_t Connections() const {
    net::CNewMutexGuard guard(*lock_);
    return clients_.size();
  }

  struct Client {
    std::unique_ptr<net::CFLStreamSplitter> splitter;
    std::deque<std::string> replies;  // kept until written
    uint32_t loginId = 0;             // the id of its login, 0 before one
    int64_t lastRequestMs = 0;        // connect or last whole request (real time)
  };

  // Must stay declared before pictures_, which is constructed from it; members are initialised in
  // declaration order.
  WallSimOptions options_;
  WallOutputs pictures_;
  net::CThreadMutex* lock_;
  net::TPTCPServer* server_ = nullptr;
  std::map<uint32_t, Client> clients_;  // guarded by lock_
  uint32_t nextClientId_ = 101;         // poll thread only
  // Atomic because IdleClosed reads it from other threads without taking a lock.
  std::atomic<uint64_t> idleClosed_{0};

  mutable std::mutex state_;
  std::deque<WallSimRequest> requests_;      // guarded by state_; the newest kept
  std::map<std::string, int32_t> statuses_;  // guarded by state_
  std::set<std::string> silent_;             // guarded by state_
  std::string outputs_[32];                  // guarded by state_
  int pieceSize_ = 0;                        // guarded by state_
};

WallSim::WallSim(WallSimOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
WallSim::~WallSim() = default;

// Binds first, so a failed bind starts no thread; the outputs start only once the server is
// serving.
bool WallSim::Start() {
  if (!impl_->Listen() || !impl_->Start()) return false;
  impl_->pictures_.Start();
  return true;
}
// The poll thread stops first, so no request can hand a plan to outputs that are shutting down.
// The log and the stored plan texts remain readable.
void WallSim::Stop() {
  impl_->Stop();
  impl_->pictures_.Stop();
}
uint16_t WallSim::Port() const { return impl_->Port(); }

std::vector<WallSimRequest> WallSim::Requests() const {
  std::lock_guard<std::mutex> guard(impl_->state_);
  return std::vector<WallSimRequest>(impl_->requests_.begin(), impl_->requests_.end());
}

uint64_t WallSim::RefusedConnections() const { return impl_->server_->RefusedConnections(); }
uint64_t WallSim::IdleClosed() const { return impl_->idleClosed_.load(); }

size_t WallSim::CountOf(const std::string& operation) const {
  std::lock_guard<std::mutex> guard(impl_->state_);
  size_t n = 0;
  for (const auto& r : impl_->requests_) n += r.operation == operation ? 1 : 0;
  return n;
}

std::string WallSim::OutputPlan(int output) const {
  if (output < 0 || output > 31) return std::string();
  std::lock_guard<std::mutex> guard(impl_->state_);
  return impl_->outputs_[output];
}

size_t WallSim::Connections() const { return impl_->Connections(); }

WallPicture WallSim::Output(int output) const { return impl_->pictures_.Compose(output); }

bool WallSim::WriteOutputPng(int output, const std::string& path, std::string* error) const {
  // One composed picture is written, so later changes on the output do not affect the file.
  const WallPicture picture = Output(output);
  return WallOutputs::WritePng(path, picture.width, picture.height, picture.rgb, error);
}

bool WallSim::WaitForPictures(int output, int timeoutMs) const { return impl_->pictures_.WaitForPictures(output, timeoutMs); }
bool WallSim::WaitForStreamsSettled(int timeoutMs) const { return impl_->pictures_.WaitForStreamsSettled(timeoutMs); }
std::vector<std::string> WallSim::OpenStreams() const { return impl_->pictures_.OpenStreams(); }
size_t WallSim::NoSignalCount() const { return impl_->pictures_.NoSignalCount(); }
std::vector<std::string> WallSim::Notes() const { return impl_->pictures_.Notes(); }

void WallSim::SetStatus(const std::string& operation, int32_t status) {
  std::lock_guard<std::mutex> guard(impl_->state_);
  // 0 removes the entry, matching Handle, where a forced value of 0 means no override.
  if (status == 0) {
    impl_->statuses_.erase(operation);
  } else {
    impl_->statuses_[operation] = status;
  }
}

void WallSim::SetSilent(const std::string& operation, bool silent) {
  std::lock_guard<std::mutex> guard(impl_->state_);
  if (silent) {
    impl_->silent_.insert(operation);
  } else {
    impl_->silent_.erase(operation);
  }
}

// Reaches peers with their next login or heartbeat answer. The idle deadline is a separate option
// and does not follow it.
void WallSim::SetExpires(uint32_t expires) {
  std::lock_guard<std::mutex> guard(impl_->state_);
  impl_->options_.expires = expires;
}

// Read on each send, so it takes effect from the next answer; zero or a negative value sends
// answers whole.
void WallSim::SetPieceSize(int bytes) {
  std::lock_guard<std::mutex> guard(impl_->state_);
  impl_->pieceSize_ = bytes;
}

void WallSim::DropAll() { impl_->DropAll(); }
void WallSim::SendRawToAll(const std::string& bytes) { impl_->SendRawToAll(bytes); }

}  // namespace tavix::wallsim
