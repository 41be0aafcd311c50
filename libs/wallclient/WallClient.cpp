/*
 * Logs in to servers over TCP and starts or stops plans on them, through C functions that wait for
 * the server's answer. One thread, VornConnectMgr::Run, polls the sessions in the table; received
 * bytes go through the session's assembler, and an awaited answer ends in Answer, which marks its
 * request as done. The C functions run on the caller's thread: they register a sequence with
 * Expect, send, and then sleep in Wait. They must not hold tableLock while waiting, since the
 * polling thread needs it to bring the answer in. VORN_Init has to run first, as it starts that
 * thread.
 */
#include "libs/wallclient/WallClient.h"

#include <arpa/inet.h>
#include <pthread.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/wallclient/VornStreamAssembler.h"
#include "net/CFLClientUnitOperations.h"
#include "net/CFLMatrixOperations.h"
#include "net/CThreadMutex.h"
#include "net/NetDiagnostics.h"
#include "net/TPTCPClient.h"
#include "net/ThreadBase.h"

namespace tavix::wallclient {
namespace {

using net::CFLMessage;

constexpr uint32_t kHeartbeatTimer = 1002;
constexpr int kWaitMs = 3000;
constexpr uint32_t kMatrixId = 9999;
constexpr int kPlanBuffer = 1024 * 1024;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Note(const std::string& text) { net::WriteNetDiagnostic("wallclient: " + text + "\n"); }

std::atomic<uint32_t> g_sequence{0};

uint32_t NextSequence() {
  // Zero is skipped at the wrap: after 4294967295 comes 1. A failed exchange loads the current
  // number into value and the loop computes again, so two threads racing here get different ones.
  // The counter serves the whole process, not one session.
  uint32_t value = g_sequence.load();
  uint32_t next = 0;
  do {
    next = value == UINT32_MAX ? 1 : value + 1;
  } while (!g_sequence.compare_exchange_weak(value, next));
  return next;
}

// One awaited answer kind: a flag under the session's wait lock.
enum Awaited { kLogin, kLogout, kStart, kClose, kAwaitedCount };

// One server connection, listening both to the TCP client and to its own assembler. Those notices
// belong to the polling thread, while the C functions send and wait on their callers' threads,
// hence the atomics and the two locks: waitLock_ for the awaited answers, sendLock_ for the bytes
// being sent.
class VornConnect : public net::ITPListener, public ICmdListener {
 public:
  VornConnect(const char* address, int32_t port, const char* user, const char* password)
      : assembler_(this), lock_(new net::CThreadMutex()) {
    // Copies at most 19 characters into a zeroed array, so the text stays terminated; VORN_Login
    // refuses longer addresses beforehand. User and password are cut at 63 bytes, and null becomes
    // empty.
    std::strncpy(address_, address, sizeof(address_) - 1);
    port_ = port;
    user_ = std::string(user != nullptr ? user : "").substr(0, 63);
    password_ = std::string(password != nullptr ? password : "").substr(0, 63);
    lock_->AddRef();
    client_ = new net::TPTCPClient(lock_, this, 0);
    client_->AddRef();
    client_->SetRecvBufferSize(0xC000);
  }

  ~VornConnect() override {
    // The listener goes first, so closing brings no notice to a session being destroyed. The sent
    // bytes are freed last, after the client that was given pointers to them is released.
    client_->SetListener(nullptr);
    client_->Close();
    client_->Release();
    lock_->Release();
    std::lock_guard<std::mutex> guard(sendLock_);
    pending_.clear();
  }

  int Connect() {
    client_->SetTimeouts(3, 0);
    const int result = client_->Connect(address_, static_cast<uint16_t>(port_));
    client_->SetTimeouts(0, 0);
    return result < 0 ? -4 : 0;
  }

  const char* Address() const { return address_; }
  int32_t Port() const { return port_; }
  int32_t handle = 0;
  VornNotifyCallback callback = nullptr;
  int32_t userValue = 0;

  int Poll() { return client_->Poll(); }
  bool DropRequested() const { return dropRequested_; }

  // The assembler refused the stream: the connection is dropped as if the peer closed it.
  void Drop() {
    // Reset first so that Run drops the session once for one refusal. Lost is called directly,
    // without relying on the client to report a close made from this side.
    dropRequested_ = false;
    client_->Close();
    Lost();
  }

  // Registers an awaited answer; its sequence goes into the request.
  uint32_t Expect(Awaited kind) {
    // Must come before the request is sent: an answer that finds no entry in waits_ is dropped.
    const uint32_t sequence = NextSequence();
    std::lock_guard<std::mutex> guard(waitLock_);
    waits_[sequence] = Waiter{kind, false, 0};
    return sequence;
  }
  // True with the answer's status when the answer to that request came within the wait.
  // The request is forgotten either way: a later answer to it is dropped.
  bool Wait(uint32_t sequence, int32_t* status = nullptr) {
    std::unique_lock<std::mutex> guard(waitLock_);
    // A logout ends with the connection as well: its answer cannot come any more.
    const bool logout = waits_[sequence].kind == kLogout;
    const bool answered = answered_.wait_for(guard, std::chrono::milliseconds(kWaitMs),
                                             [&] { return waits_[sequence].done || (logout && lost_.load()); });
    if (answered && status != nullptr) *status = waits_[sequence].status;
    waits_.erase(sequence);
    return answered;
  }

  int SendLogin(uint32_t sequence) {
    auto* r = new net::CFLCULoginRequest();
    r->id = 0;
    r->username = user_;
    r->password = password_;
    return SendRequest(r, sequence);
  }
  int SendLogout(uint32_t sequence) {
    auto* r = new net::CFLCULogoutRequest();
    r->id = clientId_;
    return SendRequest(r, sequence);
  }
  int SendHeartbeat() {
    auto* r = new net::CFLCUHeartBeatRequest();
    r->id = clientId_;
    // Seconds since the login answer: 45500 ms gives 45. The sequence is not registered with
    // Expect, so no call waits for the reply.
    r->expires = static_cast<uint32_t>((NowMs() - loginTimeMs_.load()) / 1000);
    return SendRequest(r, NextSequence());
  }
  int SendClose(uint32_t sequence, int output) {
    auto* r = new net::CFLCUMatrixCloseRequest();
    r->clientid = clientId_;
    r->matrixId = kMatrixId;
    r->output[output] = 1;
    return SendRequest(r, sequence);
  }
  int SendStart(uint32_t sequence, int output, const char* xml, int length) {
    auto* r = new net::CFLCUMatrixStartRequest();
    r->AddRef();
    Stamp(*r, sequence);
    r->clientid = clientId_;
    r->matrixId = kMatrixId;
    r->output[output] = 1;
    r->SetData(length, xml);
    int result = -1;
    // Does not go through SendRequest because the plan is carried in a form body. The encoder may
    // leave that body apart from the head; both are joined into one string so that one send id
    // covers them.
    if (r->BuildForm() == 0 && r->EncodeWithForm() == 0) {
      std::string wire(r->Http().GetEncoded(), static_cast<size_t>(r->Http().GetEncodedLength()));
      if (!r->Http().IsBodyInSendBuffer()) wire.append(r->GetBody(), static_cast<size_t>(r->GetBodyLength()));
      result = Queue(std::move(wire));
    }
    r->Release();
    return result;
  }

  // ITPListener
  int onData(uintptr_t, uint32_t, const char* data, int length) override {
    // Just a mark: Run closes the connection after Poll has returned, instead of here in the
    // middle of the client's notice.
    if (assembler_.Feed(data, length) < 0) dropRequested_ = true;
    return 0;
  }
  int onClose(uintptr_t, uint32_t) override {
    Lost();
    return 0;
  }
  int onConnect(uintptr_t, uint32_t, const char*, uint16_t) override { return 0; }
  int onSendProgress(uintptr_t, uint32_t sendId, uint32_t, int bytes) override {
    if (bytes != 0) return 0;  // partial: the client writes on from the same bytes
    std::lock_guard<std::mutex> guard(sendLock_);
    pending_.erase(sendId);
    return 0;
  }
  int onQueueLevel(uintptr_t, int, int, int) override { return 0; }
  int onTimer(uint32_t timerId, uintptr_t) override {
    if (timerId != kHeartbeatTimer) return 0;
    if (!heartbeatOn_) return 1;
    SendHeartbeat();
    return 0;
  }

  // ICmdListener
  int32_t OnMessage(int32_t, int32_t, CFLMessage* message) override {
    if (message->GetKind() != net::kKindResponse) return 0;
    if (message->operation == 41) {
      OnLoginResponse(static_cast<net::CFLCULoginResponse&>(*message), StatusOf(*message));
    } else {
      OnAnswerHead(*message);
    }
    return 0;
  }
  int32_t OnLargeMessage(int32_t, int32_t, CFLMessage* message, const char*) override {
    // A large message comes as an unknown packet, so only its operation, sequence and status are
    // used and the body is ignored.
    if (message->GetKind() == net::kKindResponse) OnAnswerHead(*message);
    return 0;
  }
  // A login answer without its elements ends the login only when it refuses: a success
  // needs the client id the elements carry.
  int32_t OnUnreadMessage(int32_t, int32_t, CFLMessage* message) override {
    if (message->GetKind() != net::kKindResponse) return 0;
    const int32_t status = StatusOf(*message);
    if (message->operation == 41 && status >= 200 && status <= 299) {
      Note("a login answer without its elements was dropped");
      return 0;
    }
    OnAnswerHead(*message);
    return 0;
  }

  size_t PendingSends() {
    std::lock_guard<std::mutex> guard(sendLock_);
    return pending_.size();
  }
  // Waiting calls are still woken after this; only the owner's callback stays silent.
  void StopNotices() { closing_ = true; }
  // The connection closed: no request can reach the server any more.
  bool IsLost() const { return lost_.load(); }
  void Close() { client_->Close(); }

 private:
  // Valid for responses only, so the listener methods check GetKind first.
  static int32_t StatusOf(CFLMessage& message) { return static_cast<net::HTTPResponse&>(message.Http()).status; }

  // The awaited kind of an answer's operation; kAwaitedCount for one no call waits for.
  static Awaited KindOf(int32_t operation) {
    switch (operation) {
      case 41: return kLogin;
      case 42: return kLogout;
      case 90: return kStart;
      case 89: return kClose;  // cuCloseMatrix is answered as cuStopMatrix
      default: return kAwaitedCount;
    }
  }

  // True when a call waits for this answer: same sequence, same operation, not answered yet.
  bool Awaits(Awaited kind, uint32_t sequence) {
    std::lock_guard<std::mutex> guard(waitLock_);
    auto it = waits_.find(sequence);
    return it != waits_.end() && it->second.kind == kind && !it->second.done;
  }

  // Hands the status to the call that waits for it, or drops the answer with a note.
  void Answer(Awaited kind, uint32_t sequence, int32_t status) {
    {
      std::lock_guard<std::mutex> guard(waitLock_);
      auto it = waits_.find(sequence);
      if (it == waits_.end() || it->second.kind != kind || it->second.done) {
        Note("an answer to no waiting request (sequence " + std::to_string(sequence) + ") was dropped");
        return;
      }
      // Set under the lock that Wait sleeps on, so the wake-up cannot fall between its test and
      // its sleep.
      it->second.done = true;
      it->second.status = status;
    }
    answered_.notify_all();
  }

  void OnAnswerHead(CFLMessage& message) {
    const Awaited kind = KindOf(message.operation);
    if (kind == kAwaitedCount) return;  // heartbeat answers and others: nothing waits
    Answer(kind, message.sequence, StatusOf(message));
  }

  void OnLoginResponse(net::CFLCULoginResponse& answer, int32_t status) {
    // Tested before anything is stored: a login answer that came too late must not change the ids
    // or start heartbeats.
    if (!Awaits(kLogin, answer.sequence)) {
      Answer(kLogin, answer.sequence, status);  // dropped with its note
      return;
    }
    // The ids are stored before Answer wakes the caller, whose next request is stamped with them.
    clientId_ = answer.id;
    sessionValue_ = answer.session;
    loginTimeMs_ = NowMs();
    if (status >= 200 && status <= 299) {
      // Two thirds of the expiry, in milliseconds: 60 gives 40000, so a heartbeat goes out well
      // before the session runs out. The 64-bit product does not overflow for large values, and 0
      // is raised to kMinHeartbeatMs.
      int64_t period = static_cast<int64_t>(answer.expires) * 2000 / 3;
      if (period < kMinHeartbeatMs) period = kMinHeartbeatMs;
      heartbeatOn_ = true;
      client_->AddTimer(kHeartbeatTimer, period, period, true, 0);
    }
    Answer(kLogin, answer.sequence, status);
  }

  void Lost() {
    {
      // Although lost_ is atomic, it is changed under waitLock_: otherwise a logout could test it,
      // miss the notify and sleep out its full wait.
      std::lock_guard<std::mutex> guard(waitLock_);
      lost_ = true;
    }
    answered_.notify_all();
    heartbeatOn_ = false;
    // The exchange lets the first loss through and stops later ones, since onClose and Drop can
    // both report the same one. With closing_ set there is no callback at all.
    if (closing_ || lostReported_.exchange(true)) return;
    if (callback != nullptr) callback(handle, 0, 0, userValue);
  }

  void Stamp(net::CFLMessageRequest& r, uint32_t sequence) {
    r.serverAddress = address_;
    r.serverPort = port_;
    r.unit = net::kUnitOpClient;
    r.session = sessionValue_;
    r.id = clientId_;
    r.sequence = sequence;
  }

  // Encodes and queues a request the caller made (reference count 0); 0, -1, -2.
  int SendRequest(net::CFLMessageRequest* r, uint32_t sequence) {
    // The count goes from 0 to 1 here, so the Release below frees the request on success and
    // failure alike. The encoded text is copied before that, because it belongs to the request.
    r->AddRef();
    Stamp(*r, sequence);
    int result = -1;
    if (r->Encode() == 0) result = Queue(std::string(r->Http().GetEncoded(), static_cast<size_t>(r->Http().GetEncodedLength())));
    r->Release();
    return result;
  }

  // The bytes are recorded before the client sees them, so the final report always finds them.
  int Queue(std::string wire) {
    const uint32_t sendId = nextSendId_.fetch_add(1) + 1;
    const char* bytes = nullptr;
    int length = 0;
    {
      std::lock_guard<std::mutex> guard(sendLock_);
      auto& slot = pending_[sendId];
      slot = std::make_unique<std::string>(std::move(wire));
      bytes = slot->data();
      length = static_cast<int>(slot->size());
    }
    // sendLock_ is not held here, because onSendProgress takes it and may run before Send returns.
    // The string sits behind its own pointer, so bytes stays valid while other sends come and go.
    if (client_->Send(sendId, bytes, length) < 0) {
      std::lock_guard<std::mutex> guard(sendLock_);
      pending_.erase(sendId);
      return -2;
    }
    return 0;
  }

  char address_[20] = {};
  int32_t port_ = 0;
  std::string user_;
  std::string password_;
  VornStreamAssembler assembler_;
  net::CThreadMutex* lock_;
  net::TPTCPClient* client_ = nullptr;
  std::mutex sendLock_;
  std::map<uint32_t, std::unique_ptr<std::string>> pending_;  // guarded by sendLock_
  std::atomic<uint32_t> nextSendId_{0};
  std::atomic<uint32_t> clientId_{0};
  std::atomic<uint32_t> sessionValue_{0};
  std::atomic<int64_t> loginTimeMs_{0};
  std::atomic<bool> heartbeatOn_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> lostReported_{false};
  std::atomic<bool> lost_{false};
  std::atomic<bool> dropRequested_{false};
  struct Waiter {
    Awaited kind = kAwaitedCount;
    bool done = false;
    int32_t status = 0;
  };
  std::mutex waitLock_;
  std::condition_variable answered_;
  std::map<uint32_t, Waiter> waits_;  // by request sequence; guarded by waitLock_
};

using SessionPtr = std::shared_ptr<VornConnect>;

// Owns the session table and the polling thread. Run holds tableLock for a whole round, so a
// session cannot be removed from the table while it is polled.
class VornConnectMgr : public net::ThreadBase {
 public:
  VornConnectMgr() {
    // Touched here so they outlive this object at exit.
    (void)CFLMessage::LiveCount();
    net::WriteNetDiagnostic(std::string());
  }
  ~VornConnectMgr() override {
    // The thread stops before the sessions go. They are moved out of the table, silenced, and let
    // go when the local map ends, after tableLock is free.
    Stop();
    std::map<int32_t, SessionPtr> sessions;
    {
      std::lock_guard<std::mutex> guard(tableLock);
      sessions.swap(table);
    }
    for (auto& [h, s] : sessions) s->StopNotices();
  }

  bool Start() override {
    {
      std::lock_guard<std::mutex> guard(tableLock);
      stopping = false;
    }
    return net::ThreadBase::Start();
  }
  bool Stop() override {
    {
      std::lock_guard<std::mutex> guard(tableLock);
      // Set under the lock and followed by a notify, or a Run waiting on an empty table could miss
      // it and sleep on.
      stopping = true;
    }
    tableChanged.notify_all();
    return net::ThreadBase::Stop();
  }

  int Run() override {
    static thread_local const bool named = pthread_setname_np(pthread_self(), "vorn-connect") == 0;
    (void)named;
    bool active = false;
    {
      std::unique_lock<std::mutex> guard(tableLock);
      // No session: nothing to poll until a login adds one.
      tableChanged.wait(guard, [this] { return stopping || !table.empty(); });
      for (auto& [h, s] : table) {
        // A 0 from Poll counts as work done. If no session had any, the thread sleeps 5 ms after
        // letting the lock go, which gives the C functions their turn at the table.
        if (s->Poll() == 0) active = true;
        if (s->DropRequested()) {
          Note("a server sent a body above the size limit; connection dropped");
          s->Drop();
        }
      }
    }
    if (!active) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
  }

  SessionPtr Find(int32_t handle) {
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second;
  }
  void Remove(int32_t handle) {
    // Declared before the guard and so destroyed after it: if this was the last reference, the
    // session closes its connection without tableLock held.
    SessionPtr last;
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = table.find(handle);
    if (it == table.end()) return;
    last = it->second;
    table.erase(it);
    last->StopNotices();
  }
  // Under tableLock. Handles stay positive and skip those still in use after a wrap.
  int32_t NextHandle() {
    do {
      // After 2147483647 comes 1; if 1 still belongs to a session, the next free number is taken.
      lastHandle = lastHandle <= 0 || lastHandle == INT32_MAX ? 1 : lastHandle + 1;
    } while (table.count(lastHandle) != 0);
    return lastHandle;
  }

  std::mutex tableLock;
  std::condition_variable tableChanged;  // a session was added, or the thread stops
  bool stopping = false;                 // guarded by tableLock
  std::map<int32_t, SessionPtr> table;  // guarded by tableLock
  int32_t lastHandle = 0;               // guarded by tableLock
  std::atomic<VornNotifyCallback> callback{nullptr};
  std::atomic<int32_t> userValue{0};
  VornPlanStore plans;
};

VornConnectMgr& Mgr() {
  static VornConnectMgr mgr;
  return mgr;
}

bool ValidOutput(int32_t output) { return output >= 0 && output <= 31; }

// The result of a plan start or stop answer's status.
int32_t PlanResult(int32_t status) {
  if (status >= 200 && status <= 299) return 0;
  if (status == 406) return -12;
  if (status == 430) return -17;
  return kVornUnexpectedStatus;
}

}  // namespace

std::function<void(const std::string&)> SetVornDiagnosticSink(std::function<void(const std::string&)> sink) {
  return net::SetNetDiagnosticSink(std::move(sink));
}

int VornSessionCount() {
  std::lock_guard<std::mutex> guard(Mgr().tableLock);
  return static_cast<int>(Mgr().table.size());
}

}  // namespace tavix::wallclient

using tavix::wallclient::Mgr;
using tavix::wallclient::SessionPtr;
using tavix::wallclient::VornConnect;

extern "C" {

int32_t VORN_Init(VornNotifyCallback callback, int32_t user) {
  Mgr().callback = callback;
  Mgr().userValue = user;
  Mgr().Start();
  return 1;
}

int32_t VORN_Cleanup() { return 1; }

int32_t VORN_Login(const char* address, int32_t port, const char* user, const char* password) {
  using namespace tavix::wallclient;
  if (address == nullptr) return -1;
  in_addr parsed{};
  if (std::strlen(address) >= 20 || port < 1 || port > 65535 || inet_pton(AF_INET, address, &parsed) != 1) return kVornOutOfRange;
  if ((user != nullptr && HoldsSeparator(user)) || (password != nullptr && HoldsSeparator(password))) {
    Note("login refused: the user name or password holds a byte the form separates with");
    return kVornSeparator;
  }
  {
    std::lock_guard<std::mutex> guard(Mgr().tableLock);
    for (auto& [h, s] : Mgr().table) {
      if (std::strcmp(s->Address(), address) == 0 && s->Port() == port) return -2;
    }
  }
  SessionPtr session;
  try {
    session = std::make_shared<VornConnect>(address, port, user, password);
  } catch (...) {
    return -3;
  }
  // Done without tableLock, so a slow connect does not hold up the polling of other sessions. That
  // is why the duplicate test is repeated below.
  if (session->Connect() < 0) return -4;
  int32_t handle = 0;
  {
    std::lock_guard<std::mutex> guard(Mgr().tableLock);
    // A login to the same server that finished meanwhile keeps its session.
    for (auto& [h, s] : Mgr().table) {
      if (std::strcmp(s->Address(), address) == 0 && s->Port() == port) return -2;
    }
    // The fields are filled before the session enters the table, because from then on Run may
    // report its loss through them.
    handle = Mgr().NextHandle();
    session->handle = handle;
    session->callback = Mgr().callback.load();
    session->userValue = Mgr().userValue.load();
    Mgr().table[handle] = session;
  }
  // Wakes Run if it slept on an empty table; without polling, the login answer would not arrive.
  Mgr().tableChanged.notify_all();
  const uint32_t sequence = session->Expect(kLogin);
  session->SendLogin(sequence);
  int32_t status = 0;
  if (!session->Wait(sequence, &status)) {
    // A failed login takes its session out again; the connection closes with the last pointer to
    // it.
    Mgr().Remove(handle);
    return -5;
  }
  if (status >= 200 && status <= 299) return handle;
  Mgr().Remove(handle);
  switch (status) {
    case 423: return -7;
    case 424: return -8;
    case 427: return -6;
    default: return kVornUnexpectedStatus;
  }
}

int32_t VORN_Logoff(int32_t handle) {
  SessionPtr session = Mgr().Find(handle);
  if (!session) return -9;
  // Before the logout, so the close that follows it is not reported to the callback as a loss.
  session->StopNotices();
  // A lost connection carries no logout and brings no answer: nothing to wait for.
  if (!session->IsLost()) {
    const uint32_t sequence = session->Expect(tavix::wallclient::kLogout);
    session->SendLogout(sequence);
    session->Wait(sequence);
  }
  // Reached whether or not the logout was answered, so the session is closed either way and the
  // result is 0.
  session->Close();
  Mgr().Remove(handle);
  return 0;
}

int32_t VORN_SetPlan(int32_t handle, int32_t output, int32_t id, int32_t kind) {
  using namespace tavix::wallclient;
  if (!ValidOutput(output)) return kVornOutOfRange;
  // Holding the pointer keeps the session object alive here even if another thread logs it off
  // meanwhile.
  SessionPtr session = Mgr().Find(handle);
  if (!session) return -9;
  std::vector<char> buffer(kPlanBuffer, '\0');
  int length = 0;
  const int built = Mgr().plans.BuildPlanXml(id, kind, buffer.data(), kPlanBuffer, &length);
  if (built != 0) return built;
  const uint32_t sequence = session->Expect(kStart);
  session->SendStart(sequence, output, buffer.data(), length);
  // SendStart has copied the text, so the megabyte is freed before a wait of up to 3 seconds.
  std::vector<char>().swap(buffer);
  int32_t status = 0;
  if (!session->Wait(sequence, &status)) return -5;
  return PlanResult(status);
}

int32_t VORN_StopPlan(int32_t handle, int32_t output) {
  using namespace tavix::wallclient;
  if (!ValidOutput(output)) return kVornOutOfRange;
  SessionPtr session = Mgr().Find(handle);
  if (!session) return -9;
  const uint32_t sequence = session->Expect(kClose);
  session->SendClose(sequence, output);
  int32_t status = 0;
  if (!session->Wait(sequence, &status)) return -5;
  return PlanResult(status);
}

int32_t VORN_ClearPlan(int32_t id, int32_t kind) { return Mgr().plans.Clear(id, kind); }

int32_t VORN_MakeTask(int32_t taskId, tavix::wallclient::VornTaskItem item) {
  const int result = Mgr().plans.MakeTask(taskId, item);
  if (result == tavix::wallclient::kVornSeparator) {
    tavix::wallclient::Note("task item refused: a device address, user or password holds a separator byte");
  }
  return result;
}

int32_t VORN_MakeProject(int32_t projectId, int32_t taskId, int32_t hour, int32_t minute) {
  // The store takes the date from this moment, so the project starts at the given time today.
  return Mgr().plans.MakeProject(projectId, taskId, hour, minute, static_cast<int64_t>(std::time(nullptr)));
}

static int32_t VornUnused() { return 0; }
int32_t VORN_GetPlan() { return VornUnused(); }
int32_t VORN_GetWindowStatus() { return VornUnused(); }
int32_t VORN_ReadTaskFile() { return VornUnused(); }
int32_t VORN_SaveTaskFile() { return VornUnused(); }
}
