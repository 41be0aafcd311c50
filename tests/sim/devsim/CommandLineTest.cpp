// The devsim program: its options, device texts and commands, and the program
// itself started as a process with --demo on loopback.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/Folders.h"
#include "platform/SecretBox.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/CommandLine.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"
#include "tests/support/TestEnvironment.h"

// The environment of this process. It is handed to posix_spawn() below so that the started program
// runs with the same variables.
extern char** environ;

namespace tavix::devsim::test {
namespace {

TEST(CommandLineTest, ParsesOptionsAndRefusesBadOnes) {
  // A list of arguments, whether it parses, and a look at the options, which is null for the
  // refused lists.
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::function<void(const CommandLineOptions&)> check;
  };
  // The refused cases mark the limits. An eight-character password passes and nine don't; refusal
  // reason 4 passes and 7 doesn't. Port 0 is taken for the search port but not in --listen, and
  // 70000 is past 65535. --demo and --devices exclude each other, since both say which devices to
  // run.
  const std::vector<Case> cases = {
      {{}, true, [](const auto& o) {
         EXPECT_FALSE(o.demo);
         EXPECT_EQ(o.listenAddress, "127.0.0.1");
         EXPECT_EQ(o.firstPort, 0);
         EXPECT_FALSE(o.searchPort);
       }},
      {{"--demo", "--listen", "127.0.0.2:40000", "--device-list", "/tmp/x/device.xml", "--search-port", "0"}, true,
       [](const auto& o) {
         EXPECT_TRUE(o.demo);
         EXPECT_EQ(o.listenAddress, "127.0.0.2");
         EXPECT_EQ(o.firstPort, 40000);
         EXPECT_EQ(o.deviceList, "/tmp/x/device.xml");
         EXPECT_EQ(o.searchPort, std::optional<uint16_t>(0));
       }},
      {{"--register", "127.0.0.1:9500", "--config-folder", "cfg", "--devices", "dvr:4"}, true,
       [](const auto& o) {
         EXPECT_EQ(o.registerAddress, "127.0.0.1");
         EXPECT_EQ(o.registerPort, 9500);
         EXPECT_EQ(o.configFolder, "cfg");
         EXPECT_EQ(o.devices, "dvr:4");
       }},
      {{"--refuse-logins", "4", "--stall", "--drop-after", "1000", "--silence-ms", "500", "--user", "op",
        "--password", "12345678"},
       true,
       [](const auto& o) {
         EXPECT_EQ(o.refuseLogins, std::optional<uint8_t>(4));
         EXPECT_TRUE(o.stall);
         EXPECT_EQ(o.dropAfterBytes, std::optional<uint64_t>(1000));
         EXPECT_EQ(o.silenceMs, 500);
         EXPECT_EQ(o.user, "op");
         EXPECT_EQ(o.password, "12345678");
       }},
      {{"--max-links", "4"}, true, [](const auto& o) { EXPECT_EQ(o.maxLinks, 4u); }},
      {{"--shared-clip"}, true,
       [](const auto& o) {
         EXPECT_TRUE(o.sharedClip);
         EXPECT_TRUE(SetSettingsFor(o).sharedClip);
       }},
      {{"--demo"}, true, [](const auto& o) { EXPECT_FALSE(SetSettingsFor(o).sharedClip); }},
      {{"--help"}, true, [](const auto& o) { EXPECT_TRUE(o.help); }},
      {{"--listen"}, false, nullptr},
      {{"--listen", "localhost"}, false, nullptr},
      {{"--listen", "127.0.0.1:0"}, false, nullptr},
      {{"--listen", "127.0.0.1:70000"}, false, nullptr},
      {{"--search-port", "-1"}, false, nullptr},
      {{"--search-port", "5050x"}, false, nullptr},
      {{"--register", "127.0.0.1"}, false, nullptr},
      {{"--refuse-logins", "7"}, false, nullptr},
      {{"--password", "123456789"}, false, nullptr},
      {{"--user", ""}, false, nullptr},
      {{"--demo", "--devices", "ipc:1"}, false, nullptr},
      {{"--frobnicate"}, false, nullptr},
      {{"--silence-ms", "0"}, false, nullptr},
      {{"--max-links", "0"}, false, nullptr},
      {{"--max-links", "many"}, false, nullptr},
  };
  for (const Case& c : cases) {
    // The arguments joined into one line, so a failure shows which case it belongs to.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const CommandLineResult r = ParseCommandLine(c.args);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (!c.ok) {
      // Whoever refuses options must also say why.
      EXPECT_FALSE(r.error.empty());
    }
    // The options are looked at only after a successful parse, and only where the case brings a
    // check.
    if (r.ok && c.check) c.check(r.options);
  }
}

TEST(CommandLineTest, DeviceTextsGiveDevicesOrAnError) {
  // An empty device list means that the text has to be refused with an error.
  struct Case {
    std::string text;
    std::vector<std::tuple<uint8_t, int, int, int>> devices;  // type, channels, inputs, outputs
  };
  // The form is type:channels:inputs:outputs. Inputs left out equal the channels and outputs left
  // out are 1, so "dvr:4" gives 4, 4 and 1. Commas and line ends separate devices, "#" starts a
  // remark, and the type may be in capitals. 33 channels, 129 inputs and 65 outputs are each
  // refused.
  const std::vector<Case> cases = {
      {"dvr:4", {{0, 4, 4, 1}}},
      {"NVR:16:8:2, ipc:1:1:0", {{31, 16, 8, 2}, {20, 1, 1, 0}}},
      {"# a set\nnvs:32\n\nipsd:1:0 # camera\r\nsvr_bs:2", {{3, 32, 32, 1}, {19, 1, 0, 1}, {30, 2, 2, 1}}},
      {"dvr:0", {}},
      {"dvr:33", {}},
      {"dvr:4:129", {}},
      {"dvr:4:4:65", {}},
      {"tv:4", {}},
      {"dvr", {}},
      {"dvr:4:1:1:1", {}},
      {"dvr:4x", {}},
      {"", {}},
      {"# nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto devices = DevicesFromText(c.text, &error);
    // Fatal, because the loop below reads the expected devices by the same index.
    ASSERT_EQ(devices.size(), c.devices.size());
    if (devices.empty()) {
      EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < devices.size(); ++i) {
      const auto& [type, channels, inputs, outputs] = c.devices[i];
      EXPECT_EQ(devices[i].profile.deviceType, type);
      EXPECT_EQ(devices[i].profile.channels, channels);
      EXPECT_EQ(devices[i].profile.alarmInputs, inputs);
      EXPECT_EQ(devices[i].profile.alarmOutputs, outputs);
    }
  }
  // Distinct identities for the search and the proxy.
  const auto three = DevicesFromText("dvr:1,dvr:1,dvr:1", nullptr);
  ASSERT_EQ(three.size(), 3u);
  // The three texts are equal, so the differing addresses and ids must come from the device's
  // place in the list.
  EXPECT_NE(three[0].profile.mac, three[1].profile.mac);
  EXPECT_NE(three[1].profile.deviceId, three[2].profile.deviceId);
}

TEST(CommandLineTest, DevicesComeFromAFileAndTakeCredentialsAndPorts) {
  const auto folder = tavix::test::MakeTempDir("devices");
  ASSERT_TRUE(tavix::test::WriteFile(folder / "devices.txt", "dvr:2\nipc:1\n"));
  CommandLineOptions options;
  // The same option takes a device text or the path of a file that holds one.
  options.devices = (folder / "devices.txt").string();
  options.user = "op";
  options.password = "pw";
  // Devices take consecutive ports from the first one, so two of them just fit: 65534 and 65535.
  options.firstPort = 65534;
  std::string error;
  auto devices = DevicesFor(options, &error);
  ASSERT_EQ(devices.size(), 2u) << error;
  EXPECT_EQ(devices[1].profile.deviceType, 20);
  EXPECT_EQ(devices[0].profile.user, "op");
  EXPECT_EQ(devices[1].profile.password, "pw");
  EXPECT_EQ(devices[0].port, 65534);
  EXPECT_EQ(devices[1].port, 65535);
  EXPECT_EQ(devices[1].webPort, 0) << "no web port past 65535: a free one";
  // The web port is the device's port plus 100: 40000 gives 40100, and the next device 40101.
  // Above, 65535 + 100 would be past the range, hence the 0.
  options.firstPort = 40000;
  devices = DevicesFor(options, &error);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].webPort, 40100);
  EXPECT_EQ(devices[1].webPort, 40101);
  // The second device would need 65536. Unlike a web port, the device port isn't replaced by a
  // free one; the whole list is refused.
  options.firstPort = 65535;
  EXPECT_TRUE(DevicesFor(options, &error).empty()) << "ports past 65535";
  options.devices = (folder / "missing.txt").string();
  EXPECT_TRUE(DevicesFor(options, &error).empty()) << "not a file, not a device text";
  // Without --devices: the demonstration set.
  EXPECT_EQ(DevicesFor(CommandLineOptions{}, &error).size(), 4u);
}

// Follows both files from the command line into every device's profile, then a missing file into
// an error that names it.
TEST(CommandLineTest, WebBodiesComeFromFilesForEveryDevice) {
  const auto folder = tavix::test::MakeTempDir("webbodies");
  ASSERT_TRUE(tavix::test::WriteFile(folder / "rules.ini", "[PlayFunc]\r\nInsert_GPS=1\r\n"));
  ASSERT_TRUE(tavix::test::WriteFile(folder / "olp.js", "var olpVersion = '#version=2.0' ;\n"));
  const CommandLineResult parsed = ParseCommandLine(
      {"--rule-file", (folder / "rules.ini").string(), "--web-script", (folder / "olp.js").string()});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  std::string error;
  // No --devices is given, so these are the four demonstration devices; the file contents replace
  // the rule texts they come with.
  const auto devices = DevicesFor(parsed.options, &error);
  ASSERT_EQ(devices.size(), 4u) << error;
  for (const DemoDevice& d : devices) {
    EXPECT_EQ(d.profile.ruleFile, "[PlayFunc]\r\nInsert_GPS=1\r\n");
    EXPECT_EQ(d.profile.webScript, "var olpVersion = '#version=2.0' ;\n");
  }
  CommandLineOptions missing = parsed.options;
  // Set directly on the options, since the missing file is noticed when the devices are made.
  missing.ruleFile = folder / "none.ini";
  EXPECT_TRUE(DevicesFor(missing, &error).empty());
  EXPECT_NE(error.find("none.ini"), std::string::npos);
  EXPECT_FALSE(ParseCommandLine({"--rule-file"}).ok);
}

// With a limit of one, the second connection is accepted by TCP but then closed by the device, and
// the first one stays.
TEST(CommandLineTest, TheLinkLimitReachesEveryDevice) {
  const CommandLineResult parsed = ParseCommandLine({"--devices", "ipc:1", "--max-links", "1"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  std::string error;
  DemoSet set(SetSettingsFor(parsed.options), DevicesFor(parsed.options, &error));
  ASSERT_TRUE(set.Start());
  TcpLink first(ConnectTcp("127.0.0.1", set.server(0).port(), kWaitMs));
  // The first link has to be counted before the second connects; otherwise it wouldn't be certain
  // which of them meets the limit.
  ASSERT_TRUE(set.server(0).WaitForLinks(1, kWaitMs));
  TcpLink second(ConnectTcp("127.0.0.1", set.server(0).port(), kWaitMs));
  EXPECT_TRUE(second.WaitClosed());
  EXPECT_EQ(set.server(0).links(), 1u);
}

// A login's refusal reason, or -1 when the device logged in.
int LoginRefusal(uint16_t port) {
  // Opens a new connection for each question, so no earlier login affects the answer. No reply or
  // an unreadable one gives -2, which keeps it apart from both a login and a refusal.
  TcpLink link(ConnectTcp("127.0.0.1", port, kWaitMs));
  link.Send(*devproto::EncodeLoginRequest({"admin", "demo", 0}));
  auto reply = link.Next();
  if (!reply) return -2;
  auto login = devproto::DecodeLoginReply(*reply);
  if (!login) return -2;
  return login->status == devproto::LoginStatus::LoggedIn ? -1 : login->reason;
}

// The cases run in order on one set of devices, and each starts from the state the one before it
// left.
TEST(CommandLineTest, CommandsReachTheChosenDevices) {
  DemoSet set(DemoSet::Settings{}, DemoSet::DemonstrationDevices());
  ASSERT_TRUE(set.Start());
  struct Case {
    std::string line;
    bool ok;
    std::vector<int> refusals;  // per device after the command; empty: not checked
  };
  // "@2" counts from 1 and means the device at index 1; without it a command reaches all four. So
  // "refuse 4 @2" changes one device, "refuse 3" replaces that reason and covers the rest, and
  // "accept @1" frees only the first. "refuse 9" fails and must leave the logins as they were.
  // "@0" and "@5" lie outside the set.
  const std::vector<Case> cases = {
      {"refuse 4 @2", true, {-1, 4, -1, -1}},
      {"refuse 3", true, {3, 3, 3, 3}},
      {"accept @1", true, {-1, 3, 3, 3}},
      {"accept", true, {-1, -1, -1, -1}},
      {"refuse 9", false, {-1, -1, -1, -1}},
      {"drop @5", false, {}},
      {"drop @0", false, {}},
      {"frobnicate", false, {}},
      {"notify 1 10x1", false, {}},
      {"malformed", true, {}},
      {"oversized @3", true, {}},
      {"notify 1 1010", true, {}},
      {"drop-after 64 @1", true, {}},
      {"drop-live 2 @1", true, {}},
      {"drop-live 0", false, {}},
      {"drop-live x", false, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandOutcome outcome = RunCommand(set, c.line);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.message;
    EXPECT_FALSE(outcome.quit);
    // Asked by real logins, so this checks what a client sees and not just the command's answer.
    for (size_t i = 0; i < c.refusals.size(); ++i) EXPECT_EQ(LoginRefusal(set.server(i).port()), c.refusals[i]) << i;
  }
  EXPECT_TRUE(RunCommand(set, "quit").quit);
  // A word too many makes the command an error.
  EXPECT_FALSE(RunCommand(set, "quit now").ok);
}

// The program as a process, with its standard input and output on pipes.
class DevsimProcess {
 public:
  // Makes the pipes, starts the program with them as standard input and output, and keeps the
  // parent's ends. False means that a pipe or the start failed.
  bool Start(const std::vector<std::string>& args) {
    // Found from this test's own path: a test at build/tests/x starts build/bin/devsim, so that
    // directory layout has to stay.
    const std::filesystem::path program =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "devsim";
    int in[2], out[2];
    // Close-on-exec keeps the original pipe ends out of the program; the copies that dup2 makes
    // for descriptors 0 and 1 stay open. Otherwise the program would itself hold the write end of
    // its input and never see that input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Holds the strings that argv points into, so it has to be complete before the pointers are
    // taken and must not change until the start is done. The list ends with a null pointer, as
    // exec requires.
    std::vector<std::string> all = {program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the program's ends. With the write end of the output still open here,
    // Line() would not see the end of output when the program exits.
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    // posix_spawn() returns an error number and not -1, so only 0 is success.
    return spawned == 0;
  }
  // Ends a program that a failed test left running and reaps it. After Terminate() the pid is -1,
  // so a process that is already reaped isn't signalled again.
  ~DevsimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
  }
  // The next line of output, or nullopt after 20 s without one or at the end.
  std::optional<std::string> Line() {
    while (true) {
      // One read may bring several lines or part of one; what follows the line end stays in the
      // buffer for the next call.
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd p{output_, POLLIN, 0};
      // The 20 s apply to each wait for more bytes, not to the whole line. When the program has
      // closed its output, poll() reports that as well and the read below returns 0.
      if (poll(&p, 1, 20000) != 1) return std::nullopt;
      char chunk[512];
      const ssize_t n = read(output_, chunk, sizeof chunk);
      // A last piece without a line end is not handed out.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // The caller supplies the line end. The assertion leaves only this method, so the test goes on
  // after a failed write.
  void Send(const std::string& line) { ASSERT_EQ(write(input_, line.data(), line.size()), static_cast<ssize_t>(line.size())); }
  // Sends SIGTERM; the exit status, or -1 when the process did not end within the bound.
  int Terminate(std::chrono::seconds bound) {
    kill(pid_, SIGTERM);
    const pid_t pid = pid_;
    // waitpid() has no time limit of its own, so it runs on a second thread and the future's wait
    // sets the bound.
    auto waited = std::async(std::launch::async, [pid] {
      int status = 0;
      waitpid(pid, &status, 0);
      return status;
    });
    if (waited.wait_for(bound) != std::future_status::ready) {
      // The kill makes the other thread's waitpid() return. Without it the future would block in
      // its destructor for as long as the program runs.
      kill(pid_, SIGKILL);
      waited.wait();
      pid_ = -1;
      return -1;
    }
    pid_ = -1;
    const int status = waited.get();
    // An end by a signal becomes 128 plus its number: a program that doesn't handle SIGTERM,
    // signal 15, gives 143 and so can't be taken for a clean 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

TEST(DevsimProgramTest, DemoWritesItsDeviceListServesLoginsAndStopsOnSigterm) {
  const auto folder = tavix::test::MakeTempDir("program");
  const std::filesystem::path list = folder / "device.xml";
  DevsimProcess devsim;
  ASSERT_TRUE(devsim.Start({"--demo", "--listen", "127.0.0.1", "--device-list", list.string(), "--config-folder",
                            (folder / "config").string(), "--search-port", "0"}));
  std::vector<std::string> lines;
  // Reads up to "ready", which isn't kept. Only then is the device list opened, and its path has
  // to be in the line just before. The loop also ends when the output does, so a failed start
  // doesn't hang the test.
  for (auto line = devsim.Line(); line && *line != "ready"; line = devsim.Line()) lines.push_back(*line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "device-list " + list.string());

  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(list.c_str()), tinyxml2::XML_SUCCESS);
  const auto* root = doc.FirstChildElement("Organization");
  ASSERT_NE(root, nullptr);
  std::vector<const tinyxml2::XMLElement*> devices;
  for (auto* d = root->FirstChildElement("Device"); d != nullptr; d = d->NextSiblingElement("Device")) {
    devices.push_back(d);
  }
  ASSERT_EQ(devices.size(), 4u);

  // The client's road: the address, port, user and password as the list gives them (the
  // password sealed under the program folder's key, which devsim shares with this process).
  tavix::platform::SecretKey key;
  ASSERT_EQ(tavix::platform::ReadSecretKeyFile(tavix::platform::DeviceKeyFilePath(tavix::platform::ProgramFolder()),
                                               key),
            tavix::platform::KeyFileResult::Ok);
  // The device's id goes in together with the sealed password, so each password is opened with the
  // id of its own element.
  auto password = [&](const tinyxml2::XMLElement* device) {
    std::string text;
    EXPECT_EQ(tavix::platform::OpenSealedText(key, device->Attribute("password"), device->Attribute("id"), text),
              tavix::platform::OpenResult::Ok);
    return text;
  };
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  const auto* nvr = devices[1];
  NetSdkDeviceInfo info{};
  int32_t error = -1;
  // Everything the login uses comes from the device list, which shows that the written file alone
  // is enough to reach the device.
  const int32_t login =
      NetSdk_LoginEx(nvr->Attribute("ip"), static_cast<uint16_t>(nvr->IntAttribute("port")), nvr->Attribute("user"),
                     password(nvr).c_str(), 0, nullptr, &info, &error);
  EXPECT_GT(login, 0) << "login error " << error;
  EXPECT_EQ(info.channels, nvr->IntAttribute("channel"));
  EXPECT_EQ(info.deviceType, 31);
  EXPECT_EQ(info.alarmOutputs, nvr->IntAttribute("AlarmOutputChnlCnt"));
  // Only a handle above 0 is a login; the check above doesn't stop the test, so a failure comes
  // through here as well.
  if (login > 0) NetSdk_Logout(login);

  // A fault switched on through standard input.
  devsim.Send("refuse 1 @1\n");
  // The answer is awaited before the next login, so the fault is sure to be on by then.
  EXPECT_EQ(devsim.Line(), std::optional<std::string>("ok refuse 1"));
  const auto* dvr = devices[0];
  EXPECT_EQ(NetSdk_LoginEx(dvr->Attribute("ip"), static_cast<uint16_t>(dvr->IntAttribute("port")),
                           dvr->Attribute("user"), password(dvr).c_str(), 0, nullptr, &info, &error),
            0);
  // The password sent is the right one; the error is the reason 1 that was switched on.
  EXPECT_EQ(error, NETSDK_LOGIN_WRONG_PASSWORD);
  NetSdk_Cleanup();

  EXPECT_EQ(devsim.Terminate(std::chrono::seconds(10)), 0) << "devsim did not stop cleanly on SIGTERM";
  // The pipe keeps what was written before the program ended, so its last line can still be read
  // afterwards.
  EXPECT_EQ(devsim.Line(), std::optional<std::string>("stopped"));
}

TEST(DevsimProgramTest, BadOptionsExitWithUsage) {
  DevsimProcess devsim;
  ASSERT_TRUE(devsim.Start({"--listen", "nowhere"}));
  // Waits for the end of output, which gives no line; anything printed there would fail the next
  // check.
  auto line = devsim.Line();
  EXPECT_FALSE(line) << "nothing on standard output: " << line.value_or("");
  // A program that has exited keeps its status until it is waited for, so the SIGTERM comes too
  // late to change the 2.
  EXPECT_EQ(devsim.Terminate(std::chrono::seconds(10)), 2);
}

}  // namespace
}  // namespace tavix::devsim::test
