/*
 * Turns the program's arguments, device texts and standard input lines into a running set's
 * settings and actions. ParseCommandLine fills the options; DevicesFor makes the device list from
 * them and SetSettingsFor the settings of the set as a whole. Once the set exists, ApplyFaults
 * switches on the faults asked for at start, and RunCommand changes them by text line. Parsing
 * reports failures as text and does not throw on bad numbers, since they all pass through
 * ParseNumber.
 */
#include "sim/devsim/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>

#include "sdk/devproto/DecoderRecords.h"
#include "sdk/devproto/SearchPackets.h"

namespace tavix::devsim {

namespace {

// Accepts a decimal number only when it fills the whole text and lies in min..max; out is written
// on success alone, so a default survives a bad text. For uint8_t, "80x" fails because characters
// are left over, "300" because it does not fit the type, and " 5" because from_chars skips no
// spaces.
template <typename T>
bool ParseNumber(const std::string& text, T min, T max, T* out) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) return false;
  *out = value;
  return true;
}

// "host:port" with a port of 1..65535.
bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port) {
  // The last colon splits the text. The host is stored before the port is checked, so after a
  // failure it may already have changed.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *host = text.substr(0, colon);
  return ParseNumber<uint16_t>(text.substr(colon + 1), 1, 65535, port);
}

// Host names fail at their first letter. The dot count refuses short forms such as "10.1", and a
// ParseIpv4 result of zero counts as a failure.
bool IsIpv4(const std::string& text) {
  int dots = 0;
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return dots == 3 && devproto::ParseIpv4(text) != 0;
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Matching ignores case, so "SVR_BS" gives 30. Network decoders ("nvd") are not in the table,
// because DevicesFromText handles them before it asks for a type code.
std::optional<uint8_t> TypeCode(const std::string& name) {
  static const std::pair<const char*, uint8_t> kTypes[] = {{"dvr", 0},  {"nvs", 3},  {"ipsd", 19},   {"ipc", 20},
                                                           {"svr", 29}, {"svr_bs", 30}, {"nvr", 31}};
  const std::string lower = Lower(name);
  for (const auto& [text, code] : kTypes) {
    if (lower == text) return code;
  }
  return std::nullopt;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline reports no empty part after a final separator, so it is added here. "nvr:" thus
  // becomes "nvr" and an empty text, and the missing channel count is refused instead of passing
  // unnoticed.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

}  // namespace

// The limits in this text are written out by hand, so a changed range in ParseCommandLine,
// DevicesFromText or RunCommand needs a change here too.
std::string CommandLineUsage() {
  return "usage: devsim [options]\n"
         "  --demo                     the demonstration set (three recorders and a camera); writes its device list\n"
         "  --devices <file or text>   devices \"<type>:<channels>[:<inputs>[:<outputs>]]\", comma-separated,\n"
         "                             or a file of them; types dvr nvr nvs ipc ipsd svr svr_bs; network\n"
         "                             decoders \"nvd:<decode channels>:<TV outputs>[:<capacity>]\"\n"
         "  --decoders <text>          network decoders added to the set: \"nvd:<decode channels>:<TV outputs>\"\n"
         "  --listen <address[:port]>  listen address (default 127.0.0.1); a port: consecutive ports from it\n"
         "  --device-list <path>       device list to write (default with --demo: the program folder's device.xml)\n"
         "  --overwrite                replace a device list that holds other devices\n"
         "  --config-folder <path>     keep configuration records there\n"
         "  --search-port <port>       answer the LAN search on this UDP port (0: any free port)\n"
         "  --register <address:port>  register every device with the auto-registration listener\n"
         "  --user <name>, --password <text>   credentials of every device (at most 8 bytes each)\n"
         "  --refuse-logins <reason>   refuse every login with this reason (0..6)\n"
         "  --stall                    read requests and answer none (\"resume\" on standard input ends it)\n"
         "  --refuse-records           refuse every record query (\"accept-records\" on standard input ends it)\n"
         "  --drop-after <bytes>       cut every link after it sent this many bytes\n"
         "  --silence-ms <ms>          close main links silent this long (default 60000)\n"
         "  --max-links <n>            connections each device serves at once, more are closed (default 256)\n"
         "  --shared-clip              live video replays one clip per stream type, encoded once, on every channel\n"
         "  --rule-file <path>         every device's web server answers this file as local.png\n"
         "  --web-script <path>        every device's web server answers this file as olp.js\n"
         "  --help\n"
         "Standard input takes: drop, drop-live <channel>, stall, resume, refuse <reason>, accept,\n"
         "refuse-records, accept-records, malformed, oversized, drop-after <bytes>, notify <kind> <states>,\n"
         "quit; each optionally followed by @<device number>. snapshot <TV output> <file> [@<decoder number>]\n"
         "writes a decoder's TV output as a PNG file.\n"
         "SIGTERM or SIGINT stops every device.\n";
}

// Reads the arguments from left to right and stops at the first error. A repeated option
// overwrites its earlier value, and "--help" only sets a flag, so arguments after it are still
// checked.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineResult result;
  CommandLineOptions& o = result.options;
  auto fail = [&](const std::string& error) {
    result.ok = false;
    result.error = error;
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Takes the next argument as the option's value and moves the loop index past it. The argument
    // is not inspected, so a text that begins with dashes is taken as a value too.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--demo") {
      o.demo = true;
    } else if (name == "--overwrite") {
      o.overwrite = true;
    } else if (name == "--stall") {
      o.stall = true;
    } else if (name == "--refuse-records") {
      o.refuseRecords = true;
    } else if (name == "--listen") {
      if (!value(&v)) return fail("--listen needs an address");
      std::string host = v;
      uint16_t port = 0;
      if (v.find(':') != std::string::npos && !ParseHostPort(v, &host, &port)) return fail("bad --listen: " + v);
      if (!IsIpv4(host)) return fail("--listen needs an IPv4 address: " + v);
      o.listenAddress = host;
      o.firstPort = port;
    } else if (name == "--device-list") {
      if (!value(&v) || v.empty()) return fail("--device-list needs a path");
      o.deviceList = v;
    } else if (name == "--rule-file" || name == "--web-script") {
      if (!value(&v) || v.empty()) return fail(name + " needs a path");
      (name == "--rule-file" ? o.ruleFile : o.webScript) = v;
    } else if (name == "--config-folder") {
      if (!value(&v) || v.empty()) return fail("--config-folder needs a path");
      o.configFolder = v;
    } else if (name == "--decoders") {
      if (!value(&v) || v.empty()) return fail("--decoders needs a decoder text");
      o.decoders = v;
    } else if (name == "--devices") {
      if (!value(&v) || v.empty()) return fail("--devices needs a file or a device text");
      o.devices = v;
    } else if (name == "--search-port") {
      uint16_t port = 0;
      if (!value(&v) || !ParseNumber<uint16_t>(v, 0, 65535, &port)) return fail("bad --search-port");
      o.searchPort = port;
    } else if (name == "--register") {
      if (!value(&v) || !ParseHostPort(v, &o.registerAddress, &o.registerPort) || !IsIpv4(o.registerAddress)) {
        return fail("--register needs <IPv4 address>:<port>");
      }
    } else if (name == "--user" || name == "--password") {
      // The limit counts bytes, not characters, so a name outside ASCII reaches it sooner. An
      // empty password is accepted, an empty user name is not.
      if (!value(&v) || v.size() > 8 || (name == "--user" && v.empty())) {
        return fail(name + " needs a text of at most 8 bytes");
      }
      (name == "--user" ? o.user : o.password) = v;
    } else if (name == "--refuse-logins") {
      uint8_t reason = 0;
      if (!value(&v) || !ParseNumber<uint8_t>(v, 0, 6, &reason)) return fail("--refuse-logins needs a reason 0..6");
      o.refuseLogins = reason;
    } else if (name == "--drop-after") {
      uint64_t bytes = 0;
      // The largest 64-bit value is left out of the range, as it is in the drop-after command.
      if (!value(&v) || !ParseNumber<uint64_t>(v, 0, UINT64_MAX - 1, &bytes)) return fail("bad --drop-after");
      o.dropAfterBytes = bytes;
    } else if (name == "--silence-ms") {
      if (!value(&v) || !ParseNumber<int>(v, 1, 3600000, &o.silenceMs)) return fail("bad --silence-ms");
    } else if (name == "--shared-clip") {
      o.sharedClip = true;
    } else if (name == "--max-links") {
      if (!value(&v) || !ParseNumber<size_t>(v, 1, 65536, &o.maxLinks)) return fail("--max-links needs 1..65536");
    } else {
      return fail("unknown option: " + name);
    }
  }
  // Checked after the loop so that the order of the two options does not matter.
  if (o.demo && !o.devices.empty()) return fail("--demo and --devices exclude each other");
  result.ok = true;
  return result;
}

// Makes one device from each item. Any bad item drops the whole list: the result is then empty and
// error, if given, names the item and the reason.
std::vector<DemoDevice> DevicesFromText(const std::string& list, std::string* error) {
  std::string text;
  // Cuts each line at its "#" and joins the lines with commas. Blanks become commas next, so
  // spaces separate devices as well: "nvr:8 # lab" followed by "ipc:1" gives "nvr:8,,ipc:1,", and
  // the empty items are skipped below.
  for (const std::string& line : Split(list, '\n')) text += line.substr(0, line.find('#')) + ",";
  std::replace_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }, ',');
  std::vector<DemoDevice> devices;
  for (const std::string& item : Split(text, ',')) {
    if (item.empty()) continue;
    const std::vector<std::string> fields = Split(item, ':');
    auto bad = [&](const std::string& why) {
      if (error) *error = "bad device \"" + item + "\": " + why;
      return std::vector<DemoDevice>{};
    };
    // The split gives at least one field for an item that is not empty, so fields[0] exists.
    if (Lower(fields[0]) == "nvd") {
      uint8_t decodeChannels = 0;
      uint8_t tvOutputs = 0;
      int capacity = 0;
      if (fields.size() < 3 || fields.size() > 4) return bad("expected nvd:<decode channels>:<TV outputs>[:<capacity>]");
      if (!ParseNumber<uint8_t>(fields[1], 1, 16, &decodeChannels)) return bad("decode channels must be 1 to 16");
      if (!ParseNumber<uint8_t>(fields[2], 1, 4, &tvOutputs)) return bad("TV outputs must be 1 to 4");
      // The capacity stays 0 in the profile when the fourth field is left out.
      if (fields.size() > 3 && !ParseNumber<int>(fields[3], 1, 16, &capacity)) return bad("capacity must be 1 to 16");
      if (devices.size() >= 1000) return bad("too many devices");
      // Numbers run over all devices of the text, decoders included, so the second item is number
      // 2 whatever its type.
      const size_t n = devices.size() + 1;
      DemoDevice d;
      d.title = "NVD " + std::to_string(n);
      d.model = "TVX-NVD" + std::to_string(decodeChannels);
      d.profile.deviceId = "SIM-" + std::to_string(n);
      d.profile.name = d.title;
      d.profile.serial = "TVXSIM" + std::to_string(n);
      // The number is spread over the last two bytes: device 300 gets 0x21 and 44. At most 1000
      // devices keep the fifth byte at 0x23 or below, clear of the 0x30 range that DevicesFor
      // gives to added decoders.
      d.profile.mac = {0x02, 0x54, 0x56, 0x58, static_cast<uint8_t>(0x20 + n / 256), static_cast<uint8_t>(n % 256)};
      d.profile.deviceType = devproto::nvd::kDeviceType;
      d.profile.channels = decodeChannels;
      d.profile.alarmInputs = 0;
      d.profile.alarmOutputs = 0;
      d.profile.decodeChannels = decodeChannels;
      d.profile.tvOutputs = tvOutputs;
      d.profile.decodeCapacity = capacity;
      devices.push_back(std::move(d));
      continue;
    }
    if (fields.size() < 2 || fields.size() > 4) return bad("expected <type>:<channels>[:<inputs>[:<outputs>]]");
    const auto type = TypeCode(fields[0]);
    if (!type) return bad("unknown type");
    uint8_t channels = 0;
    if (!ParseNumber<uint8_t>(fields[1], 1, 32, &channels)) return bad("channels must be 1 to 32");
    // Left-out fields keep these values: "nvr:8" has 8 alarm inputs and 1 output, "nvr:8:4:2" has
    // 4 and 2.
    uint8_t inputs = channels;
    uint8_t outputs = 1;
    if (fields.size() > 2 && !ParseNumber<uint8_t>(fields[2], 0, 128, &inputs)) return bad("inputs must be 0 to 128");
    if (fields.size() > 3 && !ParseNumber<uint8_t>(fields[3], 0, 64, &outputs)) return bad("outputs must be 0 to 64");
    if (devices.size() >= 1000) return bad("too many devices");
    const size_t n = devices.size() + 1;
    DemoDevice d;
    d.title = DemoSet::TypeText(*type) + " " + std::to_string(n);
    d.model = "TVX-" + DemoSet::TypeText(*type) + std::to_string(channels);
    d.profile.deviceId = "SIM-" + std::to_string(n);
    d.profile.name = d.title;
    d.profile.serial = "TVXSIM" + std::to_string(n);
    d.profile.mac = {0x02, 0x54, 0x56, 0x58, static_cast<uint8_t>(0x20 + n / 256), static_cast<uint8_t>(n % 256)};
    d.profile.deviceType = *type;
    d.profile.channels = channels;
    d.profile.alarmInputs = inputs;
    d.profile.alarmOutputs = outputs;
    devices.push_back(std::move(d));
  }
  // Reached without a bad item, for example when the text holds nothing but blanks and comments.
  if (devices.empty() && error) *error = "no devices in the device text";
  return devices;
}

// An existing regular file wins over the reading as a device text. The error code form of the test
// keeps a text that is no valid path from throwing; it is then parsed as devices.
std::vector<DemoDevice> DevicesFromArgument(const std::string& devices, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(devices, ec)) {
    std::ifstream in(devices, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened has its fail state set without end of file.
    if (!in && !in.eof()) {
      if (error) *error = "cannot read " + devices;
      return {};
    }
    return DevicesFromText(text.str(), error);
  }
  return DevicesFromText(devices, error);
}

namespace {

// The text of a web body file: none (the error set) when it cannot be read or is too large.
std::optional<std::string> ReadWebBody(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // The size is asked before anything is read, so a file over the limit is not loaded into memory.
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxWebBodyBytes) {
    // Both failures share this branch; ec tells an unreadable file from one that is too large.
    if (error) *error = ec ? "cannot read " + path.string() : path.string() + " is larger than 16 MiB";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    if (error) *error = "cannot read " + path.string();
    return std::nullopt;
  }
  return text.str();
}

}  // namespace

// Makes the final device list; an empty result means failure, with the reason in error if one was
// given. The web files are read first, so a bad path fails before any device is made. Ports and
// credentials come last because they must cover the added decoders too.
std::vector<DemoDevice> DevicesFor(const CommandLineOptions& options, std::string* error) {
  std::optional<std::string> ruleFile;
  std::optional<std::string> webScript;
  if (!options.ruleFile.empty() && !(ruleFile = ReadWebBody(options.ruleFile, error))) return {};
  if (!options.webScript.empty() && !(webScript = ReadWebBody(options.webScript, error))) return {};
  // "--demo" is not looked at here: without a device text the demonstration set is used anyway.
  std::vector<DemoDevice> devices =
      options.devices.empty() ? DemoSet::DemonstrationDevices() : DevicesFromArgument(options.devices, error);
  if (devices.empty()) return {};
  for (DemoDevice& d : devices) {
    if (ruleFile) d.profile.ruleFile = *ruleFile;
    if (webScript) d.profile.webScript = *webScript;
  }
  if (!options.decoders.empty()) {
    std::vector<DemoDevice> decoders = DevicesFromText(options.decoders, error);
    if (decoders.empty()) return {};
    for (size_t i = 0; i < decoders.size(); ++i) {
      DemoDevice& d = decoders[i];
      // DevicesFromText also accepts recorders and cameras; a profile without decode channels
      // gives them away.
      if (d.profile.decodeChannels == 0) {
        if (error) *error = "--decoders takes network decoders (nvd:...) only";
        return {};
      }
      // The decoder text numbers its devices from 1, just as the main list does, so identifiers,
      // serials and MAC addresses would clash. The first added decoder becomes NVD-1 beside SIM-1,
      // and its fifth MAC byte moves to the 0x30 range.
      d.title = d.profile.name = "NVD " + std::to_string(i + 1);
      d.profile.deviceId = "NVD-" + std::to_string(i + 1);
      d.profile.serial = "TVXNVD" + std::to_string(i + 1);
      d.profile.mac[4] = static_cast<uint8_t>(0x30 + (i + 1) / 256);
      devices.push_back(std::move(d));
    }
  }
  // Devices take consecutive ports, so the last one gets firstPort + size - 1: from 65530, six
  // devices end at 65535 and a seventh is refused.
  if (options.firstPort != 0 && static_cast<size_t>(options.firstPort) + devices.size() - 1 > 65535) {
    if (error) *error = "--listen port leaves no room for every device";
    return {};
  }
  for (size_t i = 0; i < devices.size(); ++i) {
    // Overwrites the credentials of every device, those of the demonstration set included.
    devices[i].profile.user = options.user;
    devices[i].profile.password = options.password;
    if (options.firstPort != 0) {
      devices[i].port = static_cast<uint16_t>(options.firstPort + i);
      // A web port past 65535 is left to the system.
      const size_t web = options.firstPort + kWebPortOffset + i;
      devices[i].webPort = web <= 65535 ? static_cast<uint16_t>(web) : 0;
    }
  }
  return devices;
}

// Copies only what belongs to the set as a whole. Credentials and ports travel in the devices from
// DevicesFor, and the faults are set by ApplyFaults.
DemoSet::Settings SetSettingsFor(const CommandLineOptions& options) {
  DemoSet::Settings s;
  s.listenAddress = options.listenAddress;
  s.configFolder = options.configFolder;
  s.searchPort = options.searchPort;
  s.registerAddress = options.registerAddress;
  s.registerPort = options.registerPort;
  s.silenceMs = options.silenceMs;
  s.maxLinks = options.maxLinks;
  s.sharedClip = options.sharedClip;
  return s;
}

// Needs a set whose servers exist already, since it calls them directly. Only faults that were
// asked for are touched; the lines "resume", "accept" and "accept-records" lift the first three
// again through RunCommand.
void ApplyFaults(const CommandLineOptions& options, DemoSet& set) {
  for (size_t i = 0; i < set.size(); ++i) {
    DeviceServer& server = set.server(i);
    if (options.refuseLogins) server.RefuseLogins(options.refuseLogins);
    if (options.stall) server.SetStalled(true);
    if (options.refuseRecords) server.recordings().RefuseRecordQueries(true);
    if (options.dropAfterBytes) server.DropAfterBytes(options.dropAfterBytes);
  }
}

namespace {

// "snapshot <output> <file> [@n]": TV output <output> (1-based) of the nth decoder of the
// set (default the first) as a PNG file.
CommandOutcome Snapshot(DemoSet& set, const std::vector<std::string>& words) {
  CommandOutcome out;
  std::vector<DecoderRole*> decoders;
  for (size_t i = 0; i < set.size(); ++i) {
    // Devices without a decoder role are passed over, so "@2" means the second decoder: in a set
    // of three recorders followed by two decoders it is the fifth device.
    if (DecoderRole* d = set.server(i).decoder()) decoders.push_back(d);
  }
  size_t n = 1;
  size_t count = words.size();
  if (count == 4 && words[3].size() > 1 && words[3][0] == '@') {
    // The upper bound of at least 1 keeps the range valid with an empty list; the second test then
    // refuses the number all the same.
    if (!ParseNumber<size_t>(words[3].substr(1), 1, std::max<size_t>(1, decoders.size()), &n) || decoders.empty()) {
      out.message = "no decoder " + words[3];
      return out;
    }
    --count;
  }
  int output = 0;
  // The words were split at blanks, so a file path holding a space gives too many words and ends
  // here.
  if (count != 3 || !ParseNumber<int>(words[1], 1, 4, &output)) {
    out.message = "snapshot needs <output 1..4> <file> [@<decoder number>]";
    return out;
  }
  // Needed for a command without "@n", which skipped the check above; n - 1 would otherwise index
  // an empty list.
  if (decoders.empty()) {
    out.message = "no decoder in the set";
    return out;
  }
  DecoderRole& decoder = *decoders[n - 1];
  std::string error;
  // Outputs are numbered from 1 in the command and from 0 in the decoder. When the number is too
  // high, WritePng is not called and error stays empty, which selects the "no TV output" message.
  if (output > decoder.outputs() || !decoder.WritePng(output - 1, words[2], &error)) {
    out.message = "snapshot failed: " + (error.empty() ? "no TV output " + words[1] : error);
    return out;
  }
  out.ok = true;
  out.message = "ok snapshot " + words[2];
  return out;
}

}  // namespace

// Runs one line of standard input and returns its answer as text. A device number at the end
// narrows the range first, then the verb and the exact word count choose the action, which runs on
// each device of that range. Arguments are checked before the first device is touched, so a
// refused line changes nothing.
CommandOutcome RunCommand(DemoSet& set, const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  CommandOutcome out;
  // A blank line succeeds without a message.
  if (words.empty()) {
    out.ok = true;
    return out;
  }
  // Must come before the "@n" handling below, because in a snapshot the number counts decoders and
  // not devices.
  if (words[0] == "snapshot") return Snapshot(set, words);
  // A trailing "@n" picks device n (1-based).
  size_t first = 0;
  size_t last = set.size();
  // At least one word must stand before the number, so "@2" alone is taken as a verb and reported
  // as unknown.
  if (words.size() > 1 && words.back().size() > 1 && words.back()[0] == '@') {
    size_t n = 0;
    if (!ParseNumber<size_t>(words.back().substr(1), 1, set.size(), &n)) {
      out.message = "no device " + words.back();
      return out;
    }
    // The range is half open: "@3" gives first = 2 and last = 3, exactly one device.
    first = n - 1;
    last = n;
    // Removed so that the word counts tested below are the same with and without a device number.
    words.pop_back();
  }
  const std::string& verb = words[0];
  const std::string arg = words.size() > 1 ? words[1] : std::string();
  size_t reached = 0;
  // Adds up what the action returns for each device. Actions that return 1 count devices; the
  // others add the count their server call gives back.
  auto each = [&](const std::function<size_t(DeviceServer&)>& action) {
    for (size_t i = first; i < last; ++i) reached += action(set.server(i));
  };
  if (verb == "quit" && words.size() == 1) {
    // The message stays empty; the caller sees the quit flag instead.
    out.ok = out.quit = true;
  } else if (verb == "drop" && words.size() == 1) {
    each([](DeviceServer& s) { return s.DropLinks(); });
  } else if ((verb == "stall" || verb == "resume") && words.size() == 1) {
    each([&](DeviceServer& s) {
      s.SetStalled(verb == "stall");
      return size_t{1};
    });
  } else if (verb == "accept" && words.size() == 1) {
    each([](DeviceServer& s) {
      // An empty reason ends the refusal that "refuse" or "--refuse-logins" set.
      s.RefuseLogins(std::nullopt);
      return size_t{1};
    });
  } else if (verb == "refuse" && words.size() == 2) {
    uint8_t reason = 0;
    if (!ParseNumber<uint8_t>(arg, 0, 6, &reason)) {
      out.message = "refuse needs a reason 0..6";
      return out;
    }
    each([&](DeviceServer& s) {
      s.RefuseLogins(reason);
      return size_t{1};
    });
  } else if ((verb == "refuse-records" || verb == "accept-records") && words.size() == 1) {
    each([&](DeviceServer& s) {
      s.recordings().RefuseRecordQueries(verb == "refuse-records");
      return size_t{1};
    });
  } else if (verb == "malformed" && words.size() == 1) {
    each([](DeviceServer& s) { return s.SendMalformed(); });
  } else if (verb == "oversized" && words.size() == 1) {
    each([](DeviceServer& s) { return s.SendOversized(); });
  } else if (verb == "drop-after" && words.size() == 2) {
    uint64_t bytes = 0;
    if (!ParseNumber<uint64_t>(arg, 0, UINT64_MAX - 1, &bytes)) {
      out.message = "drop-after needs a byte count";
      return out;
    }
    each([&](DeviceServer& s) {
      s.DropAfterBytes(bytes);
      return size_t{1};
    });
  } else if (verb == "drop-live" && words.size() == 2) {
    uint16_t channel = 0;
    if (!ParseNumber<uint16_t>(arg, 1, 255, &channel)) {
      out.message = "drop-live needs a channel number 1..255";
      return out;
    }
    // Channels are numbered from 1 in the command and from 0 in the call, so "drop-live 1" passes
    // 0.
    each([&](DeviceServer& s) { return s.live().DropChannelLinks(channel - 1); });
  } else if (verb == "notify" && words.size() == 3) {
    uint8_t kind = 0;
    std::vector<uint8_t> states;
    // Each character is one state: "0110" gives the four states 0, 1, 1, 0.
    for (char c : words[2]) {
      if (c != '0' && c != '1') {
        out.message = "notify needs states of 0 and 1";
        return out;
      }
      states.push_back(static_cast<uint8_t>(c - '0'));
    }
    if (!ParseNumber<uint8_t>(arg, 1, 255, &kind)) {
      out.message = "notify needs a kind 1..255";
      return out;
    }
    each([&](DeviceServer& s) { return s.SendNotification(kind, states); });
  } else {
    // A known verb with the wrong number of arguments ends here too, such as "refuse" without a
    // reason.
    out.message = "unknown command: " + line;
    return out;
  }
  out.ok = true;
  // With three devices, "stall" answers "ok stall 3", and "stall @2" answers "ok stall 1".
  if (!out.quit) out.message = "ok " + verb + " " + std::to_string(reached);
  return out;
}

}  // namespace tavix::devsim
