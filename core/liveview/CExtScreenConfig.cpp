/*
 * Keeps the list of extra monitors in step with two XML files and the attached displays. LoadFile
 * parses the configuration, joins each monitor to its last output by SystemMonitor id, matches the
 * list to the displays and saves the result. Saving first strips outputs the lookup no longer
 * knows, then writes the last-state file and the configuration. Both documents share one monitor
 * element; only the last-state one adds the task. The lookup and a last-state path must therefore
 * be set before loading, because loading already uses them.
 */
#include "core/liveview/CExtScreenConfig.h"

#include <tinyxml2.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/CMonitorSchemeStore.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/TextConvert.h"

namespace tavix {

namespace {

constexpr size_t kTextBuffer = 1024;  // bytes a written text may take with its terminator

// Missing also covers a file that cannot be opened or is empty, so neither is set aside. LoadFile
// keeps its list for Missing and Bad alike.
enum class FileState { Parsed, Missing, Bad };

// Parses the file; a file that holds bytes and does not parse is set aside.
FileState ParseFile(const std::string& path, tinyxml2::XMLDocument& doc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileState::Missing;
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  if (text.empty()) return FileState::Missing;
  // A document holding just a comment parses without a root element. Parsed promises a root, which
  // LoadFile dereferences unchecked.
  if (doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS && doc.RootElement() != nullptr) {
    return FileState::Parsed;
  }
  const std::string aside = platform::SetFileAside(path);
  if (aside.empty()) {
    TAVIX_LOG_WARN("extended-screen file cannot be parsed and cannot be set aside (" + std::string(std::strerror(errno)) +
                   "): " + path);
  } else {
    TAVIX_LOG_WARN("extended-screen file cannot be parsed; kept as " + aside);
  }
  return FileState::Bad;
}

// A decimal integer attribute; false when missing or not a number.
bool ReadInt(const tinyxml2::XMLElement* e, const char* name, int32_t& out) {
  const char* text = e->Attribute(name);
  if (text == nullptr) return false;
  const char* end = text + std::strlen(text);
  int32_t value = 0;
  const char* first = text;
  // from_chars takes a minus sign but no plus, so a leading plus is skipped here. "+7" gives 7;
  // "7x" fails because the parse stops before the end, and out keeps its old value.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, end, value);
  if (ec != std::errc() || ptr != end || ptr == first) return false;
  out = value;
  return true;
}

// A missing attribute reads as empty text, so a caller cannot tell the two apart.
std::string ReadText(const tinyxml2::XMLElement* e, const char* name, size_t maxChars) {
  const char* text = e->Attribute(name);
  if (text == nullptr) return {};
  return Utf8TruncateChars(Utf8TruncateChars(text, kTextBuffer), maxChars);
}

// The longest text accepted is 1023 bytes. On false the element is unchanged, and the callers then
// drop the whole element rather than write a shortened text.
bool SetText(tinyxml2::XMLElement* e, const char* name, const std::string& value) {
  if (value.size() >= kTextBuffer || !IsValidUtf8(value)) return false;
  e->SetAttribute(name, value.c_str());
  return true;
}

// Fills a local task and moves it out at the end, so one bad number anywhere rejects the task and
// leaves the caller's untouched.
bool ReadTask(const tinyxml2::XMLElement* t, MonitorTask& task) {
  MonitorTask read;
  read.name = ReadText(t, "Name", kTextBuffer);
  if (!ReadInt(t, "Id", read.id) || !ReadInt(t, "WndCount", read.windowCount)) return false;
  for (const auto* w = t->FirstChildElement("Window"); w != nullptr; w = w->NextSiblingElement("Window")) {
    int32_t index = 0;
    if (!ReadInt(w, "Index", index)) return false;
    std::vector<MonitorTaskChannel> channels;
    for (const auto* c = w->FirstChildElement("Channel"); c != nullptr; c = c->NextSiblingElement("Channel")) {
      MonitorTaskChannel ch;
      if (!ReadInt(c, "Id", ch.deviceId) || !ReadInt(c, "Index", ch.channelIndex) ||
          !ReadInt(c, "subStream", ch.streamType) || !ReadInt(c, "presetPos", ch.preset) ||
          !ReadInt(c, "timeSpan", ch.stayTime)) {
        return false;
      }
      channels.push_back(ch);
    }
    // Windows with a negative index or no channels are dropped without failing the task. When an
    // index occurs twice, the later window that has channels replaces the earlier.
    if (index >= 0 && !channels.empty()) read.windows[index] = std::move(channels);
  }
  task = std::move(read);
  return true;
}

// The monitor's element with its SystemMonitor child, or null when a text does not fit.
tinyxml2::XMLElement* MonitorElement(tinyxml2::XMLDocument& doc, const ExtScreenMonitor& m) {
  tinyxml2::XMLElement* e = doc.NewElement("ExtendScreenConfig");
  e->SetAttribute("Index", m.index);
  tinyxml2::XMLElement* sys = doc.NewElement("SystemMonitor");
  if (!SetText(e, "Name", m.name) || !SetText(sys, "Name", m.systemName) || !SetText(sys, "Id", m.systemId)) {
    // sys is not yet a child of e, so deleting e would not take it along; each node is deleted by
    // itself.
    doc.DeleteNode(e);
    doc.DeleteNode(sys);
    return nullptr;
  }
  e->SetAttribute("Enable", m.enable);
  e->InsertEndChild(sys);
  return e;
}

// The task is linked to parent only once complete; on false, parent has gained nothing.
bool AppendTask(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* parent, const MonitorTask& task) {
  tinyxml2::XMLElement* t = doc.NewElement("Task");
  if (!SetText(t, "Name", task.name)) {
    doc.DeleteNode(t);
    return false;
  }
  t->SetAttribute("Id", task.id);
  t->SetAttribute("WndCount", task.windowCount);
  // Just this kind of output carries its own windows. For the others the id, name and window count
  // are enough, as ValidateOutput looks them up by name or id.
  if (task.id == kExtOutputTask) {
    for (const auto& [index, channels] : task.windows) {
      tinyxml2::XMLElement* w = t->InsertNewChildElement("Window");
      w->SetAttribute("Index", index);
      for (const MonitorTaskChannel& ch : channels) {
        tinyxml2::XMLElement* c = w->InsertNewChildElement("Channel");
        c->SetAttribute("Id", ch.deviceId);
        c->SetAttribute("Index", ch.channelIndex);
        c->SetAttribute("subStream", ch.streamType);
        c->SetAttribute("presetPos", ch.preset);
        c->SetAttribute("timeSpan", ch.stayTime);
      }
    }
  }
  parent->InsertEndChild(t);
  return true;
}

std::string Print(const tinyxml2::XMLDocument& doc) {
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating zero, which must not end up in the file; an empty printer
  // gives an empty string.
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

void StartDocument(tinyxml2::XMLDocument& doc) {
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  doc.InsertEndChild(doc.NewElement("TavixExtendScreenConfig"));
}

}  // namespace

CExtScreenConfig::CExtScreenConfig(std::shared_ptr<IMonitorEnumerator> monitors) {
  SetMonitorEnumerator(std::move(monitors));
}

void CExtScreenConfig::SetMonitorEnumerator(std::shared_ptr<IMonitorEnumerator> monitors) {
  // Null selects the application's screens, which keeps monitors_ usable for RefreshMonitors
  // without a check.
  monitors_ = monitors ? std::move(monitors) : std::shared_ptr<IMonitorEnumerator>(MakeScreenMonitorEnumerator());
}

std::string CExtScreenConfig::LastStatePath() const {
  if (!lastStatePath_.empty()) return lastStatePath_;
  // Keeps the slash: "a/b/ExtScrCfg.xml" gives "a/b/ExtScrLastState.xml". A path without a slash
  // gives the bare file name.
  const size_t slash = path_.find_last_of('/');
  return (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + "ExtScrLastState.xml";
}

int CExtScreenConfig::Load(const std::string& path) { return LoadFile(path) == 0 ? 0 : -1; }

int CExtScreenConfig::LoadFile(const std::string& path) {
  // Must be stored before the last-state file is read, since LastStatePath may derive its folder
  // from it.
  path_ = path;
  tinyxml2::XMLDocument cfg;
  if (ParseFile(path, cfg) == FileState::Parsed) {
    tinyxml2::XMLDocument last;
    const bool haveLast = ParseFile(LastStatePath(), last) == FileState::Parsed;
    std::vector<ExtScreenMonitor> list;
    for (const auto* e = cfg.RootElement()->FirstChildElement("ExtendScreenConfig"); e != nullptr;
         e = e->NextSiblingElement("ExtendScreenConfig")) {
      ExtScreenMonitor m;
      const tinyxml2::XMLElement* sys = e->FirstChildElement("SystemMonitor");
      // An entry lacking either number or its SystemMonitor is skipped. If its display is
      // attached, the refresh below adds it again as a new monitor.
      if (!ReadInt(e, "Index", m.index) || !ReadInt(e, "Enable", m.enable) || sys == nullptr) continue;
      m.name = ReadText(e, "Name", kExtMonitorNameChars);
      m.systemName = ReadText(sys, "Name", kExtSystemNameChars);
      m.systemId = ReadText(sys, "Id", kExtSystemIdChars);
      bool read = false;
      if (haveLast) {
        for (const auto* s = last.RootElement()->FirstChildElement("ExtendScreenConfig"); s != nullptr;
             s = s->NextSiblingElement("ExtendScreenConfig")) {
          const tinyxml2::XMLElement* ssys = s->FirstChildElement("SystemMonitor");
          // The first entry with the same id ends the search, even when it has no readable task.
          if (ssys == nullptr || ReadText(ssys, "Id", kExtSystemIdChars) != m.systemId) continue;
          if (const tinyxml2::XMLElement* t = s->FirstChildElement("Task")) read = ReadTask(t, m.output);
          break;
        }
      }
      // Covers an absent last-state file, an unknown monitor and a rejected task alike.
      if (!read) m.output = NoExtScreenOutput();
      list.push_back(std::move(m));
    }
    monitors_list_ = std::move(list);
  }
  RefreshMonitors(true);
  Save(path_);
  return 0;
}

// Rebuilds the list in display order. Index is the display's position plus one, so it can change
// when displays come or go; entries whose display is gone drop out. Without addNew, unknown
// displays are ignored but still take up a number.
void CExtScreenConfig::RefreshMonitors(bool addNew) {
  const std::vector<ExtScreenDisplay> displays = monitors_->EnumExtraMonitors();
  if (displays.empty()) {
    monitors_list_.clear();
    return;
  }
  // Searches the old list, which stays in place until next replaces it at the end, so the returned
  // pointers hold throughout the loop.
  auto listed = [this](const std::string& id) -> ExtScreenMonitor* {
    for (ExtScreenMonitor& m : monitors_list_) {
      if (m.systemId == id) return &m;
    }
    return nullptr;
  };
  // The enabled monitors that stay are counted before any is added, wherever they stand in the
  // display order. With two enabled and two new displays, the first new one is enabled (2 < 3) and
  // the second is not (3 < 3 fails).
  int enabled = 0;
  for (const ExtScreenDisplay& d : displays) {
    if (const ExtScreenMonitor* m = listed(d.id); m != nullptr && m->enable != 0) ++enabled;
  }
  std::vector<ExtScreenMonitor> next;
  for (size_t j = 0; j < displays.size(); ++j) {
    const ExtScreenDisplay& d = displays[j];
    const int32_t index = static_cast<int32_t>(j) + 1;
    if (ExtScreenMonitor* kept = listed(d.id)) {
      kept->index = index;
      kept->rect = d.rect;
      next.push_back(*kept);
    } else if (addNew) {
      ExtScreenMonitor m;
      m.index = index;
      m.name = Utf8TruncateChars(Tr("Extend Screen") + " " + std::to_string(index), kExtMonitorNameChars);
      m.systemName = Utf8TruncateChars(d.name, kExtSystemNameChars);
      m.systemId = Utf8TruncateChars(d.id, kExtSystemIdChars);
      m.rect = d.rect;
      m.output = NoExtScreenOutput();
      m.enable = enabled < 3 ? 1 : 0;
      if (m.enable != 0) ++enabled;
      next.push_back(std::move(m));
    }
  }
  monitors_list_ = std::move(next);
}

// Chooses the check by the output's id: own windows are tested channel by channel, a project by
// its name, and any other id except none as a stored task's id. Without the matching lookup the
// output stays as it is.
void CExtScreenConfig::ValidateOutput(ExtScreenMonitor& m) const {
  MonitorTask& out = m.output;
  // Resets the whole output, so no name, window count or windows of the lost task remain.
  auto none = [&out] {
    out = MonitorTask{};
    out.id = kExtOutputNone;
  };
  if (out.id == kExtOutputTask) {
    if (!lookup_.channelCount) return;  // no device table to check against
    for (auto it = out.windows.begin(); it != out.windows.end();) {
      std::vector<MonitorTaskChannel>& list = it->second;
      // An unknown device counts as -1 and loses its channels. With a count of 4, indexes 0 to 3
      // stay.
      std::erase_if(list, [this](const MonitorTaskChannel& ch) {
        const int count = lookup_.channelCount ? lookup_.channelCount(ch.deviceId) : -1;
        return count < 0 || ch.channelIndex < 0 || ch.channelIndex >= count;
      });
      // A window left empty is removed as well, while windowCount keeps its value. erase returns
      // the next window, so the iterator stays valid.
      it = list.empty() ? out.windows.erase(it) : std::next(it);
    }
  } else if (lookup_.schemes == nullptr) {
    return;  // no store to check against
  } else if (out.id == kExtOutputProject) {
    if (lookup_.schemes->ProjectExists(out.name) == 0) none();
  } else if (out.id != kExtOutputNone) {
    std::vector<MonitorTask> found;
    lookup_.schemes->GetTaskById(out.id, found);
    if (found.empty()) none();
  }
}

std::string CExtScreenConfig::ConfigText() const {
  tinyxml2::XMLDocument doc;
  StartDocument(doc);
  for (const ExtScreenMonitor& m : monitors_list_) {
    // A monitor whose texts are refused is left out; the others are still written.
    if (tinyxml2::XMLElement* e = MonitorElement(doc, m)) doc.RootElement()->InsertEndChild(e);
  }
  return Print(doc);
}

std::string CExtScreenConfig::LastStateText() const {
  tinyxml2::XMLDocument doc;
  StartDocument(doc);
  for (const ExtScreenMonitor& m : monitors_list_) {
    tinyxml2::XMLElement* e = MonitorElement(doc, m);
    if (e == nullptr) continue;
    if (!AppendTask(doc, e, m.output)) {
      // e is not in the tree yet, so deleting it with its SystemMonitor child leaves the document
      // as it was.
      doc.DeleteNode(e);
      continue;
    }
    doc.RootElement()->InsertEndChild(e);
  }
  return Print(doc);
}

int CExtScreenConfig::Save(const std::string& path) {
  // A new path is kept for later saves and, unless a last-state path was set, moves that file too.
  if (!path.empty()) path_ = path;
  if (path_.empty()) return -1;
  // Changes the list in memory, not just the written text, and must come before both texts are
  // built.
  for (ExtScreenMonitor& m : monitors_list_) ValidateOutput(m);
  platform::WriteFileAtomically(LastStatePath(), LastStateText());
  return platform::WriteFileAtomically(path_, ConfigText()) ? 0 : -1;
}

// The pointer leads into the list and is invalid once the list is replaced, loaded or refreshed.
ExtScreenMonitor* CExtScreenConfig::FindMonitor(const std::string& systemId) {
  for (ExtScreenMonitor& m : monitors_list_) {
    if (m.systemId == systemId) return &m;
  }
  return nullptr;
}

int CExtScreenConfig::SetMonitors(const std::vector<ExtScreenMonitor>& monitors) {
  monitors_list_ = monitors;
  Save();
  return 0;
}

// index is a position in the list from 0, whereas the number shown is the monitor's own index. A
// position past the end shows nothing.
void CExtScreenConfig::ShowMonitorNumbers(int index) {
  if (overlay_ == nullptr) return;
  if (index >= 0 && static_cast<size_t>(index) >= monitors_list_.size()) return;
  for (size_t i = 0; i < monitors_list_.size(); ++i) {
    if (index >= 0 && i != static_cast<size_t>(index)) continue;
    overlay_->ShowMonitorNumber(monitors_list_[i].rect, monitors_list_[i].index);
  }
}

}  // namespace tavix
