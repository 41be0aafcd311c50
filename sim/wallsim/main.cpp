// wallsim: simulated decoder servers. Options: --listen ADDRESS (127.0.0.1), --port N (0:
// any; each server's port is printed), --servers N (1; server i listens on port + i, or on
// any free port with --port 0), --user NAME:PASSWORD (repeatable), --expires SECONDS.
// Commands on standard input (SERVER counts from 0): "requests SERVER" prints the request
// log, "plan SERVER N" the plan text of output N, "snapshot SERVER N FILE" writes output N
// as a PNG file (after waiting up to 5 s for the pictures of its windows), "streams SERVER" the live streams open, "notes SERVER" what the
// composition noted, "quit" ends. "requests" and "plan N" alone mean server 0.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/netsdk/NetSdk.h"
#include "sim/wallsim/WallSim.h"

namespace {

using tavix::wallsim::WallSim;

// A snapshot first waits this long at most for the pictures of a plan just started.
constexpr int kSnapshotWaitMs = 5000;

// The server a command names, or null (with a message) when there is none.
WallSim* Server(const std::vector<std::unique_ptr<WallSim>>& servers, long index) {
  if (index < 0 || index >= static_cast<long>(servers.size())) {
    std::printf("error: no server %ld\n", index);
    return nullptr;
  }
  return servers[static_cast<size_t>(index)].get();
}

void Command(const std::vector<std::unique_ptr<WallSim>>& servers, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  auto number = [&](size_t i) { return i < args.size() ? std::strtol(args[i].c_str(), nullptr, 10) : 0L; };
  if (verb == "requests") {
    WallSim* sim = Server(servers, number(0));
    if (sim == nullptr) return;
    for (const auto& r : sim->Requests()) {
      std::printf("%s session=%u sequence=%u id=%u keys=", r.operation.c_str(), r.session, r.sequence, r.id);
      for (const auto& k : r.formKeys) std::printf("%s,", k.c_str());
      std::printf("\n");
    }
  } else if (verb == "plan") {
    WallSim* sim = Server(servers, args.size() >= 2 ? number(0) : 0);
    if (sim != nullptr) std::printf("%s\n", sim->OutputPlan(static_cast<int>(number(args.size() >= 2 ? 1 : 0))).c_str());
  } else if (verb == "snapshot") {
    if (args.size() < 3) {
      std::printf("error: snapshot SERVER OUTPUT FILE\n");
      return;
    }
    // The file is the rest of the line (it may hold spaces).
    for (size_t i = 3; i < args.size(); ++i) args[2] += " " + args[i];
    WallSim* sim = Server(servers, number(0));
    const long output = number(1);
    if (sim == nullptr) return;
    if (output < 0 || output > 31) {
      std::printf("error: no output %ld\n", output);
      return;
    }
    std::string error;
    sim->WaitForPictures(static_cast<int>(output), kSnapshotWaitMs);
    if (sim->WriteOutputPng(static_cast<int>(output), args[2], &error)) {
      std::printf("snapshot written: %s\n", args[2].c_str());
    } else {
      std::printf("error: %s\n", error.c_str());
    }
  } else if (verb == "streams") {
    WallSim* sim = Server(servers, number(0));
    if (sim != nullptr) {
      for (const auto& s : sim->OpenStreams()) std::printf("%s\n", s.c_str());
    }
  } else if (verb == "notes") {
    WallSim* sim = Server(servers, number(0));
    if (sim != nullptr) {
      for (const auto& n : sim->Notes()) std::printf("%s\n", n.c_str());
    }
  } else if (!verb.empty()) {
    std::printf("error: unknown command %s\n", verb.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  tavix::wallsim::WallSimOptions options;
  long count = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--listen") {
      options.listenAddress = value;
    } else if (key == "--port") {
      options.port = static_cast<uint16_t>(std::atoi(value.c_str()));
    } else if (key == "--servers") {
      count = std::strtol(value.c_str(), nullptr, 10);
      if (count < 1 || count > 64) {
        std::fprintf(stderr, "wallsim: --servers takes 1 to 64\n");
        return 2;
      }
    } else if (key == "--user") {
      const size_t colon = value.find(':');
      if (colon == std::string::npos) {
        std::fprintf(stderr, "wallsim: --user takes NAME:PASSWORD\n");
        return 2;
      }
      options.users[value.substr(0, colon)] = value.substr(colon + 1);
    } else if (key == "--expires") {
      options.expires = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else {
      std::fprintf(stderr, "wallsim: unknown option %s\n", key.c_str());
      return 2;
    }
  }
  NetSdk_Init(nullptr, 0);
  std::vector<std::unique_ptr<WallSim>> servers;
  for (long i = 0; i < count; ++i) {
    tavix::wallsim::WallSimOptions o = options;
    if (options.port != 0) o.port = static_cast<uint16_t>(options.port + i);
    servers.push_back(std::make_unique<WallSim>(o));
    if (!servers.back()->Start()) {
      std::fprintf(stderr, "wallsim: cannot listen on %s:%u\n", o.listenAddress.c_str(), o.port);
      servers.clear();
      NetSdk_Cleanup();
      return 1;
    }
    std::printf("wallsim listening on %s:%u\n", o.listenAddress.c_str(), servers.back()->Port());
  }
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    Command(servers, line);
    std::fflush(stdout);
  }
  servers.clear();
  NetSdk_Cleanup();
  return 0;
}
