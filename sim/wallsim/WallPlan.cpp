/*
 * Turns plan text into a checked Plan in one pass: ParsePlan walks the XML tasks, then their
 * windows and channels, then the project. Errors come in two kinds. A structural one ends the
 * parse with a fixed reason, while a bad channel source only sets that item's problem, so the rest
 * of the plan still runs. Tasks are read before project items because each item is looked up among
 * them. The functions keep no state between calls.
 */
#include "sim/wallsim/WallPlan.h"

#include <arpa/inet.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace tavix::wallsim {
namespace {

// Accepts a whole decimal number within low to high. errno is cleared first because strtoll sets
// it on overflow but never resets it. Trailing text such as "12x" fails through *end. On failure
// *out is untouched, so callers keep their defaults.
bool ReadLong(const char* text, long long low, long long high, long long* out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

// "address@port@user@password$channel"; user and password hold neither '@' nor '$'.
void ReadDevInfo(const char* devInfo, PlanChannel& item) {
  const std::string text = devInfo ? devInfo : "";
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find('@', from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  // Exactly four parts are required, so a further '@' makes the text unreadable; the short circuit
  // below relies on this before it indexes parts. For "h@8000@u@p$3" the last '$' is at 1 of
  // "p$3", giving password "p" and channel 3.
  const size_t dollar = parts.size() == 4 ? parts[3].rfind('$') : std::string::npos;
  long long port = 0, channel = 0;
  if (dollar == std::string::npos || !ReadLong(parts[1].c_str(), 1, 65535, &port) ||
      !ReadLong(parts[3].substr(dollar + 1).c_str(), 0, 254, &channel)) {
    item.problem = "the device info cannot be read";
    return;
  }
  item.address = parts[0];
  item.port = static_cast<uint16_t>(port);
  item.user = parts[2];
  item.password = parts[3].substr(0, dollar);
  item.channel = static_cast<int>(channel);
  if (!IsLoopbackAddress(item.address)) item.problem = "refused: address outside 127.0.0.0/8";
}

}  // namespace

// inet_pton takes only dotted IPv4 text, so host names fail here without a lookup. ntohl puts the
// first octet in the top byte, which the shift isolates.
bool IsLoopbackAddress(const std::string& address) {
  in_addr a{};
  if (inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
  return (ntohl(a.s_addr) >> 24) == 127;
}

// The first task with the id wins when ids repeat. The pointer refers into tasks, so it is valid
// only while this Plan lives and tasks is not changed.
const PlanTask* Plan::Task(uint32_t id) const {
  for (const PlanTask& t : tasks) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

std::optional<Plan> ParsePlan(const std::string& text, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return std::nullopt;
  };
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return fail("the plan is not XML");
  const tinyxml2::XMLElement* root = doc.FirstChildElement("MonitorScheme");
  if (root == nullptr) return fail("the plan has no MonitorScheme");
  Plan plan;
  const tinyxml2::XMLElement* tasks = root->FirstChildElement("Tasks");
  for (auto* t = tasks ? tasks->FirstChildElement("Task") : nullptr; t; t = t->NextSiblingElement("Task")) {
    long long id = 0, windows = 0;
    if (!ReadLong(t->Attribute("id"), 0, UINT32_MAX, &id)) return fail("a task without a valid id");
    if (!ReadLong(t->Attribute("windows"), 1, kMaxPlanWindows, &windows)) return fail("a task's window count is outside 1 to 64");
    PlanTask task;
    task.id = static_cast<uint32_t>(id);
    // Sized before the windows are read, so a window the text leaves out stays as an empty entry,
    // and a repeated number adds its items to the same entry.
    task.windows.resize(static_cast<size_t>(windows));
    for (auto* w = t->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
      long long number = 0;
      if (!ReadLong(w->Attribute("wndNO"), 1, windows, &number)) return fail("a window number outside its task");
      PlanWindow& window = task.windows[static_cast<size_t>(number - 1)];
      for (auto* c = w->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
        PlanChannel item;
        long long value = 0;
        // A missing or unreadable value keeps the default of 1 second, and 0 is raised to 1. The
        // extra stream below likewise stays 0 for a value such as 3.
        if (ReadLong(c->Attribute("timeSpan"), 0, UINT32_MAX, &value)) item.staySeconds = static_cast<uint32_t>(std::max<long long>(1, value));
        if (ReadLong(c->Attribute("subStream"), 0, 2, &value)) item.subStream = static_cast<int>(value);
        ReadDevInfo(c->Attribute("devInfo"), item);
        window.items.push_back(std::move(item));
      }
    }
    plan.tasks.push_back(std::move(task));
  }
  if (plan.tasks.empty()) return fail("the plan has no task");
  const tinyxml2::XMLElement* projects = root->FirstChildElement("Projects");
  const tinyxml2::XMLElement* project = projects ? projects->FirstChildElement("Project") : nullptr;
  for (auto* i = project ? project->FirstChildElement("ITask") : nullptr; i; i = i->NextSiblingElement("ITask")) {
    long long id = 0, begin = 0;
    if (!ReadLong(i->Attribute("id"), 0, UINT32_MAX, &id) || !ReadLong(i->Attribute("beginTime"), 0, UINT32_MAX, &begin)) {
      return fail("a project item without a valid id or begin time");
    }
    if (plan.Task(static_cast<uint32_t>(id)) == nullptr) return fail("a project item names no task");
    // The begin time is a full timestamp, of which only the local time of day is kept: 08:30:15
    // gives 28800 + 1800 + 15 = 30615, whatever the date.
    const time_t seconds = static_cast<time_t>(begin);
    tm local{};
    localtime_r(&seconds, &local);
    plan.project.push_back({static_cast<uint32_t>(id), local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec});
  }
  // Stable, so items starting at the same second keep their order in the text.
  std::stable_sort(plan.project.begin(), plan.project.end(),
                   [](const PlanStart& a, const PlanStart& b) { return a.secondOfDay < b.secondOfDay; });
  return plan;
}

}  // namespace tavix::wallsim
