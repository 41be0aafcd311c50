#pragma once
// The devsim program's command line, its device texts and the commands it reads
// from standard input while it runs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/devsim/DemoSet.h"

namespace tavix::devsim {

// With a first port P, device i listens on P + i and its web server on P + kWebPortOffset + i
// (a free port when that is past 65535).
inline constexpr uint16_t kWebPortOffset = 100;

struct CommandLineOptions {
  bool help = false;
  bool demo = false;                     // the demonstration set, with its device list
  std::string listenAddress = "127.0.0.1";
  uint16_t firstPort = 0;                // 0: any free ports; else consecutive from here
  std::filesystem::path deviceList;      // empty: the program folder's device.xml (with --demo)
  bool overwrite = false;                // replace a device list of other devices
  std::filesystem::path configFolder;
  std::string devices;                   // a file or a device text (DevicesFromText)
  std::string decoders;                  // network decoders added to the set ("nvd:..." items only)
  std::optional<uint16_t> searchPort;
  std::string registerAddress;
  uint16_t registerPort = 0;
  std::string user = "admin";
  std::string password = "demo";
  // Faults from the start.
  std::optional<uint8_t> refuseLogins;
  bool stall = false;
  bool refuseRecords = false;            // refuse every record query
  std::optional<uint64_t> dropAfterBytes;
  int silenceMs = 60000;
  size_t maxLinks = 256;  // connections each device serves at once
  bool sharedClip = false;  // live streams replay one pre-encoded clip per stream type
  // Files whose texts every device's web server answers for "local.png" and "olp.js"
  // (empty: the profile's rule file, the version mark).
  std::filesystem::path ruleFile;
  std::filesystem::path webScript;
};

// The largest rule file or web script a device is given from a file.
inline constexpr uintmax_t kMaxWebBodyBytes = 16 * 1024 * 1024;

struct CommandLineResult {
  bool ok = false;
  std::string error;  // what is wrong, for the user
  CommandLineOptions options;
};

// Parses the arguments after the program name.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);
std::string CommandLineUsage();

// Devices from a device text: items "<type>:<channels>[:<alarm inputs>[:<alarm outputs>]]"
// separated by commas, blanks or line ends; "#" starts a comment up to the line end. Types:
// dvr, nvr, nvs, ipc, ipsd, svr, svr_bs. Channels 1 to 32, alarm inputs 0 to 128 (default
// as many as channels), alarm outputs 0 to 64 (default 1). Network decoders:
// "nvd:<decode channels 1..16>:<TV outputs 1..4>[:<sources decoded at once 1..16>]".
// Empty on an error (set in `error`).
std::vector<DemoDevice> DevicesFromText(const std::string& list, std::string* error);
// `devices` names a readable file: its text is the device text; otherwise the text itself.
std::vector<DemoDevice> DevicesFromArgument(const std::string& devices, std::string* error);

// The devices the options ask for, with credentials and ports applied; empty on an error.
std::vector<DemoDevice> DevicesFor(const CommandLineOptions& options, std::string* error);
DemoSet::Settings SetSettingsFor(const CommandLineOptions& options);
// Applies the fault switches of the options to every device of a started set.
void ApplyFaults(const CommandLineOptions& options, DemoSet& set);

// One command read while running ("snapshot <TV output> <file> [@<decoder number>]" writes
// a decoder's output as a PNG file; see docs/devsim.md): "drop", "stall", "resume", "refuse <reason>", "accept",
// "refuse-records", "accept-records", "malformed", "oversized", "drop-after <bytes>", "notify <kind> <states>", "quit", each
// optionally followed by "@<device number>" (1-based; default every device).
struct CommandOutcome {
  bool ok = false;
  bool quit = false;
  std::string message;
};
CommandOutcome RunCommand(DemoSet& set, const std::string& line);

}  // namespace tavix::devsim
