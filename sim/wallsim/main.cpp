// wallsim: one simulated decoder server. Options: --listen ADDRESS (127.0.0.1), --port N
// (0: any; the port is printed), --user NAME:PASSWORD (repeatable), --expires SECONDS.
// Commands on standard input: "requests" prints the request log, "plan N" the plan text
// of output N, "quit" ends.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "sim/wallsim/WallSim.h"

int main(int argc, char** argv) {
  tavix::wallsim::WallSimOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--listen") {
      options.listenAddress = value;
    } else if (key == "--port") {
      options.port = static_cast<uint16_t>(std::atoi(value.c_str()));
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
  tavix::wallsim::WallSim sim(options);
  if (!sim.Start()) {
    std::fprintf(stderr, "wallsim: cannot listen on %s:%u\n", options.listenAddress.c_str(), options.port);
    return 1;
  }
  std::printf("wallsim listening on %s:%u\n", options.listenAddress.c_str(), sim.Port());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (line == "requests") {
      for (const auto& r : sim.Requests()) {
        std::printf("%s session=%u sequence=%u id=%u keys=", r.operation.c_str(), r.session, r.sequence, r.id);
        for (const auto& k : r.formKeys) std::printf("%s,", k.c_str());
        std::printf("\n");
      }
    } else if (line.rfind("plan ", 0) == 0) {
      std::printf("%s\n", sim.OutputPlan(std::atoi(line.c_str() + 5)).c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
