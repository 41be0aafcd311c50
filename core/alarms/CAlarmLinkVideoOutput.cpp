/*
 * Mirrors the alarm-link windows onto one display of a decoder or decoder server, following a
 * small rule held in memory and kept in an XML file. SetOutput stores a rule, saves it and calls
 * Refresh, which takes a snapshot of the windows and sends it through OutputWindows to the branch
 * for the target's type. Login and removal events compare their id with the rule and then resend
 * or clear it. Methods copy the rule, host pointer or runner under mutex_ and release it before
 * calling out, so a slow or re-entrant host call cannot block or deadlock on it.
 */
#include "core/alarms/CAlarmLinkVideoOutput.h"

#include <tinyxml2.h>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace tavix {

namespace {

// Channel numbers from this value up are left out of a decoder server's plan; 999 is the last one
// that can be sent.
constexpr int kMultiPlayChannel = 1000;

// Backslashes are turned first, so one prefix test covers both spellings: ".\rule.xml" becomes
// "./rule.xml" and then the program folder followed by "rule.xml". No separator is added in
// between, so the folder text has to bring its own. Other paths only get their slashes changed.
std::string ResolvePath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.rfind("./", 0) == 0) path = platform::ProgramFolder() + path.substr(2);
  return path;
}

// Names a window in log lines by numbers alone, which keeps the camera's address, user and
// password out of the log.
std::string WindowText(int window, const AlarmOutputWindow& source) {
  return "alarm window " + std::to_string(window) + " (device " + std::to_string(source.deviceId) + ", channel " +
         std::to_string(source.channel) + ")";
}

}  // namespace

CAlarmLinkVideoOutput::~CAlarmLinkVideoOutput() = default;

void CAlarmLinkVideoOutput::SetHost(IAlarmLinkVideoOutputHost* host) {
  std::lock_guard lock(mutex_);
  host_ = host;
}

void CAlarmLinkVideoOutput::SetRunner(Runner runner) {
  std::lock_guard lock(mutex_);
  runner_ = std::move(runner);
}

// The name is stored before reading and stays when Load fails, so a first start without a file
// still leaves Save a place to write.
int CAlarmLinkVideoOutput::LoadFile(const std::string& fileName) {
  const std::string path = ResolvePath(fileName);
  {
    std::lock_guard lock(mutex_);
    fileName_ = path;
  }
  return Load(path);
}

// The reset comes first and the new rule is stored only after a complete read, so a missing or
// broken file leaves "no target" rather than the previous one. Parsing runs without the lock; a
// reader in that interval also sees no target.
int CAlarmLinkVideoOutput::Load(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    rule_ = Rule{};
  }
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(ResolvePath(path).c_str()) != tinyxml2::XML_SUCCESS) return -1;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("AlarmLinkVideoOutput");
  if (root == nullptr) return -1;
  Rule read;
  // A missing or non-numeric attribute takes the given default. Without a usable DeviceType the
  // rule therefore has type -1 and sends nothing, though Load still returns 0.
  read.type = root->IntAttribute("DeviceType", -1);
  read.id = root->IntAttribute("DeviceId", 0);
  read.display = root->IntAttribute("DisplayIndex", 0);
  std::lock_guard lock(mutex_);
  rule_ = read;
  return 0;
}

int CAlarmLinkVideoOutput::Save(const std::string& path) {
  // Taken before the rule is copied, so of two overlapping saves the later one copies the rule
  // after the earlier has finished writing, and the file ends with the newer rule. Keep the order
  // saveMutex_, then mutex_.
  std::lock_guard saving(saveMutex_);
  std::string target;
  Rule rule;
  {
    std::lock_guard lock(mutex_);
    target = path.empty() ? fileName_ : ResolvePath(path);
    rule = rule_;
  }
  if (target.empty()) return -1;
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\""));
  tinyxml2::XMLElement* root = doc.NewElement("AlarmLinkVideoOutput");
  root->SetAttribute("DeviceType", rule.type);
  root->SetAttribute("DeviceId", rule.id);
  root->SetAttribute("DisplayIndex", rule.display);
  doc.InsertEndChild(root);
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating zero, which must not reach the file: 121 reported bytes give
  // 120 bytes of text.
  const std::string_view text(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
  return platform::WriteFileAtomically(target, text) ? 0 : -1;
}

CAlarmLinkVideoOutput::Rule CAlarmLinkVideoOutput::CurrentRule() {
  std::lock_guard lock(mutex_);
  return rule_;
}

// Works on one copy, so the three values belong to the same rule even while another thread changes
// it. A stored type 0 with id 7 is reported as (-1, 0, 0).
void CAlarmLinkVideoOutput::GetOutput(int& type, int& id, int& display) {
  const Rule rule = CurrentRule();
  if (rule.type < 1) {
    type = -1;
    id = 0;
    display = 0;
    return;
  }
  type = rule.type;
  id = rule.id;
  display = rule.display;
}

// The comparison and the store share one lock, so of two simultaneous calls with the same new
// values one gets -1 and does not save again. The lock must be released before Save, Log and
// Refresh, since each takes the same non-recursive mutex.
int CAlarmLinkVideoOutput::SetOutput(int type, int id, int display) {
  {
    std::lock_guard lock(mutex_);
    if (rule_.type == type && rule_.id == id && rule_.display == display) return -1;
    rule_ = Rule{type, id, display};
  }
  const int saved = Save();
  // A failed save does not stop the output: the new rule is already in force and is still sent
  // below.
  if (saved != 0) Log("alarm video output rule: the file could not be written");
  Refresh();
  return saved == 0 ? 0 : -2;
}

int CAlarmLinkVideoOutput::Refresh() {
  const Rule rule = CurrentRule();
  if (rule.type < 1) return -1;
  Runner runner;
  {
    std::lock_guard lock(mutex_);
    runner = runner_;
  }
  // Window -1 means the whole set, sent on the calling thread.
  if (!runner) return Output(rule.type, rule.id, rule.display, -1);
  std::vector<AlarmOutputWindow> windows = SnapshotWindows();
  // The task carries its own copies of rule and windows, so later changes don't affect it. It also
  // holds this pointer, so the object must outlive any task the runner has yet to run. The result
  // says only whether the task was accepted, not whether the decoder was reached.
  const bool taken = runner([this, rule, windows = std::move(windows)] {
    OutputWindows(rule.type, rule.id, rule.display, 0, false, windows);
  });
  return taken ? 0 : -1;
}

std::vector<AlarmOutputWindow> CAlarmLinkVideoOutput::SnapshotWindows() {
  IAlarmLinkVideoOutputHost* host = nullptr;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  std::vector<AlarmOutputWindow> windows;
  if (host == nullptr) return windows;
  const int count = host->AlarmWindowCount();
  for (int i = 0; i < count; ++i) windows.push_back(host->AlarmWindow(i));
  return windows;
}

// Turns the window number into a start and a flag: -1 becomes first 0 with single false, while 3
// becomes first 3 with single true.
int CAlarmLinkVideoOutput::Output(int type, int id, int display, int window) {
  const std::vector<AlarmOutputWindow> windows = SnapshotWindows();
  return OutputWindows(type, id, display, window < 0 ? 0 : window, window >= 0, windows);
}

int CAlarmLinkVideoOutput::OutputWindows(int type, int id, int display, int firstWindow, bool single,
                                         const std::vector<AlarmOutputWindow>& windows) {
  IAlarmLinkVideoOutputHost* host = nullptr;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  // Asked again at sending time, because a queued task may run after the host or the dialog
  // setting has changed.
  if (host == nullptr || host->ExclusiveAlarmWindow() == 0) return -1;
  // An empty window list is a success when the whole set was asked for, but a single window that
  // does not exist is an error.
  if (firstWindow < 0 || static_cast<size_t>(firstWindow) >= windows.size()) return single ? -1 : 0;
  if (type == kDecoder) return OutputToDecoder(*host, id, display, firstWindow, single, windows);
  if (type == kDecoderServer) return OutputToServer(*host, id, display, firstWindow, single, windows);
  return -1;
}

int CAlarmLinkVideoOutput::OutputToDecoder(IAlarmLinkVideoOutputHost& host, int id, int display, int first, bool single,
                                           const std::vector<AlarmOutputWindow>& windows) {
  const AlarmOutputDecoder decoder = host.Decoder(id);
  // The id comparison rejects a lookup that found nothing; id 0 needs its own test because a
  // not-found record also carries 0.
  if (decoder.id != id || id == 0 || !decoder.loggedIn || decoder.displayCount < 1 || decoder.decodeChannelCount < 1) {
    return -1;
  }
  if (display < 0 || display >= decoder.displayCount) return -1;
  // With as many decode channels as displays, each display has one picture; otherwise four
  // consecutive channels are assumed per display. Display 2 of a decoder with 4 displays thus
  // starts at channel 2 when it has 4 channels, and at channel 8 when it has 16.
  const int perDisplay = decoder.decodeChannelCount == decoder.displayCount ? 1 : 4;
  int used = 0;
  const size_t end = single ? static_cast<size_t>(first) + 1 : windows.size();
  for (size_t w = static_cast<size_t>(first); w < end && used < perDisplay; ++w) {
    const AlarmOutputWindow& source = windows[w];
    if (!source.showsVideo) continue;
    const AlarmOutputCamera camera = host.Camera(source.deviceId);
    if (camera.id == 0) continue;
    const int window = static_cast<int>(w);
    if (camera.loginType == 2) {
      Log("decoder output skips " + WindowText(window, source) + ": the camera is reached through the device proxy");
      continue;
    }
    // Exactly 16 characters still fit. Longer texts are skipped rather than cut, since a shortened
    // address or password would name another camera or fail to log in.
    if (camera.address.size() > DecodeChannelSource::kDecoderFieldMax ||
        camera.user.size() > DecodeChannelSource::kDecoderFieldMax ||
        camera.password.size() > DecodeChannelSource::kDecoderFieldMax) {
      Log("decoder output skips " + WindowText(window, source) + ": a camera field is longer than the decoder's 16");
      continue;
    }
    DecodeChannelSource entry;
    entry.address = camera.address;
    entry.port = camera.port;
    entry.user = camera.user;
    entry.password = camera.password;
    entry.channel = source.channel;
    entry.streamType = source.streamType;
    entry.enable = 1;
    // Follows the number of channels filled, not the window number, so skipped windows leave no
    // gaps: if window 0 shows no video, window 1 takes the display's first channel.
    const int decodeChannel = display * perDisplay + used;
    if (decodeChannel >= decoder.decodeChannelCount) break;
    // A failed channel is not counted, so the next window tries the same one.
    if (host.SetDecodeChannel(id, decodeChannel, entry) == 0) ++used;
  }
  return 0;
}

int CAlarmLinkVideoOutput::OutputToServer(IAlarmLinkVideoOutputHost& host, int id, int display, int first, bool single,
                                          const std::vector<AlarmOutputWindow>& windows) {
  const AlarmOutputServer server = host.Server(id);
  if (server.id != id || id == 0 || !server.loggedIn || server.displayCount < 1) return -1;
  if (display < 0 || display >= server.displayCount) return -1;
  std::vector<ServerWindowItem> items;
  const size_t end = single ? static_cast<size_t>(first) + 1 : windows.size();
  for (size_t w = static_cast<size_t>(first); w < end; ++w) {
    const AlarmOutputWindow& source = windows[w];
    if (!source.showsVideo || source.channel >= kMultiPlayChannel) continue;
    const AlarmOutputCamera camera = host.Camera(source.deviceId);
    if (camera.id == 0) continue;
    const int window = static_cast<int>(w);
    if (camera.address.size() > ServerWindowItem::kServerFieldMax ||
        camera.user.size() > ServerWindowItem::kServerFieldMax ||
        camera.password.size() > ServerWindowItem::kServerFieldMax) {
      Log("decoder-server output skips " + WindowText(window, source) + ": a camera field is too long");
      continue;
    }
    ServerWindowItem item;
    item.address = camera.address;
    item.port = camera.port;
    item.user = camera.user;
    item.password = camera.password;
    item.channel = source.channel;
    item.streamType = source.streamType;
    // A single window is sent as number 0, whatever its place in the dialog; in a full plan each
    // keeps its own number.
    item.window = single ? 0 : window;
    items.push_back(std::move(item));
  }
  // Filled in after the loop because the number of items is known only once unsuitable windows
  // have been skipped.
  for (ServerWindowItem& item : items) item.windowCount = static_cast<int32_t>(items.size());
  // With nothing to show no plan is sent, so the server's present plan is left alone.
  if (items.empty()) return 0;
  return host.SetServerPlan(id, display, items) == 0 ? 0 : -1;
}

// Output to a decoder that is not logged in is refused, so the login is the moment to send again.
// Type and id are both compared because the rule may point to a decoder server with the same
// number.
void CAlarmLinkVideoOutput::OnDecoderLogin(int id) {
  const Rule rule = CurrentRule();
  if (rule.type == kDecoder && rule.id == id) Refresh();
}

void CAlarmLinkVideoOutput::OnDecoderServerLogin(int id) {
  const Rule rule = CurrentRule();
  if (rule.type == kDecoderServer && rule.id == id) Refresh();
}

// Clearing goes through SetOutput so that the file forgets the device too; its Refresh then stops
// at type -1 without a device call.
void CAlarmLinkVideoOutput::OnDecoderRemoved(int id) {
  const Rule rule = CurrentRule();
  if (rule.type == kDecoder && rule.id == id) SetOutput(-1, 0, 0);
}

void CAlarmLinkVideoOutput::OnDecoderServerRemoved(int id) {
  const Rule rule = CurrentRule();
  if (rule.type == kDecoderServer && rule.id == id) SetOutput(-1, 0, 0);
}

std::vector<AlarmOutputDecoder> CAlarmLinkVideoOutput::GetDecoders() {
  IAlarmLinkVideoOutputHost* host = nullptr;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  return host != nullptr ? host->Decoders() : std::vector<AlarmOutputDecoder>{};
}

std::vector<AlarmOutputServer> CAlarmLinkVideoOutput::GetServers() {
  IAlarmLinkVideoOutputHost* host = nullptr;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  return host != nullptr ? host->Servers() : std::vector<AlarmOutputServer>{};
}

std::string CAlarmLinkVideoOutput::FileName() {
  std::lock_guard lock(mutex_);
  return fileName_;
}

// Takes mutex_ itself, so a caller must have released it.
void CAlarmLinkVideoOutput::Log(const std::string& line) {
  IAlarmLinkVideoOutputHost* host = nullptr;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  if (host != nullptr) host->Log(line);
}

}  // namespace tavix
