// The program's start with N devices that do not answer: `tavix` started as an operator
// starts it, in a program folder of its own (a device list of N devices on 127.0.0.1 ports
// nothing listens on, sealed passwords, the demo's last monitor state, automatic device
// login and re-login, and a remembered login so that the login dialog logs in by itself),
// on an Xvfb this program starts. Per run:
//  - shown: from the process's start to the main window mapped on the X server (the window
//    of the program's process that is then maximised to the screen);
//  - answers: to the first answer of the program's UI thread to a _NET_WM_PING sent to that
//    window when it was mapped (the UI thread back in its event loop);
//  - maximised: to the main window at the screen's size;
//  - the program's CPU (utime + stime from /proc) up to shown, and over the idle seconds
//    after it; the longest ping answer while idle (a ping every 100 ms); threads and
//    resident memory at the end;
//  - over the idle seconds, per thread name: the threads, their waits a second (voluntary
//    context switches) and their share of a core (a table per N and build at the end).
// Each folder's first start (it creates the folder's databases) is not timed. Median of the
// runs per N. With --before, a second program is started in turn with this one (its own
// folders, the same devices), and both are reported side by side.
// Reports only; gates nothing. Everything stays on loopback.
//
// Usage: bench_startup [runs (5)] [--devices 3,250,1000,2000] [--idle seconds (10)]
//                      [--tavix path (tavix beside this program)] [--before path]
//                      [--channels per device (16)] [--port first device port (23000)]
//                      [--keep] (keep the program folders, printed at the end)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/PasswordHash.h"
#include "core/CDeviceManager.h"
#include "platform/ProfileIni.h"

// Times cold starts of a desktop program from outside, by watching X events and /proc rather than
// by any hook inside it. main checks the ports, brings up one XServer for the whole session, seeds
// one folder per device count and build, and calls RunOnce for every start. RunOnce spawns a
// Program, lets Measure turn map, configure and ping events into a Start record, and stops it
// again. The records are grouped by device count and build, and reduced to medians for the
// Markdown tables. The two global pids let the signal handler end the children, since destructors
// do not run on that path.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The default for `to` is evaluated at each call, so MsSince(t) means until now. The clock is
// steady, so a change of the wall clock during a run does not shift the figures.
double MsSince(Clock::time_point from, Clock::time_point to = Clock::now()) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The size serves twice: Xvfb gets a screen of this size, and Measure takes the first window that
// reaches it in both directions as the main window.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// Counted from the process's start, and applied only until the main window is known; after that
// the idle time ends the measurement.
constexpr int kShownLimitMs = 120000;
constexpr int kPingPeriodMs = 100;

// The X server and the program running now, ended when this program is interrupted.
volatile pid_t g_xvfb = 0;
// Set right after a successful spawn and zeroed once the child is reaped, so that the handler does
// not signal a number the kernel may have handed to another process.
volatile pid_t g_program = 0;

// Uses only kill and _exit, which a signal handler may call. The program is killed outright, while
// Xvfb gets SIGTERM and can still remove its lock and socket. The exit status is 128 + 2, the
// shell's number for SIGINT, and is used for SIGTERM as well.
void OnInterrupt(int) {
  if (g_program > 0) kill(g_program, SIGKILL);
  if (g_xvfb > 0) kill(g_xvfb, SIGTERM);
  _exit(130);
}

// The defaults hold for a call without arguments. An empty `tavix` is replaced in main by the
// program beside this one, and an empty `before` means that only one build is measured.
struct Options {
  int runs = 5;
  std::vector<int> devices = {3, 250, 1000, 2000};
  int idleSeconds = 10;
  // main clamps this to 1..kMaxDeviceChannels, because MakeProgramFolder uses it as the bound for
  // writing into the device's channel array.
  int channels = 16;
  // Device i gets firstPort + i, and the port just below firstPort serves the LAN search, so N
  // devices occupy N + 1 ports in a row.
  int firstPort = 23000;
  std::string tavix;
  std::string before;
  bool keep = false;
};

// ---- the program folder --------------------------------------------------------------------

void SetIni(const fs::path& file, const std::string& section, const std::string& key, const std::string& value) {
  tavix::platform::WritePrivateProfileString(section, key, value, file.string());
}

// A fresh folder for the program beside `tavix`: its shipped settings with the LAN search on
// loopback, the super user with a random password and a remembered login token, N devices
// of `channels` channels on 127.0.0.1 ports from firstPort (passwords sealed under the
// folder's key), the demo's last monitor state, and the operator's automatic logins.
bool MakeProgramFolder(const Options& o, const fs::path& tavix, int devices, fs::path& folder, std::string& error) {
  // mkdtemp replaces the X's in place, hence a writable array and not a string literal. The folder
  // it makes is open to its owner only.
  char pattern[] = "/tmp/bench_startup_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error = "no temporary folder";
    return false;
  }
  folder = pattern;
  const fs::path resources = tavix.parent_path() / "resources";
  const fs::path settings = folder / "Tavix_Config.ini";
  std::error_code ec;
  fs::copy_file(resources / "Tavix_Config.ini", settings, ec);
  // Both copies share `ec`: the second is tried only when the first worked, so the message below
  // carries the error of the copy that failed.
  if (!ec) fs::copy_file(resources / "demo" / "LastMonitor.xml", folder / "LastMonitor.xml", ec);
  if (ec) {
    error = "cannot seed the folder from " + resources.string() + ": " + ec.message();
    return false;
  }
  // copy_file takes over the mode of the shipped file. It is narrowed to the owner before the
  // password hash and the login token are written into it.
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);

  // The password is one nobody types; the token is what "remember me" keeps.
  const std::string password = tavix::MakeLoginToken().substr(0, 24);
  const std::string hash = tavix::HashPassword(password, tavix::kPasswordHashDefaultIterations);
  // The token goes into the settings twice: as a hash under Version_Info, and in the clear under
  // Login_Info, where the login dialog finds it. Both must come from this one value, or the dialog
  // cannot log in by itself.
  const std::string token = tavix::MakeLoginToken();
  if (password.empty() || hash.empty() || token.empty()) {
    error = "no random source for the password or the token";
    return false;
  }
  const std::map<std::string, std::string> version = {
      {"SUser_ID", "admin"},
      {"SUser_PSW", hash},
      {"SUser_TokenHash", tavix::HashLoginToken(token)},
      {"Tavix_LanSearchIP", "127.0.0.1"},
      {"Tavix_LanSearchPort", std::to_string(o.firstPort - 1)},
      {"DevMaxCount", std::to_string(std::max(devices, 50))},
  };
  for (const auto& [key, value] : version) SetIni(settings, "Version_Info", key, value);
  const std::map<std::string, std::string> login = {
      {"TavixAutoLogin", "1"}, {"Check", "1"}, {"UserName", "admin"}, {"LoginToken", token}};
  for (const auto& [key, value] : login) SetIni(settings, "Login_Info", key, value);
  // These three switches live in a second file, UserLogin.ini, which is not among the copied files
  // and comes into being with the first write.
  for (const char* key : {"SaveLastMonitorState", "Tavix_AutoLoginDevice", "AutoReLogin"}) {
    SetIni(folder / "UserLogin.ini", "Login_Info", key, "1");
  }

  tavix::CDeviceManager table;
  table.SetProgramFolder(folder.string() + "/");
  // The limit is set before the first AddDevice and equals the number of devices added below.
  // AddDevice answers non-zero when it refuses one, and that ends the seeding.
  table.SetMaxDevices(devices);
  for (int i = 0; i < devices; ++i) {
    auto d = std::make_unique<tavix::DeviceInfo>();
    // Ids and ports run in step: with the default first port, device 1001 is on 23000 and device
    // 1004 on 23003.
    d->id = 1001 + i;
    tavix::SetText(d->title, "Recorder " + std::to_string(d->id));
    tavix::SetText(d->ip, "127.0.0.1");
    // The cast loses nothing, because main calls PortsClosed for this device count first, and that
    // keeps the last port below the ephemeral range.
    d->port = static_cast<uint16_t>(o.firstPort + i);
    tavix::SetText(d->user, "admin");
    tavix::SetText(d->password, "bench");
    tavix::SetText(d->type, "NVR");
    d->channelCount = o.channels;
    for (int c = 0; c < o.channels; ++c) {
      // The key is made from the device id, the kind of channel and the index, so the device's id
      // must be set before its channels are filled. The alarm inputs and outputs below follow the
      // same pattern with their own kinds.
      d->channels[c].key = tavix::MakeChannelKey(d->id, tavix::kChannelVideo, c);
      tavix::SetText(d->channels[c].name, "Camera " + std::to_string(c + 1));
    }
    d->alarmInCount = 4;
    for (int a = 0; a < 4; ++a) {
      d->alarmIns[a].key = tavix::MakeChannelKey(d->id, tavix::kChannelAlarmIn, a);
      tavix::SetText(d->alarmIns[a].name, "Input " + std::to_string(a + 1));
    }
    d->alarmOutCount = 2;
    for (int a = 0; a < 2; ++a) {
      d->alarmOuts[a].key = tavix::MakeChannelKey(d->id, tavix::kChannelAlarmOut, a);
      tavix::SetText(d->alarmOuts[a].name, "Output " + std::to_string(a + 1));
    }
    if (table.AddDevice(*d) != 0) {
      error = "the device table refused device " + std::to_string(d->id);
      return false;
    }
  }
  if (table.SaveToXml((folder / "device.xml").string()) != 0) {
    error = "cannot write device.xml";
    return false;
  }
  return true;
}

// ---- ports ---------------------------------------------------------------------------------

// Local ports with a listening TCP socket or a bound UDP socket, from /proc/net.
std::vector<int> TakenPorts() {
  std::vector<int> ports;
  for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6", "/proc/net/udp", "/proc/net/udp6"}) {
    // The state column is meaningful here for TCP only. A UDP socket has no listening state, so
    // each one listed counts as taken.
    const bool tcp = std::strstr(file, "tcp") != nullptr;
    std::ifstream in(file);
    std::string line;
    // The first line holds the column titles.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const size_t colon = local.rfind(':');
      if (colon == std::string::npos) continue;
      if (tcp && state != "0A") continue;  // LISTEN
      ports.push_back(static_cast<int>(std::strtol(local.c_str() + colon + 1, nullptr, 16)));
    }
  }
  return ports;
}

// The device ports and the search port must be below the ephemeral range and free.
bool PortsClosed(const Options& o, int devices, std::string& error) {
  // Outgoing connections draw their local ports from this range. A device port inside it could be
  // in use by chance, or a connect on loopback could even meet itself, and the device would then
  // seem to answer. If the file cannot be opened, `low` keeps the usual Linux default.
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 32768;
  range >> low;
  // The range starts one port early to cover the LAN search port. With the defaults and 2000
  // devices, it is 22999..24999.
  const int first = o.firstPort - 1;
  const int last = o.firstPort + devices - 1;
  // Ports below 1024 are refused as privileged, and the last port must stay under the start of the
  // ephemeral range.
  if (first < 1024 || last >= low) {
    error = "ports " + std::to_string(first) + ".." + std::to_string(last) + " must lie in 1024.." +
            std::to_string(low - 1) + " (below the ephemeral range)";
    return false;
  }
  for (int port : TakenPorts()) {
    if (port >= first && port <= last) {
      error = "port " + std::to_string(port) + " has a listener; move the range with --port";
      return false;
    }
  }
  return true;
}

// ---- /proc ---------------------------------------------------------------------------------

struct ProcSample {
  double cpuSeconds = 0;    // utime + stime
  double uiCpuSeconds = 0;  // the same of the main (UI) thread
  long threads = 0;
  double rssMB = 0;
  long waits = 0;  // times the threads alive now gave up the CPU to wait
  struct Task {
    std::string name;
    long waits = 0;
    double cpuSeconds = 0;
  };
  std::map<long, Task> tasks;  // by thread id
};

// Per thread name over the idle time: threads alive at both ends, their waits a second and
// their share of a core (%).
struct NameFigures {
  double threads = 0;
  double waits = 0;
  double cpuPercent = 0;
};
using ByName = std::map<std::string, NameFigures>;

// Joins the two samples by thread id and sums by name, so several workers with one name share a
// row. A thread missing from either sample is left out, since its counters have no pair to
// subtract. For example, waits going from 500 to 1500 over 10 s add 100 waits a second, and 0.2 s
// of CPU adds 2 %. `seconds` must not be 0; main keeps it at 1 or more.
ByName IdleByName(const ProcSample& from, const ProcSample& to, int seconds) {
  ByName out;
  for (const auto& [tid, end] : to.tasks) {
    auto begin = from.tasks.find(tid);
    if (begin == from.tasks.end()) continue;
    NameFigures& f = out[end.name];
    f.threads += 1;
    f.waits += static_cast<double>(end.waits - begin->second.waits) / seconds;
    f.cpuPercent += 100.0 * (end.cpuSeconds - begin->second.cpuSeconds) / seconds;
  }
  return out;
}

// The fields after the command name of a stat file; field k of proc(5) is f[k - 3].
std::vector<std::string> StatFields(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> f;
  // The command name stands in parentheses and may itself contain spaces or parentheses, so the
  // split starts after the last closing one.
  const size_t close = text.rfind(')');
  // The second test keeps substr from throwing on a text cut off right after the parenthesis. The
  // caller sees an empty list and has to check its size.
  if (close == std::string::npos || close + 2 > text.size()) return f;
  std::istringstream fields(text.substr(close + 2));
  for (std::string w; fields >> w;) f.push_back(w);
  return f;
}

// Gives nothing when the process's stat files cannot be read in full, for instance because it has
// been reaped. A single thread that ends during the walk does not fail the sample.
std::optional<ProcSample> ReadProc(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  const std::vector<std::string> f = StatFields(dir + "/stat");
  // The main thread's id equals the process id, and in this program that thread runs the UI.
  const std::vector<std::string> ui = StatFields(dir + "/task/" + std::to_string(pid) + "/stat");
  // The sizes follow from the highest field read: resident pages are field 24, f[21], so 22
  // entries are needed; the UI thread needs only field 15, f[12], so 13 are enough.
  if (f.size() < 22 || ui.size() < 13) return std::nullopt;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  ProcSample s;
  s.cpuSeconds = (std::stod(f[14 - 3]) + std::stod(f[15 - 3])) / tick;
  s.uiCpuSeconds = (std::stod(ui[14 - 3]) + std::stod(ui[15 - 3])) / tick;
  s.threads = std::stol(f[20 - 3]);
  // The field counts pages: 25600 pages of 4096 bytes make 100 MB.
  s.rssMB = std::stod(f[24 - 3]) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  std::error_code ec;
  // With the error code given, a task folder that cannot be opened yields an empty walk instead of
  // an exception.
  for (const fs::directory_entry& task : fs::directory_iterator(dir + "/task", ec)) {
    ProcSample::Task t;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      // The match is anchored at the start of the line, which keeps out
      // nonvoluntary_ctxt_switches. The label is 24 characters long, and atol skips the tab after
      // it.
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) t.waits = std::atol(line.c_str() + 24);
      if (line.rfind("Name:", 0) == 0) {
        t.name = line.substr(5);
        t.name.erase(0, t.name.find_first_not_of(" \t"));
      }
    }
    const std::vector<std::string> tf = StatFields((task.path() / "stat").string());
    if (tf.size() >= 13) t.cpuSeconds = (std::stod(tf[14 - 3]) + std::stod(tf[15 - 3])) / tick;
    s.waits += t.waits;
    s.tasks[std::atol(task.path().filename().c_str())] = t;
  }
  return s;
}

// ---- the X server --------------------------------------------------------------------------

class XServer {
 public:
  ~XServer() {
    // xcb_connect returns an object even when connecting failed, and that object has to be
    // released too, so the test is only for a Start that never got so far.
    if (connection_) xcb_disconnect(connection_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      g_xvfb = 0;
    }
  }

  bool Start(std::string& error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return Fail(error, "no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With -displayfd, Xvfb picks a free display itself and writes its number to descriptor 5,
    // followed by a newline, once it accepts clients. That spares a fixed display number and a
    // guess at how long to wait.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 5);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", "5", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                          nullptr};
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end. Otherwise the read below would see no end of
    // file if Xvfb died early, and would sit out the whole timeout.
    close(pipeFds[1]);
    if (spawned != 0) {
      close(pipeFds[0]);
      pid_ = 0;
      return Fail(error, "Xvfb did not start (scripts/install-deps.sh installs it)");
    }
    g_xvfb = pid_;
    std::string number;
    // The number is read byte by byte up to the newline, with up to 20 s of waiting for each byte.
    // A timeout or an end of file also ends the loop, and an empty number is then reported as a
    // failure.
    pollfd p{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) return Fail(error, "Xvfb named no display");
    display_ = ":" + number;
    connection_ = xcb_connect(display_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return Fail(error, "cannot connect to " + display_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Qt answers a ping to the root with the structure-notify (and redirect) mask.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Substructure events on the root report the mapping and resizing of top-level windows, which
    // is how Measure sees the program's windows without its help.
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    for (auto [atom, name] : {std::pair{&netWmPid_, "_NET_WM_PID"}, std::pair{&wmProtocols_, "WM_PROTOCOLS"},
                              std::pair{&netWmPing_, "_NET_WM_PING"}}) {
      // The 0 asks the server to create the atom if no client has used it yet, so the order in
      // which this program and the measured one start does not matter.
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
          connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
      if (!reply) return Fail(error, std::string("no atom ") + name);
      *atom = reply->atom;
      free(reply);
    }
    xcb_flush(connection_);
    return true;
  }

  const std::string& Display() const { return display_; }
  xcb_connection_t* Connection() const { return connection_; }
  xcb_window_t Root() const { return root_; }

  // The _NET_WM_PID of a window; 0 when it has none.
  uint32_t PidOf(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, netWmPid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t pid = 0;
    // Only a value of exactly one 32-bit number is taken. A window without the property, or one
    // already gone, gives 0, which matches no child's pid.
    if (reply && xcb_get_property_value_length(reply) == 4) {
      std::memcpy(&pid, xcb_get_property_value(reply), 4);
    }
    free(reply);
    return pid;
  }

  // Sends the ping a window manager would send. The client returns the same message addressed to
  // the root, so the serial in the fourth data word comes back and tells the pings apart; the
  // timestamp word is left at XCB_CURRENT_TIME and is not used for matching.
  void Ping(xcb_window_t window, uint32_t serial) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = wmProtocols_;
    message.data.data32[0] = netWmPing_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    message.data.data32[3] = serial;
    // With an empty event mask, the server delivers the message to the client that created the
    // window, whatever events that client has selected.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

  // A ping's answer: the serial it carried, or nothing for other events.
  std::optional<uint32_t> PingAnswer(const xcb_generic_event_t* event) const {
    // The top bit marks events sent by a client and must be masked off: an answer arrives as type
    // 161, and 161 & 0x7f = 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return std::nullopt;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (m->window != root_ || m->type != wmProtocols_ || m->data.data32[0] != netWmPing_) return std::nullopt;
    return m->data.data32[3];
  }

 private:
  static bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
  }

  pid_t pid_ = 0;
  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t netWmPid_ = 0, wmProtocols_ = 0, netWmPing_ = 0;
};

// ---- one start -----------------------------------------------------------------------------

struct Start {
  bool ok = false;
  std::string failure;
  double shownMs = 0;
  double answersMs = 0;
  double maximisedMs = 0;
  double cpuToShown = 0;   // s
  double idleCpu = 0;      // s over the idle time
  double idleUiCpu = 0;    // s, the UI thread's share
  double idleWaits = 0;    // per second
  ByName idleByName;
  double idlePingMaxMs = 0;
  long threads = 0;
  double rssMB = 0;
};

// One run of the measured program, from Spawn through Measure to Stop. pid_ is non-zero exactly
// while there is a child to reap, which lets Stop be called again by the destructor without harm.
// The XServer is only referenced and must outlive this object.
class Program {
 public:
  Program(XServer& x, const fs::path& tavix, const fs::path& folder) : x_(x), tavix_(tavix), folder_(folder) {}
  ~Program() { Stop(); }

  bool Spawn(std::string& error) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      // These variables are dropped from the inherited environment and set anew below, so that
      // each name occurs once and the caller's own display, folder or sound device does not leak
      // into the run.
      const std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("TAVIX_HOME=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
          v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("TAVIX_SOUND_DEVICE=", 0) == 0) {
        continue;
      }
      env.push_back(v);
    }
    env.push_back("DISPLAY=" + x_.Display());
    env.push_back("TAVIX_HOME=" + folder_.string());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("TAVIX_SOUND_DEVICE=none");
    std::vector<char*> envp;
    // envp points into the strings of `env`, so nothing may be added to `env` from here until the
    // spawn.
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string out = (folder_ / "tavix-output.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened for appending, so the untimed first start and all later runs in a folder
    // share one log. Standard error is then pointed at the same descriptor, which needs this open
    // to come first.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string program = tavix_.string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // Taken directly before the spawn, so that preparing the environment is not counted. All times
    // in Measure are relative to it.
    start_ = Clock::now();
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = 0;
      // posix_spawn returns the error number instead of setting errno.
      error = "cannot start " + program + ": " + std::strerror(spawned);
      return false;
    }
    g_program = pid_;
    return true;
  }

  // Waits for the main window, then watches `idleSeconds` of idle.
  Start Measure(int idleSeconds) {
    Start r;
    // Windows of this process: when mapped (ms), the process then, and the ping sent then.
    struct Mapped {
      double at = 0;
      std::optional<ProcSample> proc;
      uint32_t ping = 0;
    };
    std::map<xcb_window_t, Mapped> mapped;
    // A ping stays in pingSent until its answer arrives, so what is left there at the end was
    // never answered. Serials are shared by the mapping pings and the idle pings and start at 1.
    std::map<uint32_t, double> pingSent, pingAnswered;
    uint32_t serial = 0;
    xcb_window_t main = 0;
    double shown = -1, maximised = -1;
    std::optional<ProcSample> atShown;
    double idleEnd = -1, nextPing = -1, pingMax = 0;
    std::vector<uint32_t> idlePings;

    auto handle = [&](xcb_generic_event_t* event, double now) {
      if (auto answer = x_.PingAnswer(event)) {
        auto sent = pingSent.find(*answer);
        if (sent == pingSent.end()) return;
        pingAnswered[*answer] = now;
        // Only idle pings count towards the longest wait. The ping sent at mapping is expected to
        // take long, and is reported separately as the time of the first answer.
        if (std::find(idlePings.begin(), idlePings.end(), *answer) != idlePings.end()) {
          pingMax = std::max(pingMax, now - sent->second);
        }
        pingSent.erase(sent);
        return;
      }
      xcb_window_t window = 0;
      int width = 0, height = 0;
      switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
          const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
          // Override-redirect windows such as menus and tooltips manage themselves and are not
          // candidates for the main window.
          if (e->event != x_.Root() || e->override_redirect) return;
          if (x_.PidOf(e->window) != static_cast<uint32_t>(pid_)) return;
          Mapped& m = mapped[e->window];
          m.at = now;
          m.proc = ReadProc(pid_);
          m.ping = ++serial;
          pingSent[serial] = now;
          x_.Ping(e->window, serial);
          window = e->window;
          // A window may already have its full size when it is mapped, and then no configure event
          // need follow. Asking for the geometry here catches that case; if the window is gone,
          // the size stays 0 and nothing matches.
          xcb_get_geometry_reply_t* g =
              xcb_get_geometry_reply(x_.Connection(), xcb_get_geometry(x_.Connection(), window), nullptr);
          if (g) {
            width = g->width;
            height = g->height;
            free(g);
          }
          break;
        }
        case XCB_CONFIGURE_NOTIFY: {
          const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
          if (e->event != x_.Root()) return;
          window = e->window;
          width = e->width;
          height = e->height;
          break;
        }
        default: return;
      }
      // Once the main window is chosen it stays chosen. Configure events of windows not yet
      // mapped, or of other processes, have no entry and end here.
      if (main != 0 || mapped.count(window) == 0) return;
      if (width >= kScreenWidth && height >= kScreenHeight) {
        main = window;
        // Time and process sample are those stored at mapping, not those of this moment; only
        // `maximised` uses the current event.
        shown = mapped[window].at;
        atShown = mapped[window].proc;
        maximised = now;
      }
    };

    const int fd = xcb_get_file_descriptor(x_.Connection());
    for (;;) {
      // The queue is drained before any deadline is looked at. The round trips inside the handler
      // can queue further events, and this loop picks them up as well. Each event gets its own
      // time, read before it is handled.
      while (xcb_generic_event_t* event = xcb_poll_for_event(x_.Connection())) {
        handle(event, MsSince(start_));
        free(event);
      }
      if (xcb_connection_has_error(x_.Connection())) {
        r.failure = "the X connection broke";
        return r;
      }
      const double now = MsSince(start_);
      if (main != 0 && idleEnd < 0) {
        // The idle time runs from the mapping, not from the maximising, so it matches the span
        // between the two process samples. Shown at 900 ms with 10 s of idle ends at 10900 ms.
        idleEnd = shown + idleSeconds * 1000.0;
        nextPing = now + kPingPeriodMs;
      }
      if (main == 0 && now > kShownLimitMs) {
        r.failure = mapped.empty() ? "no window in " + std::to_string(kShownLimitMs / 1000) + " s"
                                   : "no window at the screen's size (the login dialog waiting?)";
        return r;
      }
      if (idleEnd >= 0 && now >= idleEnd) break;
      if (idleEnd >= 0 && now >= nextPing) {
        pingSent[++serial] = now;
        idlePings.push_back(serial);
        x_.Ping(main, serial);
        // The next ping is due one period after the last due time, not after now, so a late pass
        // does not stretch the schedule. At most one ping goes out per pass.
        nextPing += kPingPeriodMs;
      }
      int status = 0;
      // A program that ends by itself is reaped here, and pid_ is cleared so that Stop does not
      // wait for it a second time.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        g_program = 0;
        r.failure = "the program ended (status " + std::to_string(status) + ")";
        return r;
      }
      // Before the main window is known, the loop wakes at least every 50 ms to notice the child's
      // end or the time limit. Afterwards it sleeps until the next ping or the end of the idle
      // time, whichever is sooner.
      double wait = 50;
      if (idleEnd >= 0) wait = std::min(idleEnd, nextPing) - now;
      pollfd p{fd, POLLIN, 0};
      // At least 1 ms: a deadline already passed would give a negative timeout, which poll takes
      // as waiting without limit, and a fraction such as 0.4 would be cut to 0 and spin.
      poll(&p, 1, std::max(1, static_cast<int>(wait)));
    }
    const std::optional<ProcSample> atEnd = ReadProc(pid_);
    if (!atShown || !atEnd) {
      r.failure = "cannot read /proc of the program";
      return r;
    }
    // Pings still unanswered count for as long as they waited.
    for (uint32_t s : idlePings) {
      auto sent = pingSent.find(s);
      // Without this, a UI thread that hung until the end would show a small maximum, because a
      // ping without an answer never reaches the handler.
      if (sent != pingSent.end()) pingMax = std::max(pingMax, MsSince(start_) - sent->second);
    }
    // The answer looked up belongs to the main window's own mapping ping, not to that of the login
    // dialog. Without it the start counts as failed, even though the other figures are filled in.
    const auto answer = pingAnswered.find(mapped[main].ping);
    const double answered = answer == pingAnswered.end() ? -1 : answer->second;
    r.ok = answered >= 0;
    if (!r.ok) r.failure = "the UI thread never answered the first ping";
    r.shownMs = shown;
    r.answersMs = answered;
    r.maximisedMs = maximised;
    r.cpuToShown = atShown->cpuSeconds;
    r.idleCpu = atEnd->cpuSeconds - atShown->cpuSeconds;
    r.idleUiCpu = atEnd->uiCpuSeconds - atShown->uiCpuSeconds;
    r.idleWaits = static_cast<double>(atEnd->waits - atShown->waits) / idleSeconds;
    r.idleByName = IdleByName(*atShown, *atEnd, idleSeconds);
    r.idlePingMaxMs = pingMax;
    r.threads = atEnd->threads;
    r.rssMB = atEnd->rssMB;
    return r;
  }

  // Asks with SIGTERM and polls for up to 100 x 100 ms = 10 s, then kills. The child is reaped on
  // either path, so the next start does not run beside a leftover of this one.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        g_program = 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    g_program = 0;
  }

 private:
  XServer& x_;
  fs::path tavix_;
  fs::path folder_;
  pid_t pid_ = 0;
  Clock::time_point start_;
};

// One complete start in an already seeded folder. Stop is called before the result is handed back,
// and the destructor's own call then finds nothing to do.
Start RunOnce(XServer& x, const fs::path& tavix, const fs::path& folder, int idleSeconds) {
  Program program(x, tavix, folder);
  std::string error;
  if (!program.Spawn(error)) {
    Start r;
    r.failure = error;
    return r;
  }
  Start r = program.Measure(idleSeconds);
  program.Stop();
  return r;
}

// ---- report --------------------------------------------------------------------------------

double Median(std::vector<double> v) {
  // A group without a single good run therefore prints zeros; its run count of 0 tells that apart
  // from a real figure.
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  // An even count takes the mean of the two middle values: 1, 2, 3, 4 gives 2.5, while 1, 2, 3
  // gives 2.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each figure is a median of its own, so one row can combine values from different runs. `runs`
// counts the good starts only and can be lower than the number asked for.
struct Figures {
  int runs = 0;
  double shown = 0, answers = 0, maximised = 0, cpuToShown = 0, idleCpuPercent = 0, idleUiPercent = 0, idleWaits = 0,
         idlePingMax = 0, threads = 0, rss = 0;
};

Figures MedianOf(const std::vector<Start>& starts, int idleSeconds) {
  Figures f;
  std::vector<double> shown, answers, maximised, cpu, idle, idleUi, waits, ping, threads, rss;
  for (const Start& s : starts) {
    if (!s.ok) continue;
    shown.push_back(s.shownMs);
    answers.push_back(s.answersMs);
    maximised.push_back(s.maximisedMs);
    cpu.push_back(s.cpuToShown);
    // CPU seconds become a share of one core: 0.5 s over 10 s is 5 %. Several busy threads
    // together can pass 100 %.
    idle.push_back(100.0 * s.idleCpu / idleSeconds);
    idleUi.push_back(100.0 * s.idleUiCpu / idleSeconds);
    waits.push_back(s.idleWaits);
    ping.push_back(s.idlePingMaxMs);
    threads.push_back(static_cast<double>(s.threads));
    rss.push_back(s.rssMB);
  }
  f.runs = static_cast<int>(shown.size());
  f.shown = Median(shown);
  f.answers = Median(answers);
  f.maximised = Median(maximised);
  f.cpuToShown = Median(cpu);
  f.idleCpuPercent = Median(idle);
  f.idleUiPercent = Median(idleUi);
  f.idleWaits = Median(waits);
  f.idlePingMax = Median(ping);
  f.threads = Median(threads);
  f.rss = Median(rss);
  return f;
}

// The median over the runs of each thread name's figures (a run without the name counts 0).
ByName MedianByName(const std::vector<Start>& starts) {
  std::map<std::string, std::vector<NameFigures>> all;
  size_t runs = 0;
  for (const Start& s : starts) {
    if (!s.ok) continue;
    ++runs;
    for (const auto& [name, f] : s.idleByName) all[name].push_back(f);
  }
  ByName out;
  for (auto& [name, list] : all) {
    std::vector<double> threads, waits, cpu;
    for (const NameFigures& f : list) {
      threads.push_back(f.threads);
      waits.push_back(f.waits);
      cpu.push_back(f.cpuPercent);
    }
    // Runs in which the name did not occur are filled up with zeros, so a rare thread does not
    // look constant. Waits of 4 and 6 in two of five runs become 0, 0, 0, 4, 6, and the median is
    // 0.
    for (size_t i = list.size(); i < runs; ++i) {
      threads.push_back(0);
      waits.push_back(0);
      cpu.push_back(0);
    }
    out[name] = {Median(threads), Median(waits), Median(cpu)};
  }
  return out;
}

void PrintByName(int devices, const char* who, const ByName& byName) {
  std::vector<std::pair<std::string, NameFigures>> rows(byName.begin(), byName.end());
  // The map is ordered by name, so it is copied into a vector to put the threads that wake most
  // often first.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.waits > b.second.waits; });
  std::printf("\nidle per thread name, N %d%s%s (medians; threads alive over the whole idle time)\n\n", devices,
              *who ? ", " : "", who);
  std::printf("| thread | threads | waits/s | CPU %% of a core |\n|---|---|---|---|\n");
  for (const auto& [name, f] : rows) {
    // Leaves out the rows that would print as 0.0 and 0.00.
    if (f.waits < 0.05 && f.cpuPercent < 0.005) continue;
    std::printf("| %s | %.0f | %.1f | %.2f |\n", name.c_str(), f.threads, f.waits, f.cpuPercent);
  }
}

void PrintStart(const char* who, int devices, int run, const Start& s, int idleSeconds) {
  if (!s.ok) {
    std::printf("  N %5d %-6s run %d: failed: %s\n", devices, who, run, s.failure.c_str());
  } else {
    std::printf("  N %5d %-6s run %d: shown %6.0f ms, answers %6.0f ms, maximised %6.0f ms, CPU to shown %5.2f s,"
                " idle CPU %5.1f %% (UI thread %4.1f %%, %5.0f waits/s), longest idle ping %5.0f ms, %ld threads,"
                " %.0f MB\n",
                devices, who, run, s.shownMs, s.answersMs, s.maximisedMs, s.cpuToShown,
                100.0 * s.idleCpu / idleSeconds, 100.0 * s.idleUiCpu / idleSeconds, s.idleWaits, s.idlePingMaxMs,
                s.threads, s.rssMB);
  }
  // Flushed after each start, so progress is visible at once even when the output goes into a pipe
  // or a file.
  std::fflush(stdout);
}

// Items that are not positive numbers are dropped, so "3,x,250" gives 3 and 250. The result can be
// empty, and main then falls back to 3 devices.
std::vector<int> ParseList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    const int n = std::atoi(item.c_str());
    if (n > 0) out.push_back(n);
  }
  return out;
}

// Follows the link to the running executable, so the result does not depend on the current folder
// or on how the program was called. If the link cannot be read, the path is empty.
fs::path ThisFolder() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but stands last fails its own test, falls through to the end of
    // the chain and prints the usage.
    const bool more = i + 1 < argc;
    if (a == "--devices" && more) {
      o.devices = ParseList(argv[++i]);
    } else if (a == "--idle" && more) {
      // At least 1, because the idle seconds are used as a divisor for the rates and percentages.
      o.idleSeconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--tavix" && more) {
      o.tavix = argv[++i];
    } else if (a == "--before" && more) {
      o.before = argv[++i];
    } else if (a == "--channels" && more) {
      o.channels = std::clamp(std::atoi(argv[++i]), 1, tavix::kMaxDeviceChannels);
    } else if (a == "--port" && more) {
      o.firstPort = std::atoi(argv[++i]);
    } else if (a == "--keep") {
      o.keep = true;
    } else if (!a.empty() && a[0] != '-') {
      o.runs = std::max(1, std::atoi(a.c_str()));
    } else {
      std::fprintf(stderr,
                   "usage: bench_startup [runs] [--devices 3,250,1000,2000] [--idle s] [--tavix path] [--before path]"
                   " [--channels n] [--port first] [--keep]\n");
      return 2;
    }
  }
  if (o.devices.empty()) o.devices = {3};
  if (o.tavix.empty()) o.tavix = (ThisFolder() / "tavix").string();
  struct Build {
    const char* name;
    fs::path tavix;
  };
  std::vector<Build> builds;
  // The order fixes the index used as key in the results: with --before, the other build is 0 and
  // this one is 1. A single build has an empty name, and the tables then have no build column.
  if (!o.before.empty()) builds.push_back({"before", fs::absolute(o.before)});
  builds.push_back({o.before.empty() ? "" : "after", fs::absolute(o.tavix)});
  for (const Build& b : builds) {
    if (access(b.tavix.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "bench_startup: %s is not a program\n", b.tavix.c_str());
      return 1;
    }
  }
  // All device counts start at the same first port, so the largest range covers the smaller ones,
  // and one check up front rejects a bad range before anything is started.
  const int most = *std::max_element(o.devices.begin(), o.devices.end());
  std::string error;
  if (!PortsClosed(o, most, error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }

  signal(SIGINT, OnInterrupt);
  signal(SIGTERM, OnInterrupt);
  XServer x;
  if (!x.Start(error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  {
    std::ifstream load("/proc/loadavg");
    std::string one, five, fifteen;
    load >> one >> five >> fifteen;
    const auto t = Clock::now();
    // The result is thrown away; the hash is computed only to show how much of a start on this
    // machine goes into the password check.
    tavix::HashPassword("x", tavix::kPasswordHashDefaultIterations);
    std::printf("start of the program with N devices on 127.0.0.1:%d.. (nothing listens), %d channels each, "
                "%d runs, %d s idle; Xvfb %s %dx%d; load average %s %s %s on %u cores\n"
                "one password hash at %d iterations here (the program checks the super user's once at start): "
                "%.0f ms\n",
                o.firstPort, o.channels, o.runs, o.idleSeconds, x.Display().c_str(), kScreenWidth, kScreenHeight,
                one.c_str(), five.c_str(), fifteen.c_str(), std::thread::hardware_concurrency(),
                tavix::kPasswordHashDefaultIterations, MsSince(t));
    for (const Build& b : builds) std::printf("  %s%s%s\n", b.name, *b.name ? ": " : "", b.tavix.c_str());
    std::fflush(stdout);
  }

  std::vector<fs::path> folders;
  std::map<std::pair<int, size_t>, std::vector<Start>> results;  // (N, build) -> starts
  for (int devices : o.devices) {
    std::vector<fs::path> mine;
    for (const Build& b : builds) {
      fs::path folder;
      // The ports are checked before the folder is made, and again before each timed run, since
      // something may have begun to listen in the meantime; a device that answers would change
      // what is measured.
      if (!PortsClosed(o, devices, error) || !MakeProgramFolder(o, b.tavix, devices, folder, error)) {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        return 1;
      }
      folders.push_back(folder);
      mine.push_back(folder);
      // The folder's first start makes its databases; not timed.
      const Start first = RunOnce(x, b.tavix, folder, 1);
      if (!first.ok) std::printf("  N %5d %s first start: failed: %s (%s)\n", devices, b.name, first.failure.c_str(),
                                 folder.c_str());
    }
    for (int run = 1; run <= o.runs; ++run) {
      // With two builds, each run starts the other one first: neither always runs second.
      for (size_t k = 0; k < builds.size(); ++k) {
        // With two builds, run 1 takes 0 then 1, run 2 takes 1 then 0, and so on. With one build
        // the index is 0 in both cases.
        const size_t b = run % 2 == 1 ? k : builds.size() - 1 - k;
        if (!PortsClosed(o, devices, error)) {
          std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
          return 1;
        }
        const Start s = RunOnce(x, builds[b].tavix, mine[b], o.idleSeconds);
        PrintStart(builds[b].name, devices, run, s, o.idleSeconds);
        // Failed starts are stored too; they are left out when the medians are taken.
        results[{devices, b}].push_back(s);
      }
    }
  }

  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  std::printf("\nmedians (load average now %s %s %s); times from the process's start; CPU of a core\n\n", one.c_str(),
              five.c_str(), fifteen.c_str());
  std::printf("| N |%s runs | shown ms | answers ms | maximised ms | CPU to shown s | idle CPU %% (%d s) |"
              " UI thread idle CPU %% | idle waits/s | longest idle ping ms | threads | RSS MB |\n",
              builds.size() > 1 ? " build |" : "", o.idleSeconds);
  std::printf("|---|%s---|---|---|---|---|---|---|---|---|---|---|\n", builds.size() > 1 ? "---|" : "");
  for (int devices : o.devices) {
    for (size_t b = 0; b < builds.size(); ++b) {
      // The same device count given twice shares one entry, so its runs are pooled and the row is
      // printed twice.
      const Figures f = MedianOf(results[{devices, b}], o.idleSeconds);
      std::string build = builds.size() > 1 ? std::string(" ") + builds[b].name + " |" : "";
      std::printf("| %d |%s %d | %.0f | %.0f | %.0f | %.2f | %.1f | %.1f | %.0f | %.0f | %.0f | %.0f |\n", devices,
                  build.c_str(), f.runs, f.shown, f.answers, f.maximised, f.cpuToShown, f.idleCpuPercent,
                  f.idleUiPercent, f.idleWaits, f.idlePingMax, f.threads, f.rss);
    }
  }
  for (int devices : o.devices) {
    for (size_t b = 0; b < builds.size(); ++b) {
      PrintByName(devices, builds.size() > 1 ? builds[b].name : "", MedianByName(results[{devices, b}]));
    }
  }
  std::error_code ec;
  // The folders go only after the tables are printed. An error while deleting one is not reported
  // and does not change the exit status.
  for (const fs::path& folder : folders) {
    if (o.keep) {
      std::printf("kept %s\n", folder.c_str());
    } else {
      fs::remove_all(folder, ec);
    }
  }
  return 0;
}
