/*
 * Keeps record plans by channel and time templates by name, loads and saves both as XML, and sorts
 * the channels into those that must record at a given time and those that need not. A plan names
 * one template for each week day; its periods and flags are copies derived from those templates,
 * renewed by AddPlan and GetAllPlans, while CheckSchedule renews only the current day's periods.
 * Load has to run before the built-in templates exist. The plan lock is taken before the template
 * lock, and RemoveDevice calls Save with the plan lock held, so that lock must let its own thread
 * enter again.
 */
#include "core/schedules/CRecordScheme.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kLeadSeconds = 10;  // a period counts from this long before its begin
// A larger file is reported as EFBIG, which Load treats as unreadable, so saves are refused
// instead of replacing it.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

// Load answers each of these differently: a missing file gives the defaults, an empty one keeps
// the templates, and an unreadable one blocks saving.
enum class FileStatus { Ok, Missing, Empty, Unreadable };

// The whole regular file; Unreadable (with errno kept in error) for anything else.
FileStatus ReadStoreFile(const std::string& path, std::string& text, int& error) {
  text.clear();
  error = 0;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the file type
  // check below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    // Only ENOENT counts as missing. Any other failure, such as EACCES, may hide an existing file
    // that a later save must not replace.
    return error == ENOENT ? FileStatus::Missing : FileStatus::Unreadable;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  } else if (info.st_size > kMaxFileBytes) {
    error = EFBIG;
  }
  char buffer[16384];
  while (error == 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is tried again; a result of 0 is the end of the file and
    // leaves error at 0.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (error != 0) {
    // Drops what was read before the failure, so a partial file is never parsed as a whole one.
    text.clear();
    return FileStatus::Unreadable;
  }
  return text.empty() ? FileStatus::Empty : FileStatus::Ok;
}

std::string ResolvePath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.rfind("./", 0) == 0) {
    size_t skip = 2;
    while (skip < path.size() && path[skip] == '/') ++skip;
    // All slashes after the dot are dropped and no separator is added, so the program folder's
    // text has to bring its own: ".\data\a.xml" becomes that folder followed by "data/a.xml".
    path = platform::ProgramFolder() + path.substr(skip);
  }
  return path;
}

// Files of older versions hold names in a single-byte code page: bytes that are not UTF-8
// are read as Latin-1.
std::string ReadName(const char* value) {
  const std::string text = value != nullptr ? value : "";
  if (IsValidUtf8(text)) return text;
  std::string out;
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and pass
  // the ASCII test.
  for (const unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Splits the byte into a two-byte UTF-8 sequence: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
      // 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A decimal attribute: leading blanks, a sign, digits up to the first other character,
// taken modulo 2^32. False when it is missing.
bool ReadInt(const tinyxml2::XMLElement* element, const char* name, int32_t& out) {
  const char* text = element->Attribute(name);
  // out is left alone here, which ReadPlan relies on to carry the previous day or period index
  // forward.
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  // Unsigned arithmetic makes an overflow wrap instead of being undefined: "4294967297" gives 1.
  // Text without digits gives 0 and still counts as present.
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  out = static_cast<int32_t>(value);
  return true;
}

int32_t IntOr0(const tinyxml2::XMLElement* element, const char* name) {
  int32_t value = 0;
  ReadInt(element, name, value);
  return value;
}

bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

// Reads hour and minute attributes into the period (a missing one keeps the period's value
// when keepMissing, else reads as 0). False, period untouched, when one is out of range.
bool ReadPeriod(const tinyxml2::XMLElement* element, bool keepMissing, RecordPeriod& period) {
  int32_t values[4] = {period.fromHour, period.fromMinute, period.toHour, period.toMinute};
  const char* names[4] = {"FHour", "FMinute", "THour", "TMinute"};
  // Exclusive upper bounds, so 24:00 is refused and the latest time is 23:59.
  const int32_t bounds[4] = {24, 60, 24, 60};
  for (int i = 0; i < 4; ++i) {
    if (!ReadInt(element, names[i], values[i]) && !keepMissing) values[i] = 0;
    if (!InRange(values[i], bounds[i])) return false;
  }
  // Narrowing comes after the range checks, since 256 would otherwise turn into 0. Writing all
  // four fields at once, at the end, keeps a refused period from being half changed.
  period = RecordPeriod{static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]),
                        static_cast<uint8_t>(values[2]), static_cast<uint8_t>(values[3])};
  return true;
}

void WarnSkipped(const std::string& path, const char* element, const std::string& why) {
  TAVIX_LOG_WARN("record plan file " + path + ": " + element + " skipped, " + why);
}

// Builds a plan from its element alone. The "Enable" attributes that Save writes are not read; the
// flags are worked out again from the periods in the file.
RecordTaskInfo ReadPlan(const tinyxml2::XMLElement* info, const std::string& path) {
  RecordTaskInfo plan;
  plan.deviceId = IntOr0(info, "DevID");
  plan.channelIndex = IntOr0(info, "ChannelIndex");
  bool anyPeriod = false;
  int32_t day = 0;  // a day without "WeekDay" is the previous one
  for (const tinyxml2::XMLElement* dayInfo = info->FirstChildElement("WeekDayInfo"); dayInfo != nullptr;
       dayInfo = dayInfo->NextSiblingElement("WeekDayInfo")) {
    // After WeekDay 3, an element without the attribute is day 3 again. An out-of-range value
    // carries over too, so such an element following WeekDay 9 is also skipped.
    ReadInt(dayInfo, "WeekDay", day);
    if (!InRange(day, kRecordWeekDays)) {
      WarnSkipped(path, "WeekDayInfo", "week day " + std::to_string(day) + " is outside 0..6");
      continue;
    }
    const size_t d = static_cast<size_t>(day);
    // The template id is kept even when the day lists no usable period, so a later refresh can
    // still fill the day from the template.
    plan.dayTemplate[d] = IntOr0(dayInfo, "ID");
    bool anyInDay = false;
    int32_t index = 0;  // a period without "PeriodIndex" is the previous one
    for (const tinyxml2::XMLElement* item = dayInfo->FirstChildElement("PeriodList"); item != nullptr;
         item = item->NextSiblingElement("PeriodList")) {
      ReadInt(item, "PeriodIndex", index);
      if (!InRange(index, kRecordDayPeriods)) {
        WarnSkipped(path, "PeriodList", "period index " + std::to_string(index) + " is outside 0..5");
        continue;
      }
      RecordPeriod& period = plan.periods[d][static_cast<size_t>(index)];
      if (!ReadPeriod(item, false, period)) {
        WarnSkipped(path, "PeriodList", "a time is out of range");
        continue;
      }
      anyInDay = anyInDay || !period.IsEmpty();
    }
    plan.dayEnable[d] = anyInDay ? 1 : 0;
    anyPeriod = anyPeriod || anyInDay;
  }
  plan.enable = anyPeriod ? 1 : 0;
  return plan;
}

bool IsBuiltInName(const std::string& name) { return name == kEmptyTempletName || name == kFullDayTempletName; }

void WritePeriod(tinyxml2::XMLElement* element, int index, const RecordPeriod& period) {
  element->SetAttribute("PeriodIndex", index);
  element->SetAttribute("FHour", static_cast<int>(period.fromHour));
  element->SetAttribute("FMinute", static_cast<int>(period.fromMinute));
  element->SetAttribute("THour", static_cast<int>(period.toHour));
  element->SetAttribute("TMinute", static_cast<int>(period.toMinute));
}

// Whether the period is active at now (seconds of the day).
bool PeriodActive(const RecordPeriod& period, int64_t now) {
  // For 08:00 to 18:00, begin is 28800 and end is 64800 + 59 = 64859, so the period is active from
  // 07:59:50 to 18:00:59.
  const int64_t begin = period.fromHour * 3600 + period.fromMinute * 60;
  const int64_t endMinute = period.toHour * 3600 + period.toMinute * 60;
  const int64_t end = endMinute + 59;
  // Comparing begin with the end second lets 08:00 to 08:00 run for its one minute. A period such
  // as 22:00 to 06:00 has its end before its begin and never matches; a night needs a period on
  // each of the two days.
  return begin <= now + kLeadSeconds && end >= now && begin < end && endMinute != 0;
}

bool StartsNextDay(const RecordPeriod& period) {
  const int begin = period.fromHour * 3600 + period.fromMinute * 60;
  const int endMinute = period.toHour * 3600 + period.toMinute * 60;
  // Begins are whole minutes, so only 00:00 lies below ten seconds. The second test drops an
  // unused 00:00 to 00:00 entry.
  return begin < kLeadSeconds && endMinute > 0;
}

}  // namespace

// Only the locks are prepared here. The template map stays empty, without the built-in ones, until
// a Load fills it.
CRecordScheme::CRecordScheme() {
  planLock_.Init();
  templateLock_.Init();
}

CRecordScheme::~CRecordScheme() {
  templateLock_.Destroy();
  planLock_.Destroy();
}

void CRecordScheme::SetMaxPlanCount(int32_t limit) {
  CScopedLock guard(planLock_);
  // The limit is applied by AddPlan alone: lowering it removes no stored plan, and Load does not
  // look at it.
  maxPlanCount_ = limit > 0 ? limit : kConfiguredPlanCountDefault;
}

int32_t CRecordScheme::MaxPlanCount() {
  CScopedLock guard(planLock_);
  return maxPlanCount_;
}

int CRecordScheme::PlanExists(const RecordChannel& key) {
  CScopedLock guard(planLock_);
  return plans_.count(key) != 0 ? 1 : 0;
}

int CRecordScheme::GetPlan(const RecordChannel& key, RecordTaskInfo& out) {
  CScopedLock guard(planLock_);
  const auto it = plans_.find(key);
  if (it == plans_.end()) return -1;
  out = it->second;
  return 0;
}

// Both refusals come before the caller's plan is touched; on success the caller sees the key and
// the refreshed values in it. The plan is stored in memory only, and a separate Save puts it in
// the file.
int CRecordScheme::AddPlan(const RecordChannel& key, RecordTaskInfo& plan) {
  CScopedLock guard(planLock_);
  if (plans_.count(key) != 0) return -1;
  // Widened to a signed 64-bit value so that the size and the signed limit compare without a sign
  // conversion.
  if (static_cast<int64_t>(plans_.size()) >= maxPlanCount_) return -1;
  plan.deviceId = key.deviceId;
  plan.channelIndex = key.channelIndex;
  RefreshPlan(plan);
  plans_.emplace(key, plan);
  return 0;
}

int CRecordScheme::AddChannelPlan(int32_t deviceId, int32_t channelIndex, RecordTaskInfo& plan) {
  return AddPlan(RecordChannel{deviceId, channelIndex}, plan);
}

void CRecordScheme::ClearPlans() {
  CScopedLock guard(planLock_);
  plans_.clear();
}

size_t CRecordScheme::PlanCount() {
  CScopedLock guard(planLock_);
  return plans_.size();
}

int CRecordScheme::GetAllPlans(std::vector<RecordTaskInfo>& out) {
  CScopedLock guard(planLock_);
  for (auto& [key, plan] : plans_) {
    // Refreshes the stored plan itself, not just the copy, so a later Save writes the periods of
    // the current templates.
    RefreshPlan(plan);
    out.push_back(plan);
  }
  return 0;
}

int CRecordScheme::RemoveDevice(int32_t deviceId) {
  CScopedLock guard(planLock_);
  const size_t removed = std::erase_if(plans_, [deviceId](const auto& entry) { return entry.first.deviceId == deviceId; });
  if (removed == 0) return 0;
  // The empty name selects the remembered file. If the save fails, the plans are still gone from
  // memory and return with the next load of the old file.
  return Save(std::string());
}

int CRecordScheme::CheckSchedule(int weekDay, int hour, int minute, int second, std::vector<RecordChannel>& record,
                                 std::vector<RecordChannel>& idle) {
  // Checked before the value is used as an array index and before either list is touched.
  if (!InRange(weekDay, kRecordWeekDays)) {
    TAVIX_LOG_WARN("record plan check for week day " + std::to_string(weekDay) + " refused");
    return -2;
  }
  const int64_t now = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  const size_t today = static_cast<size_t>(weekDay);
  // The remainder takes Saturday, 6, on to Sunday, 0.
  const size_t tomorrow = static_cast<size_t>((weekDay + 1) % kRecordWeekDays);
  CScopedLock guard(planLock_);
  if (plans_.empty()) return -1;
  for (auto& [key, plan] : plans_) {
    bool active = false;
    if (plan.enable == 1 && plan.dayEnable[today] == 1) {
      // Looks the periods up again on each check, so changed times in a template take effect
      // without reloading the plan. The enable flags tested above are those of the last load or
      // refresh.
      plan.periods[today] = FindTemplatePeriods(plan.dayTemplate[today]);
      active = std::any_of(plan.periods[today].begin(), plan.periods[today].end(),
                           [now](const RecordPeriod& p) { return PeriodActive(p, now); });
      // True from 23:59:50 on: 86390 + 10 = 86400 exceeds 86399, while 86389 + 10 does not.
      // PeriodActive works within a single day and cannot see a period that begins after midnight.
      if (!active && now + kLeadSeconds > kSecondsPerDay - 1) {
        active = std::any_of(plan.periods[tomorrow].begin(), plan.periods[tomorrow].end(), StartsNextDay);
      }
    }
    (active ? record : idle).push_back(key);
  }
  return 0;
}

int CRecordScheme::IsTemplateUsed(int32_t templateId) {
  CScopedLock guard(planLock_);
  for (const auto& [key, plan] : plans_) {
    // All seven days are compared, whether or not the day or the plan is enabled.
    if (std::find(plan.dayTemplate.begin(), plan.dayTemplate.end(), templateId) != plan.dayTemplate.end()) return 1;
  }
  return 0;
}

void CRecordScheme::SetPackFileRecordTime(int32_t minutes) {
  packFileRecordTime_.store(minutes);
  // 45 sets the index to 2. A length outside the table, such as 20, is stored as minutes while the
  // index keeps its earlier value.
  const auto it = std::find(kPackTimes.begin(), kPackTimes.end(), minutes);
  if (it != kPackTimes.end()) packTimeIndex_.store(static_cast<int32_t>(it - kPackTimes.begin()));
}

void CRecordScheme::SetPackTimeIndex(int32_t index) {
  // An index of 9 becomes 3 and gives 60 minutes; -1 becomes 0 and gives 15.
  const int32_t clamped = std::clamp(index, 0, static_cast<int32_t>(kPackTimes.size()) - 1);
  packTimeIndex_.store(clamped);
  packFileRecordTime_.store(kPackTimes[static_cast<size_t>(clamped)]);
}

RecordDayPeriods CRecordScheme::FindTemplatePeriods(int32_t id) { return GetTemplateById(id).periods; }

// Rebuilds everything derived from the seven template ids, overwriting the periods and flags
// already in the plan. A day whose template no longer exists loses its periods.
void CRecordScheme::RefreshPlan(RecordTaskInfo& plan) {
  bool any = false;
  for (size_t d = 0; d < plan.periods.size(); ++d) {
    plan.periods[d] = FindTemplatePeriods(plan.dayTemplate[d]);
    const bool used = std::any_of(plan.periods[d].begin(), plan.periods[d].end(),
                                  [](const RecordPeriod& p) { return !p.IsEmpty(); });
    plan.dayEnable[d] = used ? 1 : 0;
    any = any || used;
  }
  plan.enable = any ? 1 : 0;
}

RecordPlanTemplet CRecordScheme::GetTemplateById(int32_t id) {
  if (id < 0) return {};
  CScopedLock guard(templateLock_);
  RecordPlanTemplet found;
  // The map is keyed by name, so an id needs a full scan; running on after a match is what makes
  // the last name win. The result is a copy that stays valid once the lock is released.
  for (const auto& [name, templet] : templates_) {
    if (templet.id == id) found = templet;
  }
  return found;
}

int CRecordScheme::GetTemplates(const std::string& name, std::vector<RecordPlanTemplet>& out) {
  CScopedLock guard(templateLock_);
  if (name.empty()) {
    // Results are appended, so the caller clears the list first if it wants only these.
    for (const auto& [key, templet] : templates_) out.push_back(templet);
    return templates_.empty() ? -1 : 0;
  }
  const auto it = templates_.find(name);
  if (it == templates_.end()) return -1;
  out.push_back(it->second);
  return 0;
}

int CRecordScheme::TemplateIdExists(int32_t id) {
  CScopedLock guard(templateLock_);
  return std::any_of(templates_.begin(), templates_.end(), [id](const auto& entry) { return entry.second.id == id; })
             ? 1
             : 0;
}

int CRecordScheme::TemplateNameExists(const std::string& name) {
  CScopedLock guard(templateLock_);
  return templates_.count(name) != 0 ? 1 : 0;
}

void CRecordScheme::ClearTemplates() {
  CScopedLock guard(templateLock_);
  templates_.clear();
  largestTemplateId_ = 0;
}

int CRecordScheme::SetTemplate(RecordPlanTemplet templet) {
  CScopedLock guard(templateLock_);
  // Built-in templates count towards the limit: with both of them stored, 18 places are left for
  // others.
  const bool full = templates_.size() >= static_cast<size_t>(kRecordTemplateLimit);
  if (templet.id != 0) {
    const bool known = std::any_of(templates_.begin(), templates_.end(),
                                   [&templet](const auto& entry) { return entry.second.id == templet.id; });
    if (!known && full) return -1;
    // Keeps the counter at or above each stored id, so that the next new template cannot receive
    // one already in use.
    largestTemplateId_ = std::max(largestTemplateId_, templet.id);
  } else {
    if (templates_.count(templet.name) != 0 || full) return -1;
    // Raised only after the checks, so a refused template uses up no id.
    templet.id = ++largestTemplateId_;
  }
  const std::string name = templet.name;
  templates_[name] = std::move(templet);
  return 0;
}

void CRecordScheme::ResetBuiltInTemplates() {
  CScopedLock guard(templateLock_);
  templates_.clear();
  RecordPlanTemplet empty;
  empty.id = kEmptyTempletId;
  empty.name = kEmptyTempletName;
  templates_[empty.name] = empty;
  RecordPlanTemplet full;
  full.id = kFullDayTempletId;
  full.name = kFullDayTempletName;
  // An end of 23:59 covers the whole day, because PeriodActive counts to the last second of the
  // end minute: 86340 + 59 = 86399.
  full.periods.fill(RecordPeriod{0, 0, 23, 59});
  templates_[full.name] = full;
  // New templates are numbered from the next id up, which matters because Load and Save pass over
  // ids up to this one.
  largestTemplateId_ = kFullDayTempletId;
}

int CRecordScheme::LoadFile(const std::string& fileName) {
  const std::string path = ResolvePath(fileName);
  {
    CScopedLock guard(planLock_);
    // Remembered before the load is tried, so the name stays the target of later saves even when
    // the load fails.
    fileName_ = path;
  }
  return Load(path);
}

int CRecordScheme::Load(const std::string& pathText) {
  const std::string path = ResolvePath(pathText);
  std::string text;
  int error = 0;
  // Reading and parsing happen before the plan lock is taken, so a slow disk does not hold up
  // schedule checks.
  const FileStatus status = ReadStoreFile(path, text, error);
  tinyxml2::XMLDocument doc;
  bool parsed = status == FileStatus::Ok && doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;

  CScopedLock guard(planLock_);
  // Done before the status is examined, so each failing outcome also leaves the store without
  // plans.
  plans_.clear();
  loadFailed_ = false;
  if (status == FileStatus::Empty) return 0;
  if (status == FileStatus::Unreadable) {
    TAVIX_LOG_WARN("record plan file " + path + " cannot be read (" + std::strerror(error) +
                   "); it is kept as it is and not saved over");
    loadFailed_ = true;
    return -1;
  }
  if (status == FileStatus::Ok && !parsed) {
    // Moving the damaged file away frees the path, and saving stays allowed. If it cannot be
    // moved, loadFailed_ blocks saves so that its content is not lost.
    const std::string aside = platform::SetFileAside(path);
    if (aside.empty()) {
      TAVIX_LOG_WARN("record plan file " + path + " is not well-formed XML (" + doc.ErrorName() +
                     ") and cannot be set aside; it is not saved over");
      loadFailed_ = true;
    } else {
      TAVIX_LOG_WARN("record plan file " + path + " is not well-formed XML (" + doc.ErrorName() + "); kept as " +
                     aside);
    }
    return -1;
  }

  // A missing file reads as an empty document.
  for (const tinyxml2::XMLElement* scheme = doc.FirstChildElement("RecordScheme"); scheme != nullptr;
       scheme = scheme->NextSiblingElement("RecordScheme")) {
    SetPackFileRecordTime(IntOr0(scheme, "PackFileRecordTime"));
    autoBestow_.store(IntOr0(scheme, "AutoBestow"));
    for (const tinyxml2::XMLElement* info = scheme->FirstChildElement("RecordTaskInfo"); info != nullptr;
         info = info->NextSiblingElement("RecordTaskInfo")) {
      RecordTaskInfo plan = ReadPlan(info, path);
      // When a channel is listed twice, the later entry replaces the earlier one.
      plans_[RecordChannel{plan.deviceId, plan.channelIndex}] = plan;
    }
  }

  // Reached only once the file has been accepted, which is why the earlier returns keep the
  // templates. It takes the template lock itself, so it runs before the lock below.
  ResetBuiltInTemplates();
  CScopedLock templates(templateLock_);
  for (const tinyxml2::XMLElement* element = doc.FirstChildElement("RecordPlanTemplet"); element != nullptr;
       element = element->NextSiblingElement("RecordPlanTemplet")) {
    RecordPlanTemplet templet;
    templet.name = ReadName(element->Attribute("Name"));
    templet.id = IntOr0(element, "ID");
    // The built-in templates were just created, so entries with their names or with ids in their
    // range are ignored and cannot replace them.
    if (IsBuiltInName(templet.name) || templet.id <= kFullDayTempletId) continue;
    // Counted even if the template is dropped below for having no "PeriodTime", so that its id is
    // not given to a new template while plans may still name it.
    largestTemplateId_ = std::max(largestTemplateId_, templet.id);
    bool anyPeriod = false;
    for (const tinyxml2::XMLElement* item = element->FirstChildElement("PeriodTime"); item != nullptr;
         item = item->NextSiblingElement("PeriodTime")) {
      // Set before the checks: a template whose entries are all skipped is still stored, with its
      // periods left at their defaults.
      anyPeriod = true;
      const int32_t index = IntOr0(item, "PeriodIndex");
      if (!InRange(index, kRecordDayPeriods)) {
        WarnSkipped(path, "PeriodTime", "period index " + std::to_string(index) + " is outside 0..5");
        continue;
      }
      if (!ReadPeriod(item, true, templet.periods[static_cast<size_t>(index)])) {
        WarnSkipped(path, "PeriodTime", "a time is out of range");
      }
    }
    if (anyPeriod) templates_[templet.name] = templet;
  }
  return 0;
}

int CRecordScheme::Save(const std::string& fileName) {
  // Held until the file is written, so the plans cannot change midway and two saves cannot
  // overlap.
  CScopedLock guard(planLock_);
  // A name given here is used for this save only and does not replace the remembered one.
  const std::string path = fileName.empty() ? fileName_ : ResolvePath(fileName);
  if (path.empty()) return kNoFileName;
  // Refuses every target, including a different file name, until a later load clears the flag.
  if (loadFailed_) {
    TAVIX_LOG_WARN("record plans not saved to " + path + ": the last load could not read its file");
    return kLoadFailed;
  }
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\""));
  tinyxml2::XMLElement* scheme = doc.NewElement("RecordScheme");
  doc.InsertEndChild(scheme);
  scheme->SetAttribute("PackFileRecordTime", packFileRecordTime_.load());
  scheme->SetAttribute("AutoBestow", autoBestow_.load());
  for (const auto& [key, plan] : plans_) {
    tinyxml2::XMLElement* info = scheme->InsertNewChildElement("RecordTaskInfo");
    info->SetAttribute("DevID", plan.deviceId);
    info->SetAttribute("ChannelIndex", plan.channelIndex);
    info->SetAttribute("Enable", plan.enable);
    for (int d = 0; d < kRecordWeekDays; ++d) {
      const size_t day = static_cast<size_t>(d);
      tinyxml2::XMLElement* dayInfo = info->InsertNewChildElement("WeekDayInfo");
      dayInfo->SetAttribute("ID", plan.dayTemplate[day]);
      dayInfo->SetAttribute("WeekDay", d);
      dayInfo->SetAttribute("Enable", plan.dayEnable[day]);
      // All six periods are written, unused ones too, each with its index.
      for (int p = 0; p < kRecordDayPeriods; ++p) {
        WritePeriod(dayInfo->InsertNewChildElement("PeriodList"), p, plan.periods[day][static_cast<size_t>(p)]);
      }
    }
  }
  {
    // Nested inside the plan lock, in the order the other methods use; taking them the other way
    // round could deadlock with CheckSchedule.
    CScopedLock templates(templateLock_);
    for (const auto& [name, templet] : templates_) {
      // Built-in templates are left out because Load creates them itself.
      if (templet.id <= kFullDayTempletId) continue;
      tinyxml2::XMLElement* element = doc.NewElement("RecordPlanTemplet");
      // Placed beside "RecordScheme" at the top level, not inside it, because that is where Load
      // looks for templates.
      doc.InsertEndChild(element);
      element->SetAttribute("Name", templet.name.c_str());
      element->SetAttribute("ID", templet.id);
      for (int p = 0; p < kRecordDayPeriods; ++p) {
        WritePeriod(element->InsertNewChildElement("PeriodTime"), p, templet.periods[static_cast<size_t>(p)]);
      }
    }
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating zero, which must not reach the file: ten characters report 11.
  // The view points into the printer, so the printer has to outlive the write.
  const std::string_view bytes(printer.CStr(), static_cast<size_t>(std::max(printer.CStrSize() - 1, 0)));
  const int writeError = platform::ReplaceFileAtomically(path, bytes);
  if (writeError != 0) {
    TAVIX_LOG_WARN("cannot save record plans to " + path + ": " + std::strerror(writeError));
    return kWriteFailed;
  }
  return 0;
}

std::string CRecordScheme::FileName() {
  CScopedLock guard(planLock_);
  return fileName_;
}

}  // namespace tavix
