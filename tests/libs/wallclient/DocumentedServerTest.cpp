// A decoder server written only from docs/platform-protocol.md, in plain text over POSIX
// sockets (no class of net/): every call of the client library completes against it, its
// answers are matched to their requests by the echoed sequence, and refusals whose bodies
// lack their elements end the call with their own code.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "libs/wallclient/WallClient.h"
#include "tests/libs/wallclient/TaskItem.h"

namespace tavix::wallclient {
namespace {

// One request as the document lays it out.
struct Request {
  std::string startLine;                  // "POST <url> HTTP/1.1"
  std::map<std::string, std::string> headers;
  std::map<std::string, std::string> asynch;  // the CFL_Asynch items
  std::string rawBody;                    // Content-Length bytes
  // Kept beside the map, which sorts its keys and so loses the order that the tests check.
  std::vector<std::string> keys;          // form keys in order
  std::map<std::string, std::string> form;
  // A request without the item gives an empty name, while Sequence() throws when its item is
  // missing or is no number.
  std::string Op() const { return asynch.count("operation") ? asynch.at("operation") : std::string(); }
  uint32_t Sequence() const { return static_cast<uint32_t>(std::stoul(asynch.at("sequence"))); }
};

// What the script answers: nothing (held), or a status with body elements, possibly with
// extra raw bytes sent before it.
struct Reply {
  // False holds the request: it is still recorded, but the client gets nothing and its call runs
  // into its own time limit.
  bool answer = true;
  int status = 200;
  std::vector<std::pair<std::string, std::string>> elements;  // empty: <useless></useless>
  // May be a whole other answer, which the client then reads ahead of the real one.
  std::string before;                                         // raw bytes sent first
  std::optional<uint32_t> sequence;                           // another sequence than the request's
};

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 406: return "Not Acceptable";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 427: return "Logged In Elsewhere";
    case 430: return "Output Busy";
    default: return "Error";
  }
}

// The answer text: response line, Content-Length, Content-Type, CFL_Asynch, blank line, XML.
std::string AnswerText(const std::string& operation, uint32_t sequence, uint32_t id, int status,
                       const std::vector<std::pair<std::string, std::string>>& elements) {
  // Values go in as they are, without XML escaping, so scripts must not use markup characters in
  // them.
  std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>\n";
  if (elements.empty()) body += "    <useless></useless>\n";
  for (const auto& [name, value] : elements) body += "    <" + name + ">" + value + "</" + name + ">\n";
  body += "</body>\n";
  // Content-Length counts the body alone. The session is the same 7001 in each answer, which lets
  // a test check that the client takes it over from the login answer.
  return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nContent-Type: text/xml\r\nCFL_Asynch:version=1.0.0.0&operation=" + operation +
         "&session=7001&sequence=" + std::to_string(sequence) + "&unit=VMS&id=" + std::to_string(id) + "\r\n\r\n" + body;
}

// One thread accepts, reads and answers for all connections and alone touches the client map while
// it runs. Tests reach it through the script and the request list under the lock, through two
// atomic flags, and through a pipe that wakes its poll.
class DocumentedServer {
 public:
  using Script = std::function<Reply(const Request&)>;

  DocumentedServer() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
    // back. Test runs side by side therefore do not collide.
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(listen_, 8) == 0) {
      socklen_t length = sizeof(addr);
      getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length);
      port_ = ntohs(addr.sin_port);
    }
    if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    // Started last, when the sockets, the pipe and the port are ready for the loop.
    thread_ = std::thread([this] { Loop(); });
  }
  ~DocumentedServer() {
    // The flag is set before the wake byte, so the loop sees it as soon as poll returns. The
    // client sockets are closed only after the join, because until then the map belongs to the
    // server thread.
    stop_ = true;
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    thread_.join();
    for (auto& [fd, input] : clients_) close(fd);
    close(listen_);
    close(wake_[0]);
    close(wake_[1]);
  }

  uint16_t Port() const { return port_; }
  void SetScript(Script script) {
    // Replaces the script for later requests; one that is being served goes on with the copy it
    // took.
    std::lock_guard<std::mutex> guard(lock_);
    script_ = std::move(script);
  }
  std::vector<Request> Requests() {
    // Gives a copy, so a test can walk through the list while the server adds to it.
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }
  std::vector<Request> Of(const std::string& operation) {
    // Keeps the order of arrival, so at(0) is the first request of that operation; at() throws
    // when there are fewer.
    std::vector<Request> out;
    for (const Request& r : Requests()) {
      if (r.Op() == operation) out.push_back(r);
    }
    return out;
  }
  // Polls until done() holds; a guard against a hang, not a timing assumption.
  static bool WaitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // Closes every connection from the server's thread.
  void CloseAll() { closeAll_ = true; (void)!write(wake_[1], "c", 1); }

 private:
  // Rebuilds its poll list on each turn, since connections come and go. The one-second limit lets
  // it look at the stop flag even without a wake byte.
  void Loop() {
    while (!stop_) {
      // Fixed places: 0 is the wake pipe, 1 the listening socket, and clients start at 2, where
      // the reading loop below begins.
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (auto& [fd, input] : clients_) fds.push_back({fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 1000) < 0) continue;
      if ((fds[0].revents & POLLIN) != 0) {
        char drain[16];
        (void)!read(wake_[0], drain, sizeof(drain));
        // Reads and clears the flag in one step, so one CloseAll closes the connections once.
        if (closeAll_.exchange(false)) {
          for (auto& [fd, input] : clients_) close(fd);
          clients_.clear();
        }
        // The poll list may now name sockets that were just closed, so it is built anew before any
        // client is read.
        continue;
      }
      if ((fds[1].revents & POLLIN) != 0) {
        const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        // Only creates an empty input buffer; the new client is polled from the next turn on.
        if (fd >= 0) clients_[fd];
      }
      for (size_t i = 2; i < fds.size(); ++i) {
        // Hang-ups and errors count as well as data: recv then gives zero or less, and the client
        // is dropped.
        if (fds[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t got = recv(fds[i].fd, buffer, sizeof(buffer), 0);
        if (got <= 0) {
          close(fds[i].fd);
          clients_.erase(fds[i].fd);
          continue;
        }
        // Collects bytes across reads, because a request may arrive in pieces or several may
        // arrive at once. The loop below serves each one that is complete and leaves the rest.
        std::string& input = clients_[fds[i].fd];
        input.append(buffer, static_cast<size_t>(got));
        while (auto request = Take(input)) Serve(fds[i].fd, *request);
      }
    }
  }

  // One whole request from the front of the input: head to the blank line, then exactly
  // Content-Length bytes.
  static std::optional<Request> Take(std::string& input) {
    // Until the whole request has arrived the input stays untouched, and the next read starts the
    // parse again from the front.
    const size_t end = input.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    Request r;
    // The two extra characters keep the line end of the last header, so the loop finds one for
    // each line.
    const std::string head = input.substr(0, end + 2);
    size_t at = head.find("\r\n");
    r.startLine = head.substr(0, at);
    for (at += 2; at < head.size();) {
      const size_t next = head.find("\r\n", at);
      const std::string line = head.substr(at, next - at);
      const size_t colon = line.find(':');
      std::string value = line.substr(colon + 1);
      // Some headers have a space after the colon and CFL_Asynch may have none; both give the same
      // value.
      value.erase(0, value.find_first_not_of(' '));
      r.headers[line.substr(0, colon)] = value;
      at = next + 2;
    }
    // The header must be there, as must CFL_Asynch below: at() throws without them.
    const size_t length = std::stoul(r.headers.at("Content-Length"));
    // The 4 is the blank line's length. A body that is still short leaves everything in place for
    // the next read.
    if (input.size() < end + 4 + length) return std::nullopt;
    r.rawBody = input.substr(end + 4, length);
    input.erase(0, end + 4 + length);
    std::string items = r.headers.at("CFL_Asynch");
    // For "a=1&b=2", size 7, the first item ends at 3 and the next starts at 4. The second ends at
    // 7, which sets the start to 8 and ends the loop.
    for (size_t from = 0; from <= items.size();) {
      size_t amp = items.find('&', from);
      if (amp == std::string::npos) amp = items.size();
      const std::string item = items.substr(from, amp - from);
      r.asynch[item.substr(0, item.find('='))] = item.substr(item.find('=') + 1);
      from = amp + 1;
    }
    // The form: pairs split at "&"; "task" runs to the first NUL.
    std::string_view body(r.rawBody);
    while (!body.empty() && body.front() != '\0') {
      const size_t eq = body.find('=');
      const std::string key(body.substr(0, eq));
      body.remove_prefix(eq + 1);
      // The task text is XML and its end is marked by the NUL, so an "&" inside it must not split
      // it. It is also the last field, hence the break.
      const size_t stop = key == "task" ? body.find('\0') : body.find('&');
      r.keys.push_back(key);
      r.form[key] = std::string(body.substr(0, stop));
      if (stop == std::string_view::npos || key == "task") break;
      body.remove_prefix(stop + 1);
    }
    return r;
  }

  void Serve(int fd, const Request& request) {
    Script script;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Recorded before the answer goes out, so a test whose call has returned finds its request
      // in the list.
      requests_.push_back(request);
      script = script_;
    }
    // Runs outside the lock, so a script may itself use SetScript or Requests. With no script set,
    // the answer is 200 with the placeholder element.
    const Reply reply = script ? script(request) : Reply{};
    if (!reply.answer) return;
    // cuCloseMatrix is answered as cuStopMatrix.
    const std::string operation = request.Op() == "cuCloseMatrix" ? "cuStopMatrix" : request.Op();
    // Sequence and id are echoed from the request unless the script gives another sequence. The
    // extra bytes and the answer leave in one send, so their order is fixed.
    const std::string text = reply.before + AnswerText(operation, reply.sequence.value_or(request.Sequence()),
                                                       static_cast<uint32_t>(std::stoul(request.asynch.at("id"))),
                                                       reply.status, reply.elements);
    (void)!send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  }

  int listen_ = -1;
  // A byte written to the second end makes poll return at once.
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> closeAll_{false};
  std::map<int, std::string> clients_;  // server thread only
  std::mutex lock_;
  Script script_;                 // guarded by lock_
  std::vector<Request> requests_;  // guarded by lock_
  // Declared last, so every member that the loop uses is constructed before the thread can start.
  std::thread thread_;
};

// The login answer of the document: all five elements.
Reply LoginOk(uint32_t expires) {
  // The client id 101 differs from the session 7001 of the answer line, so a test can tell which
  // of the two a later request carries.
  return Reply{true, 200, {{"sessionkey", "k1"}, {"time", "1700000000"}, {"id", "101"}, {"expires", std::to_string(expires)}, {"addr", "127.0.0.1"}}, {}, {}};
}

// The normal answers of every operation.
Reply Normal(const Request& r) {
  // The shortest whole "expires", which brings a heartbeat every second and keeps the heartbeat
  // test quick.
  if (r.Op() == "cuLogin") return LoginOk(1);
  if (r.Op() == "cuHeartbeat") return Reply{true, 200, {{"unit", "0"}, {"time", "0"}, {"expires", "1"}}, {}, {}};
  if (r.Op() == "cuStartMatrix") return Reply{true, 200, {{"session", "5"}}, {}, {}};
  return Reply{};  // cuLogout, cuCloseMatrix: the default reply
}

// Shared by all tests of the program and not reset, so a test compares with the value it read
// before. It is global because the notice callback is a plain function with no context argument.
std::atomic<int> g_lost{0};
void OnNotice(int32_t, int32_t event, int32_t, int32_t) {
  if (event == 0) ++g_lost;
}

using test::Item;

class DocumentedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VORN_Init(&OnNotice, 5);
    // The lock is there because lines may come from another thread than the one that counts them.
    previous_ = SetVornDiagnosticSink([this](const std::string& line) {
      std::lock_guard<std::mutex> guard(notesLock_);
      notes_.push_back(line);
    });
    server_.SetScript(Normal);
  }
  // The sink refers to this fixture, so it must be taken out before the object goes away.
  void TearDown() override { SetVornDiagnosticSink(previous_); }
  int32_t Login(const char* password = "pw") { return VORN_Login("127.0.0.1", server_.Port(), "op", password); }
  // Counts over the whole test so far, so a later check in the same test expects the earlier lines
  // too.
  size_t NotesWith(const std::string& text) {
    std::lock_guard<std::mutex> guard(notesLock_);
    return static_cast<size_t>(std::count_if(notes_.begin(), notes_.end(), [&](const std::string& n) { return n.find(text) != std::string::npos; }));
  }

  DocumentedServer server_;
  std::function<void(const std::string&)> previous_;
  std::mutex notesLock_;
  std::vector<std::string> notes_;
};

// One session from login to logoff. The steps depend on their order: at(0), at(1) and at(2) of
// cuStartMatrix are the first, second and third plan sent, so a new plan call in between would
// shift the later checks.
TEST_F(DocumentedServerTest, EveryCallCompletesAgainstAServerWrittenFromTheDocument) {
  const std::string host = "http://127.0.0.1:" + std::to_string(server_.Port()) + "/";
  // 1. Login: request line, headers, form; the answer's five elements give a handle.
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  const Request login = server_.Of("cuLogin").at(0);
  EXPECT_EQ(login.startLine, "POST " + host + "cuLogin HTTP/1.1");
  EXPECT_EQ(login.headers.at("Content-Type"), "application/octet-stream");
  EXPECT_EQ(login.rawBody, "id=0&username=op&password=pw");
  EXPECT_EQ(login.asynch.at("version"), "1.0.0.0");
  EXPECT_EQ(login.asynch.at("unit"), "OP_CLIENT");
  EXPECT_EQ(login.asynch.at("id"), "0");
  EXPECT_EQ(login.asynch.at("session"), "0");
  // 2. Heartbeats with the client id of the answer, once a second for an "expires" of 1.
  ASSERT_TRUE(server_.WaitFor([&] { return server_.Of("cuHeartbeat").size() >= 2; }));
  const Request beat = server_.Of("cuHeartbeat").at(0);
  EXPECT_EQ(beat.startLine, "POST " + host + "cuHeartbeat HTTP/1.1");
  EXPECT_EQ(beat.keys, (std::vector<std::string>{"id", "expires"}));
  // The id from the login answer, where the login request itself still carried 0.
  EXPECT_EQ(beat.form.at("id"), "101");
  EXPECT_EQ(beat.asynch.at("id"), "101");
  EXPECT_EQ(beat.asynch.at("session"), "7001");  // the session of the login answer's CFL_Asynch line
  // 3. A task plan: empty URL, the form, the NUL padding counted in Content-Length.
  ASSERT_EQ(VORN_MakeTask(801, Item(1, 4, 0)), 0);
  // Item 2 is made with 3 and is expected in wndNO 4 below, so windows count from 1 in the plan.
  // Window 2 has no item and is written as an empty element.
  ASSERT_EQ(VORN_MakeTask(801, Item(2, 4, 3)), 0);
  EXPECT_EQ(VORN_SetPlan(h, 2, 801, 1), 0);
  const Request start = server_.Of("cuStartMatrix").at(0);
  EXPECT_EQ(start.startLine, "POST  HTTP/1.1");
  EXPECT_EQ(start.keys, (std::vector<std::string>{"clientid", "matrixId", "output", "task"}));
  EXPECT_EQ(start.form.at("clientid"), "101");
  EXPECT_EQ(start.form.at("matrixId"), "9999");
  // The output is sent as a bit: output 2 gives 1 << 2 = 4, and output 3 in the stop below gives
  // 8.
  EXPECT_EQ(start.form.at("output"), "4");
  const std::string& plan = start.form.at("task");
  // The form text in front of the plan and the NULs behind it make up 1024 bytes together. Here
  // "clientid=101&matrixId=9999&output=4&task=" takes 41, which leaves 983 NULs.
  EXPECT_EQ(start.rawBody.size(), plan.size() + 1024);
  // From the first NUL to the end there may be nothing but NULs.
  EXPECT_EQ(start.rawBody.find_first_not_of('\0', start.rawBody.find('\0')), std::string::npos);
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(plan.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorScheme>\n    <Tasks idCreator=\"1\">\n", 0), 0u);
  EXPECT_NE(plan.find("        <Task id=\"1\" name=\"801\" windows=\"4\">\n"), std::string::npos);
  EXPECT_NE(plan.find("<Window wndNO=\"4\">"), std::string::npos);
  EXPECT_NE(plan.find("<Channel id=\"127.0.0.1$37777$2\" subStream=\"0\" timeSpan=\"10\" presetPos=\"-1\" "
                      "devInfo=\"127.0.0.1@37777@admin@devpass$2\" />"),
            std::string::npos);
  EXPECT_NE(plan.find("<Window wndNO=\"2\" />"), std::string::npos);
  // 4. A plan above 8192 bytes.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(VORN_MakeTask(802, Item(i, 1, 0)), 0);
  // Output 31 is the highest bit, 2147483648, which a signed 32-bit number would print as
  // negative.
  EXPECT_EQ(VORN_SetPlan(h, 31, 802, 1), 0);
  EXPECT_GT(server_.Of("cuStartMatrix").at(1).rawBody.size(), 8192u);
  EXPECT_EQ(server_.Of("cuStartMatrix").at(1).form.at("output"), "2147483648");
  // 5. A project plan: its tasks renumbered from 1, items by time of day.
  ASSERT_EQ(VORN_MakeProject(803, 801, 8, 30), 0);
  ASSERT_EQ(VORN_MakeProject(803, 802, 20, 0), 0);
  // The last argument is 0 for a project and 1 for a task, here as in VORN_ClearPlan.
  EXPECT_EQ(VORN_SetPlan(h, 0, 803, 0), 0);
  const std::string project = server_.Of("cuStartMatrix").at(2).form.at("task");
  EXPECT_NE(project.find("<Tasks idCreator=\"2\">"), std::string::npos);
  // The task's own number 802 survives as its name, while its id is the position in the project.
  EXPECT_NE(project.find("<Task id=\"2\" name=\"802\" windows=\"1\">"), std::string::npos);
  EXPECT_NE(project.find("<Project name=\"803\">"), std::string::npos);
  EXPECT_NE(project.find("<ITask id=\"1\" beginTime=\""), std::string::npos);
  // 6. Stop: cuCloseMatrix, answered as cuStopMatrix with the default reply.
  EXPECT_EQ(VORN_StopPlan(h, 3), 0);
  const Request close = server_.Of("cuCloseMatrix").at(0);
  EXPECT_EQ(close.startLine, "POST " + host + "cuCloseMatrix HTTP/1.1");
  // The order differs from the plan request: here output comes before matrixId, and there is no
  // NUL padding.
  EXPECT_EQ(close.rawBody, "clientid=101&output=8&matrixId=9999");
  // 7. Logoff: cuLogout with the client id.
  EXPECT_EQ(VORN_Logoff(h), 0);
  const Request logout = server_.Of("cuLogout").at(0);
  EXPECT_EQ(logout.rawBody, "id=101");
  // Plans are made without a login handle and so do not end with the logoff. Each test uses its
  // own numbers and clears them.
  VORN_ClearPlan(801, 1);
  VORN_ClearPlan(802, 1);
  VORN_ClearPlan(803, 0);
}

// Each row changes the answer to one operation and leaves the others normal, so the code that
// comes back can only stem from that status.
TEST_F(DocumentedServerTest, StatusesEndTheirCallsWithTheirCodesEvenWithoutTheirElements) {
  struct Row {
    const char* what;
    const char* operation;
    int status;
    bool elements;  // the answer's own elements, else only <useless>
    int32_t expected;
  };
  const std::vector<Row> rows = {
      {"user name", "cuLogin", 423, false, -7},       {"password", "cuLogin", 424, false, -8},
      {"password with fields", "cuLogin", 424, true, -8}, {"logged in elsewhere", "cuLogin", 427, false, -6},
      {"login status no code names", "cuLogin", 500, false, kVornUnexpectedStatus},
      {"plan refused", "cuStartMatrix", 406, false, -12}, {"output busy", "cuStartMatrix", 430, false, -17},
      {"plan status no code names", "cuStartMatrix", 503, true, kVornUnexpectedStatus},
      {"stop refused", "cuCloseMatrix", 406, false, -12},
  };
  ASSERT_EQ(VORN_MakeTask(811, Item(1, 1, 0)), 0);
  for (const Row& row : rows) {
    server_.SetScript([&](const Request& r) {
      if (r.Op() != row.operation) return Normal(r);
      // Only the status is changed. With the elements kept, a 424 login that carries all five
      // fields must still end in -8, so the status decides before the body does.
      Reply reply = row.elements ? Normal(r) : Reply{};
      reply.status = row.status;
      return reply;
    });
    // A refused login gives no handle, so there is nothing to log off.
    if (std::string(row.operation) == "cuLogin") {
      EXPECT_EQ(Login(), row.expected) << row.what;
      continue;
    }
    const int32_t h = Login();
    ASSERT_GT(h, 0) << row.what;
    // The stop is sent although no plan was started: the server answers whatever it is asked.
    EXPECT_EQ(std::string(row.operation) == "cuStartMatrix" ? VORN_SetPlan(h, 0, 811, 1) : VORN_StopPlan(h, 0), row.expected)
        << row.what;
    EXPECT_EQ(VORN_Logoff(h), 0);
  }
  // A success without the login's elements is no login.
  server_.SetScript([](const Request& r) { return r.Op() == "cuLogin" ? Reply{} : Normal(r); });
  EXPECT_EQ(Login(), -5);
  // Exactly one line over the whole test, so the refused logins above, which also lacked their
  // elements, must not have written it.
  EXPECT_EQ(NotesWith("login answer without its elements"), 1u);
  VORN_ClearPlan(811, 1);
}

TEST_F(DocumentedServerTest, AnswersBelongToTheRequestWhoseSequenceTheyEcho) {
  ASSERT_EQ(VORN_MakeTask(821, Item(1, 1, 0)), 0);
  // Plan 1 is held; its 200 comes late, just before plan 2's 406.
  std::optional<uint32_t> held;
  // The script runs on the server's thread, while the held sequence belongs to the test function.
  std::mutex heldLock;
  server_.SetScript([&](const Request& r) {
    if (r.Op() != "cuStartMatrix") return Normal(r);
    std::lock_guard<std::mutex> guard(heldLock);
    // The first plan request is remembered and left unanswered, so that call ends with -5.
    if (!held) {
      held = r.Sequence();
      return Reply{false, 0, {}, {}, {}};
    }
    // Sends the late 200 for the first plan ahead of the 406 for the second. A client that matched
    // by operation name alone would take the 200 and return 0 instead of -12.
    Reply reply{true, 406, {}, AnswerText("cuStartMatrix", *held, 101, 200, {{"session", "5"}}), {}};
    return reply;
  });
  const int32_t h = Login();
  ASSERT_GT(h, 0);
  EXPECT_EQ(VORN_SetPlan(h, 0, 821, 1), -5);
  EXPECT_EQ(VORN_SetPlan(h, 0, 821, 1), -12);
  EXPECT_EQ(NotesWith("an answer to no waiting request (sequence " + std::to_string(*held) + ")"), 1u);
  const auto starts = server_.Of("cuStartMatrix");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NE(starts[0].Sequence(), starts[1].Sequence());

  // An answer of the right operation with another sequence does not end a stop.
  server_.SetScript([&](const Request& r) {
    if (r.Op() != "cuCloseMatrix") return Normal(r);
    Reply reply;
    // 1000 above the request's own sequence, so no waiting call has it. The right answer follows
    // directly and ends the stop with 0.
    reply.before = AnswerText("cuStopMatrix", r.Sequence() + 1000, 101, 200, {});
    return reply;
  });
  EXPECT_EQ(VORN_StopPlan(h, 0), 0);
  EXPECT_EQ(NotesWith("an answer to no waiting request"), 2u);
  server_.SetScript([&](const Request& r) {
    if (r.Op() != "cuCloseMatrix") return Normal(r);
    Reply reply;
    // Now the only answer carries the wrong sequence, so the call gets none of its own and ends
    // with -5.
    reply.sequence = r.Sequence() + 1000;
    return reply;
  });
  EXPECT_EQ(VORN_StopPlan(h, 0), -5);

  // A server that closes the connection: the loss is reported once.
  const int lostBefore = g_lost.load();
  server_.CloseAll();
  ASSERT_TRUE(server_.WaitFor([&] { return g_lost.load() == lostBefore + 1; }));
  // The handle can still be logged off after its connection is gone.
  EXPECT_EQ(VORN_Logoff(h), 0);
  VORN_ClearPlan(821, 1);
}

}  // namespace
}  // namespace tavix::wallclient
