// devsim: simulated devices on this machine until SIGTERM, SIGINT or "quit".
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/CommandLine.h"

using namespace tavix::devsim;

namespace {

// Runs commands from standard input until a signal or "quit".
void Serve(DemoSet& set, int signals) {
  // Holds text that has arrived without its newline yet, since one read may end in the middle of a
  // command or carry several. "qu" followed by "it\n" still runs as "quit".
  std::string pending;
  bool input = true;
  while (true) {
    // poll skips an entry with a negative descriptor. Once input has ended, the loop therefore
    // sleeps until a signal instead of waking again and again for the closed input.
    pollfd fds[2] = {{signals, POLLIN, 0}, {input ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) return;
    // A closed pipe can report POLLHUP without POLLIN. It must still reach the read below, whose
    // result of 0 turns the input off.
    if (!(fds[1].revents & (POLLIN | POLLHUP))) continue;
    char buffer[1024];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input = false;  // no more commands; run until a signal
      continue;
    }
    pending.append(buffer, static_cast<size_t>(n));
    // Complete lines are taken out in each round, so only text without a newline can grow this
    // far. Dropping it bounds the memory.
    if (pending.size() > 65536) pending.clear();  // not a command line
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      const CommandOutcome outcome = RunCommand(set, line);
      if (outcome.quit) return;
      if (!outcome.message.empty()) std::cout << outcome.message << std::endl;
    }
  }
}

}  // namespace

// Returns 2 for a bad command line or no devices, 1 when something fails after that, and 0 after
// help or a normal stop.
int main(int argc, char** argv) {
  const CommandLineResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.ok) {
    std::cerr << "devsim: " << parsed.error << "\n" << CommandLineUsage();
    return 2;
  }
  const CommandLineOptions& options = parsed.options;
  if (options.help) {
    std::cout << CommandLineUsage();
    return 0;
  }
  std::string error;
  std::vector<DemoDevice> devices = DevicesFor(options, &error);
  if (devices.empty()) {
    std::cerr << "devsim: " << error << "\n";
    return 2;
  }

  // Blocked before any thread starts, so that only the signal descriptor sees them.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  // A write to a closed connection or pipe then fails with an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &mask, SFD_CLOEXEC);
  if (signals < 0) {
    std::cerr << "devsim: no signal descriptor\n";
    return 1;
  }

  DemoSet set(SetSettingsFor(options), std::move(devices));
  if (!set.Start()) {
    std::cerr << "devsim: the devices cannot start (see the log)\n";
    return 1;
  }
  ApplyFaults(options, set);
  for (size_t i = 0; i < set.size(); ++i) {
    const DemoDevice& d = set.device(i);
    std::cout << "device " << (i + 1) << " \"" << d.title << "\" " << DemoSet::TypeText(d.profile.deviceType) << " "
              << static_cast<int>(d.profile.channels) << " channels at " << options.listenAddress << ":" << d.port
              << "\n";
  }
  for (size_t i = 0; i < set.size(); ++i) {
    std::cout << "web " << (i + 1) << " " << options.listenAddress << ":" << set.device(i).webPort << "\n";
  }
  if (options.searchPort) std::cout << "search-port " << set.searchPort() << "\n";
  if (options.demo || !options.deviceList.empty()) {
    const std::filesystem::path list =
        options.deviceList.empty() ? std::filesystem::path(tavix::platform::ProgramFolder()) / "device.xml"
                                   : options.deviceList;
    if (!set.WriteDeviceList(list, options.overwrite)) {
      std::cerr << "devsim: the device list " << list << " was not written (see the log; --overwrite replaces it)\n";
      set.Stop();
      return 1;
    }
    std::cout << "device-list " << list.string() << "\n";
  }
  // std::endl also flushes the lines above, so a program reading them through a pipe has the ports
  // and the list path once it sees "ready".
  std::cout << "ready" << std::endl;
  Serve(set, signals);
  // The devices stop before the library is cleaned up, because running decoders may still be using
  // it.
  set.Stop();
  NetSdk_Cleanup();  // decoders log in to their sources through the library
  close(signals);
  std::cout << "stopped" << std::endl;
  return 0;
}
