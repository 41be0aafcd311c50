/*
 * Checks how CRecordScheme loads, evaluates, edits and saves per-channel recording plans and the
 * day templates they point to. Most tests put a fixture or handwritten XML into a temporary
 * folder, load it, and compare results that small helpers flatten into strings, so a mismatch
 * prints readably. Saved files are judged by a canonical form of their XML, and often by a second
 * store that loads them again. Log lines and write failures are reached through hooks set by free
 * functions, so whoever sets one has to put it back before other code runs.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "core/schedules/CRecordScheme.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace record_scheme_test {
namespace {

namespace fs = std::filesystem;
using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

fs::path Fixture(const std::string& name) { return fs::path(TAVIX_SOURCE_DIR) / "tests" / "core" / "schedules" / "fixtures" / name; }

// Saving writes to the path that was loaded, so tests that load a fixture work on a copy in a
// temporary folder and leave the source tree unchanged.
fs::path CopyFixture(const std::string& name) {
  const fs::path target = MakeTempDir("plan") / name;
  fs::copy_file(Fixture(name), target);
  return target;
}

// One line per element with its attributes in order; layout and the declaration's blanks
// ignored. Empty when the text does not parse.
void Canon(const tinyxml2::XMLNode* node, std::ostringstream& out) {
  // Text and comment nodes match neither branch, so differences in them do not show in the result.
  for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (const tinyxml2::XMLDeclaration* decl = child->ToDeclaration()) {
      // Splitting at white space and joining with single blanks makes declarations equal that
      // differ only in spacing.
      std::istringstream words(decl->Value());
      std::string word;
      out << "?";
      while (words >> word) out << " " << word;
      out << "\n";
    } else if (const tinyxml2::XMLElement* element = child->ToElement()) {
      out << "<" << element->Name();
      // Attributes are written in document order, so a save that reorders them counts as a
      // difference.
      for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        out << " " << a->Name() << "=\"" << a->Value() << "\"";
      }
      out << ">\n";
      Canon(element, out);
      out << "</" << element->Name() << ">\n";
    }
  }
}

std::string CanonicalFile(const fs::path& path) {
  const std::string text = ReadFile(path);
  tinyxml2::XMLDocument doc;
  // An unreadable or broken file gives an empty string, and two broken files would therefore
  // compare equal. Callers have to check for a non-empty result first.
  if (text.empty() || doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return {};
  std::ostringstream out;
  Canon(&doc, out);
  return out.str();
}

// Joins the channels in list order, so the order is compared too: {1001, 2} and {1001, 101} give
// "1001/2 1001/101", and an empty list gives "".
std::string Channels(const std::vector<RecordChannel>& list) {
  std::string out;
  for (const RecordChannel& c : list) {
    out += (out.empty() ? "" : " ") + std::to_string(c.deviceId) + "/" + std::to_string(c.channelIndex);
  }
  return out;
}

// Keeps the order in which the store returns the templates. The expected strings in the tests show
// that this is by name, not by id: number 5 stands before number 3.
std::string TemplateNames(CRecordScheme& store) {
  std::vector<RecordPlanTemplet> all;
  store.GetTemplates("", all);
  std::string out;
  for (const RecordPlanTemplet& t : all) out += (out.empty() ? "" : ", ") + t.name + "#" + std::to_string(t.id);
  return out;
}

// Collects the warnings logged while it lives.
class WarningCapture {
 public:
  WarningCapture() {
    // The sink holds a pointer to this object, which is why copying is deleted below. Levels other
    // than Warning are dropped, and the previous sink gets nothing while this one is set.
    previous_ = platform::SetLogSink([this](platform::LogLevel level, const std::string& line) {
      if (level == platform::LogLevel::Warning) lines_.push_back(line);
    });
  }
  // The sink has to go before lines_ does, or a later log line would write into a destroyed
  // vector. Nested captures must end in reverse order for the right sink to come back.
  ~WarningCapture() { platform::SetLogSink(previous_); }
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }
  // Counts lines, not occurrences: a line that holds the text twice adds one.
  int Containing(const std::string& text) const {
    int n = 0;
    for (const std::string& line : lines_) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  platform::LogSink previous_;
  std::vector<std::string> lines_;
};

// A value-initialized period, which is what a slot that was never filled compares equal to.
constexpr RecordPeriod kNone{};

TEST(RecordScheme, FixtureLoadsAndSavesBackTheSameDocument) {
  const fs::path path = CopyFixture("RecordPlan.xml");
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile(path.string()), 0);
  EXPECT_EQ(store.FileName(), path.string());
  EXPECT_EQ(store.PackFileRecordTime(), 30);
  EXPECT_EQ(store.PackTimeIndex(), 1);
  EXPECT_EQ(store.AutoBestow(), 1);
  // Two channels whose decimal keys would both read 10010101 are two plans.
  std::vector<RecordTaskInfo> plans;
  ASSERT_EQ(store.GetAllPlans(plans), 0);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0].deviceId, 1001);
  EXPECT_EQ(plans[0].channelIndex, 2);
  EXPECT_EQ(plans[1].channelIndex, 101);
  EXPECT_EQ(plans[2].deviceId, 100101);
  // The index is the week day with Sunday as 0, so the 3 at index 1 says that Monday follows
  // template 3, "Office".
  EXPECT_EQ(plans[0].dayTemplate, (std::array<int32_t, 7>{0, 3, 0, 0, 0, 0, 0}));
  // Periods are addressed as day, then slot. Monday's first slot holds the template's 08:00 to
  // 09:00, and the day's enable flag below goes with it.
  EXPECT_EQ(plans[0].periods[1][0], (RecordPeriod{8, 0, 9, 0}));
  EXPECT_EQ(plans[0].dayEnable, (std::array<int32_t, 7>{0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(plans[2].periods[6][1], (RecordPeriod{0, 0, 6, 0}));
  EXPECT_EQ(TemplateNames(store), "Empty Templet#1, Full Day Templet#2, N\u00e4chte#5, Office#3");

  ASSERT_EQ(store.Save(), 0);
  // Without this check the comparison below would also pass if neither file could be parsed.
  EXPECT_FALSE(CanonicalFile(path).empty());
  EXPECT_EQ(CanonicalFile(path), CanonicalFile(Fixture("RecordPlan.xml")));

  // A second store sees only what reached the disk, so anything the save lost shows up here even
  // if the first store still has it in memory.
  CRecordScheme reloaded;
  ASSERT_EQ(reloaded.Load(path.string()), 0);
  std::vector<RecordTaskInfo> again;
  reloaded.GetAllPlans(again);
  EXPECT_EQ(again, plans);
  EXPECT_EQ(TemplateNames(reloaded), TemplateNames(store));
  EXPECT_EQ(reloaded.GetTemplateById(5), store.GetTemplateById(5));
}

// A period counts from ten seconds before its start until the end of its last minute. For 08:00 to
// 09:00 that is 07:59:50 up to and including 09:00:59, and the rows test the second on either side
// of both edges.
TEST(RecordScheme, CheckScheduleOverTheDay) {
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile(CopyFixture("RecordPlan.xml").string()), 0);
  // 1001/2: Mondays 08:00-09:00. 1001/101: every day, whole day. 100101/1: Saturdays and
  // Sundays 22:00-00:00 (never active) and 00:00-06:00.
  struct Case {
    int day, hour, minute, second;
    const char* record;
    const char* idle;
  };
  // Each row expects both lists, so a channel that changes sides has to leave one and enter the
  // other. On Saturday at 23:59:50 the ten seconds reach into Sunday, which is why that lookup
  // needs the next day's periods as well.
  const Case cases[] = {
      {1, 7, 59, 49, "1001/101", "1001/2 100101/1"},
      {1, 7, 59, 50, "1001/2 1001/101", "100101/1"},
      {1, 8, 30, 0, "1001/2 1001/101", "100101/1"},
      {1, 9, 0, 59, "1001/2 1001/101", "100101/1"},
      {1, 9, 1, 0, "1001/101", "1001/2 100101/1"},
      {2, 8, 30, 0, "1001/101", "1001/2 100101/1"},
      {0, 8, 30, 0, "1001/101", "1001/2 100101/1"},
      {1, 0, 0, 0, "1001/101", "1001/2 100101/1"},
      {3, 23, 59, 59, "1001/101", "1001/2 100101/1"},
      {0, 3, 0, 0, "1001/101 100101/1", "1001/2"},
      {0, 6, 0, 59, "1001/101 100101/1", "1001/2"},
      {6, 23, 0, 0, "1001/101", "1001/2 100101/1"},
      {6, 23, 59, 49, "1001/101", "1001/2 100101/1"},
      {6, 23, 59, 50, "1001/101 100101/1", "1001/2"},  // Sunday's 00:00 period, ahead of midnight
      {0, 23, 59, 55, "1001/101", "1001/2 100101/1"},  // Monday has nothing at 00:00 for it
  };
  for (const Case& c : cases) {
    // New lists for each row, so no channel from the row before can be counted.
    std::vector<RecordChannel> record, idle;
    EXPECT_EQ(store.CheckSchedule(c.day, c.hour, c.minute, c.second, record, idle), 0);
    EXPECT_EQ(Channels(record), c.record) << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
    EXPECT_EQ(Channels(idle), c.idle) << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
  }

  // The plan follows its template, not the periods stored with it.
  RecordPlanTemplet office = store.GetTemplateById(3);
  // This changes a local copy; the store sees nothing until SetTemplate is called with the same
  // id. The plan itself is not added again, yet 1001/2 moves from 08:30 to 10:30.
  office.periods[0] = RecordPeriod{10, 0, 11, 0};
  ASSERT_EQ(store.SetTemplate(office), 0);
  std::vector<RecordChannel> record, idle;
  store.CheckSchedule(1, 8, 30, 0, record, idle);
  EXPECT_EQ(Channels(record), "1001/101");
  record.clear();
  idle.clear();
  store.CheckSchedule(1, 10, 30, 0, record, idle);
  EXPECT_EQ(Channels(record), "1001/2 1001/101");

  // A week day outside 0..6 is refused and touches neither list.
  WarningCapture warnings;
  for (int day : {7, -1}) {
    // The made-up 9/9 entry tells a list that was left alone from one that was cleared.
    record.assign(1, RecordChannel{9, 9});
    idle.clear();
    EXPECT_EQ(store.CheckSchedule(day, 8, 30, 0, record, idle), -2);
    EXPECT_EQ(Channels(record), "9/9");
    EXPECT_TRUE(idle.empty());
  }
  // One warning for each of the two refused calls.
  EXPECT_EQ(warnings.Lines().size(), 2u);

  CRecordScheme empty;
  record.clear();
  // A store without plans answers -1, distinct from the -2 for a bad week day.
  EXPECT_EQ(empty.CheckSchedule(1, 8, 30, 0, record, idle), -1);
  EXPECT_TRUE(record.empty());
  EXPECT_TRUE(idle.empty());
}

TEST(RecordScheme, CheckSchedulePeriodEnds) {
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile((MakeTempDir("plan") / "RecordPlan.xml").string()), 0);  // no file: built-ins only
  // Id 0 asks the store for a new id. The built-ins hold 1 and 2, so "Point" becomes 3 and "Late"
  // becomes 4, the numbers used in the Monday table below.
  RecordPlanTemplet point{0, "Point", {}};
  // Start and end are equal, yet the period still covers 07:59:50 to 08:00:59. It sits in slot 3
  // with the slots before it empty, so a lookup that stopped at the first empty slot would miss
  // it.
  point.periods[3] = RecordPeriod{8, 0, 8, 0};
  RecordPlanTemplet late{0, "Late", {}};
  late.periods[0] = RecordPeriod{22, 0, 0, 0};
  ASSERT_EQ(store.SetTemplate(point), 0);
  ASSERT_EQ(store.SetTemplate(late), 0);
  ASSERT_EQ(store.GetTemplateById(3).name, "Point");
  // Indexed by channel: 0 follows "Point", 1 follows "Late", 2 the empty template and 3 an id that
  // no template has. An unknown id must act like a day without periods.
  const int32_t monday[] = {3, 4, kEmptyTempletId, 99};  // 99: a template that is gone
  for (int32_t ch = 0; ch < 4; ++ch) {
    RecordTaskInfo plan;
    plan.dayTemplate[1] = monday[ch];
    plan.dayTemplate[2] = kFullDayTempletId;  // keeps every plan enabled
    ASSERT_EQ(store.AddChannelPlan(7, ch, plan), 0);
  }
  struct Case {
    int hour, minute, second;
    const char* record;
  };
  // Channel 1 stays out at 22:00 and at 23:59:49 because 22:00 to 00:00 ends before it begins. It
  // joins at 23:59:50 through Tuesday's period alone.
  const Case cases[] = {
      {7, 59, 49, ""}, {7, 59, 50, "7/0"}, {8, 0, 59, "7/0"}, {8, 1, 0, ""},
      {22, 0, 0, ""},  {23, 59, 49, ""},   {0, 0, 0, ""},     {12, 0, 0, ""},
      // Tuesday's whole day begins within 10 seconds: only for the plans whose Monday is on.
      {23, 59, 50, "7/0 7/1"},
  };
  for (const Case& c : cases) {
    std::vector<RecordChannel> record, idle;
    EXPECT_EQ(store.CheckSchedule(1, c.hour, c.minute, c.second, record, idle), 0);
    EXPECT_EQ(Channels(record), c.record) << c.hour << ":" << c.minute << ":" << c.second;
    // Four plans must give four entries, so a plan that is not recording has to appear as idle
    // instead of dropping out.
    EXPECT_EQ(record.size() + idle.size(), 4u);
  }
}

// Bad entries are dropped one at a time: the rest of the same day, plan and template still loads.
TEST(RecordScheme, OutOfRangeIndexesAreRefusedWithAWarning) {
  const fs::path path = MakeTempDir("plan") / "RecordPlan.xml";
  // The time itself, 01:02 to 03:04, is valid, so only the index can cause a refusal, and a
  // wrongly stored copy would stand out against the empty slots.
  const std::string period = "FHour=\"1\" FMinute=\"2\" THour=\"3\" TMinute=\"4\"";
  // Templates stand beside the RecordScheme element, so the document has several top-level
  // elements. Entries without an index follow a refused one on purpose: they must be refused too
  // and not land on 0. The literal with \xe4 is split because the following "c" is a hex digit and
  // would otherwise become part of the escape.
  ASSERT_TRUE(WriteFile(
      path,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<RecordScheme PackFileRecordTime=\"45\">\n"
      " <RecordTaskInfo DevID=\"1002\" ChannelIndex=\"0\" Enable=\"1\">\n"
      "  <WeekDayInfo ID=\"3\" WeekDay=\"7\" Enable=\"1\"><PeriodList PeriodIndex=\"0\" " + period + "/></WeekDayInfo>\n"
      "  <WeekDayInfo ID=\"4\" Enable=\"1\"><PeriodList PeriodIndex=\"1\" " + period + "/></WeekDayInfo>\n"
      "  <WeekDayInfo ID=\"5\" WeekDay=\"-1\"><PeriodList PeriodIndex=\"2\" " + period + "/></WeekDayInfo>\n"
      "  <WeekDayInfo ID=\"3\" WeekDay=\"2\">\n"
      "   <PeriodList PeriodIndex=\"6\" " + period + "/>\n"
      "   <PeriodList PeriodIndex=\"-1\" " + period + "/>\n"
      "   <PeriodList " + period + "/>\n"
      "   <PeriodList PeriodIndex=\"5\" FHour=\"12\" FMinute=\"0\" THour=\"13\" TMinute=\"0\"/>\n"
      "   <PeriodList PeriodIndex=\"4\" FHour=\"24\" FMinute=\"0\" THour=\"25\" TMinute=\"0\"/>\n"
      "  </WeekDayInfo>\n"
      " </RecordTaskInfo>\n"
      " <RecordTaskInfo DevID=\"1003\" ChannelIndex=\"1\" Enable=\"1\">\n"
      "  <WeekDayInfo ID=\"2\" WeekDay=\"1\" Enable=\"1\"><PeriodList PeriodIndex=\"0\"/></WeekDayInfo>\n"
      " </RecordTaskInfo>\n"
      "</RecordScheme>\n"
      "<RecordPlanTemplet Name=\"Bad\" ID=\"6\"><PeriodTime PeriodIndex=\"9\" " + period + "/>"
      "<PeriodTime PeriodIndex=\"1\" FHour=\"7\" FMinute=\"0\" THour=\"8\" TMinute=\"0\"/></RecordPlanTemplet>\n"
      "<RecordPlanTemplet Name=\"Full Day Templet\" ID=\"7\"><PeriodTime PeriodIndex=\"0\"/></RecordPlanTemplet>\n"
      "<RecordPlanTemplet Name=\"N\xe4" "chte\" ID=\"8\"><PeriodTime PeriodIndex=\"0\" FHour=\"22\"/></RecordPlanTemplet>\n"
      "<RecordPlanTemplet Name=\"NoPeriods\" ID=\"9\"/>\n"));
  // Set up after the file is written and before the load, so the counts below cover the load
  // alone.
  WarningCapture warnings;
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile(path.string()), 0);
  // Three days (7, the missing day after it, -1), three period indexes (6, -1, the missing
  // one after it), one time out of range, one template period index.
  EXPECT_EQ(warnings.Lines().size(), 8u);
  // Three lines name the day range and four the slot range, three from the plan and one from the
  // template. The time out of range makes the eighth and matches neither text.
  EXPECT_EQ(warnings.Containing("outside 0..6"), 3);
  EXPECT_EQ(warnings.Containing("outside 0..5"), 4);

  RecordTaskInfo plan;
  ASSERT_EQ(store.GetPlan(RecordChannel{1002, 0}, plan), 0);
  EXPECT_EQ(plan.dayTemplate, (std::array<int32_t, 7>{0, 0, 3, 0, 0, 0, 0}));
  for (size_t d = 0; d < 7; ++d) {
    for (size_t p = 0; p < 6; ++p) {
      // Day 2 keeps slot 5 only. Slot 4 had a valid index but began at hour 24, so it stays empty.
      const RecordPeriod expected = d == 2 && p == 5 ? RecordPeriod{12, 0, 13, 0} : kNone;
      EXPECT_EQ(plan.periods[d][p], expected) << d << " " << p;
    }
  }
  // The file gives day 2 no Enable attribute, so this flag comes from the stored period.
  EXPECT_EQ(plan.dayEnable, (std::array<int32_t, 7>{0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(plan.enable, 1);
  // "Enable" 1 in the file, but no period: not enabled.
  ASSERT_EQ(store.GetPlan(RecordChannel{1003, 1}, plan), 0);
  EXPECT_EQ(plan.enable, 0);
  EXPECT_EQ(plan.dayEnable, (std::array<int32_t, 7>{}));

  const RecordPlanTemplet bad = store.GetTemplateById(6);
  EXPECT_EQ(bad.name, "Bad");
  const RecordDayPeriods badPeriods = {kNone, RecordPeriod{7, 0, 8, 0}, kNone, kNone, kNone, kNone};
  EXPECT_EQ(bad.periods, badPeriods);
  // The built-in name keeps its built-in id; legacy single-byte names read as Latin-1; a
  // template without periods is dropped but its id still counts.
  EXPECT_EQ(TemplateNames(store), "Bad#6, Empty Templet#1, Full Day Templet#2, N\u00e4chte#8");
  // The file's template of that name has id 7 and a period without times. Neither replaces the
  // built-in, which still covers 00:00 to 23:59.
  EXPECT_EQ(store.GetTemplateById(2).periods[0], (RecordPeriod{0, 0, 23, 59}));
  // Only FHour was given; the three missing values read as 0.
  EXPECT_EQ(store.GetTemplateById(8).periods[0], (RecordPeriod{22, 0, 0, 0}));
  RecordPlanTemplet next{0, "Next", {}};
  ASSERT_EQ(store.SetTemplate(next), 0);
  // The highest id seen was 9, on the dropped template, so the new one gets 10 and not 9.
  EXPECT_EQ(store.GetTemplateById(10).name, "Next");
}

TEST(RecordScheme, AFailedLoadNeverSavesOverTheFile) {
  const fs::path folder = MakeTempDir("plan");
  const fs::path path = folder / "RecordPlan.xml";

  // Something that cannot be read: kept, and every save refused until a load succeeds.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  CRecordScheme store;
  EXPECT_EQ(store.LoadFile(path.string()), -1);
  EXPECT_EQ(store.PlanCount(), 0u);
  RecordTaskInfo plan;
  plan.dayTemplate[1] = kFullDayTempletId;
  // Changes in memory are still accepted after the failed load; only writing is refused.
  ASSERT_EQ(store.AddChannelPlan(7, 0, plan), 0);
  EXPECT_EQ(store.Save(), CRecordScheme::kLoadFailed);
  // The refusal belongs to the store, not to the path, so another target does not get round it.
  EXPECT_EQ(store.Save((folder / "other.xml").string()), CRecordScheme::kLoadFailed);
  // RemoveDevice saves by itself and passes on the same refusal.
  EXPECT_EQ(store.RemoveDevice(7), CRecordScheme::kLoadFailed);
  EXPECT_TRUE(fs::is_fifo(path));
  EXPECT_FALSE(fs::exists(folder / "other.xml"));
  // copy_file does not overwrite an existing target by default, so the FIFO has to go first. The
  // successful load that follows lifts the refusal.
  fs::remove(path);
  fs::copy_file(Fixture("RecordPlan.xml"), path);
  ASSERT_EQ(store.LoadFile(path.string()), 0);
  EXPECT_EQ(store.Save(), 0);

  // Text that does not parse: set aside whole; the plans are gone, the templates stay.
  const std::string broken = "<RecordScheme PackFileRecordTime=\"30\"><RecordTaskInfo DevID=\"1001\"";
  ASSERT_TRUE(WriteFile(path, broken));
  EXPECT_EQ(store.Load(path.string()), -1);
  EXPECT_EQ(store.PlanCount(), 0u);
  EXPECT_EQ(store.GetTemplateById(5).name, "N\u00e4chte");
  EXPECT_FALSE(fs::exists(path));
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    if (entry.path().filename().string().rfind("RecordPlan.xml.bad-", 0) == 0) aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), broken);
  // Nothing of the device to remove: the file stays away.
  EXPECT_EQ(store.RemoveDevice(1001), 0);
  EXPECT_FALSE(fs::exists(path));
  // A later save writes a new file beside the kept one.
  ASSERT_EQ(store.Save(), 0);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(ReadFile(aside[0]), broken);
}

// Lets each step of the atomic write fail in turn and expects the old file byte for byte.
TEST(RecordScheme, AFailedWriteIsReportedAndKeepsTheOldFile) {
  const fs::path path = CopyFixture("RecordPlan.xml");
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile(path.string()), 0);
  const std::string before = ReadFile(path);
  for (platform::AtomicWriteStep failing : {platform::AtomicWriteStep::Create, platform::AtomicWriteStep::Write,
                                            platform::AtomicWriteStep::Rename}) {
    // The hook's return value is the error to simulate: EIO at the chosen step, and 0 lets the
    // others proceed.
    platform::SetAtomicWriteHookForTesting(
        [failing](platform::AtomicWriteStep step, int, const std::string&) { return step == failing ? EIO : 0; });
    EXPECT_EQ(store.RemoveDevice(1001), CRecordScheme::kWriteFailed) << platform::AtomicWriteStepName(failing);
    // Cleared right away, because the hook is not bound to this store and would make later writes
    // fail too.
    platform::SetAtomicWriteHookForTesting({});
    EXPECT_EQ(ReadFile(path), before);
    // The next round needs device 1001's plans again, whatever the failed call left in memory.
    // With nothing to remove, RemoveDevice would return 0 without writing and the hook would never
    // be reached.
    ASSERT_EQ(store.Load(path.string()), 0);
  }
}

TEST(RecordScheme, RemoveDeviceRemovesOnlyThatDevicesPlans) {
  const fs::path path = CopyFixture("RecordPlan.xml");
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile(path.string()), 0);
  // Device 100101 begins with the same digits as 1001, so comparing by prefix would remove its
  // plan as well. No Save follows; the second store shows that the removal was written.
  ASSERT_EQ(store.RemoveDevice(1001), 0);
  CRecordScheme reloaded;
  ASSERT_EQ(reloaded.LoadFile(path.string()), 0);
  std::vector<RecordTaskInfo> plans;
  reloaded.GetAllPlans(plans);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].deviceId, 100101);
  EXPECT_EQ(plans[0].channelIndex, 1);
  EXPECT_EQ(TemplateNames(reloaded), "Empty Templet#1, Full Day Templet#2, N\u00e4chte#5, Office#3");
  EXPECT_EQ(reloaded.PackFileRecordTime(), 30);

  // A store whose file is missing writes none for a device it has no plan of.
  const fs::path missing = MakeTempDir("plan") / "RecordPlan.xml";
  CRecordScheme other;
  ASSERT_EQ(other.LoadFile(missing.string()), 0);
  EXPECT_EQ(other.RemoveDevice(1001), 0);
  EXPECT_FALSE(fs::exists(missing));
}

TEST(RecordScheme, PlanLimitAndKeys) {
  CRecordScheme store;
  ASSERT_EQ(store.LoadFile((MakeTempDir("plan") / "RecordPlan.xml").string()), 0);
  EXPECT_EQ(store.MaxPlanCount(), 300);
  store.SetMaxPlanCount(30);
  EXPECT_EQ(store.MaxPlanCount(), 30);
  for (int32_t ch = 0; ch < 30; ++ch) {
    RecordTaskInfo plan;
    ASSERT_EQ(store.AddChannelPlan(1001, ch, plan), 0) << ch;
  }
  RecordTaskInfo plan;
  // Channels 0 to 29 fill the limit of 30 exactly, so the next plan is refused and leaves no
  // trace.
  EXPECT_EQ(store.AddChannelPlan(1001, 30, plan), -1);
  EXPECT_EQ(store.PlanExists(RecordChannel{1001, 30}), 0);
  EXPECT_EQ(store.PlanCount(), 30u);
  // A limit of zero or below is ignored and the last valid one stays.
  for (int32_t limit : {0, -5}) {
    store.SetMaxPlanCount(limit);
    EXPECT_EQ(store.MaxPlanCount(), 30) << limit;
  }
  store.SetMaxPlanCount(40);

  // The key is the channel; the record takes the key's device and channel, and its derived
  // values are refreshed from the templates.
  plan = RecordTaskInfo{};
  // Both this device id and the Sunday flag below are wrong on purpose. The call must overwrite
  // them in the caller's record: the device with 7, and the flag with 0 because Sunday has no
  // periods.
  plan.deviceId = 99;
  plan.dayTemplate[1] = kFullDayTempletId;
  plan.dayEnable[0] = 1;
  ASSERT_EQ(store.AddChannelPlan(7, 3, plan), 0);
  EXPECT_EQ(plan.deviceId, 7);
  EXPECT_EQ(plan.channelIndex, 3);
  EXPECT_EQ(plan.enable, 1);
  EXPECT_EQ(plan.dayEnable, (std::array<int32_t, 7>{0, 1, 0, 0, 0, 0, 0}));
  // Even the last of the six slots carries the template's whole day.
  EXPECT_EQ(plan.periods[1][5], (RecordPeriod{0, 0, 23, 59}));
  EXPECT_EQ(store.PlanExists(RecordChannel{7, 3}), 1);
  // Adding the same channel again is refused; it does not replace the stored plan.
  EXPECT_EQ(store.AddChannelPlan(7, 3, plan), -1);
  EXPECT_EQ(store.AddPlan(RecordChannel{70, 3}, plan), 0);  // decimally also "7003"
  EXPECT_EQ(store.IsTemplateUsed(kFullDayTempletId), 1);
  // The plans whose days were left at their defaults do not count as users of the empty template.
  EXPECT_EQ(store.IsTemplateUsed(kEmptyTempletId), 0);
}

// Index 0 to 3 stand for 15, 30, 45 and 60 minutes. An index outside the range is clamped, so -1
// gives 15 and 7 gives 60.
TEST(RecordScheme, PackTimeAndTemplateRules) {
  CRecordScheme store;
  store.SetPackTimeIndex(-1);
  EXPECT_EQ(store.PackFileRecordTime(), 15);
  store.SetPackTimeIndex(7);
  EXPECT_EQ(store.PackFileRecordTime(), 60);
  EXPECT_EQ(store.PackTimeIndex(), 3);
  store.SetPackFileRecordTime(20);
  EXPECT_EQ(store.PackFileRecordTime(), 20);
  // 20 minutes match no index, so the index stays at its last value, 3, while the minutes change.
  EXPECT_EQ(store.PackTimeIndex(), 3);
  store.SetPackFileRecordTime(45);
  EXPECT_EQ(store.PackTimeIndex(), 2);

  ASSERT_EQ(store.LoadFile((MakeTempDir("plan") / "RecordPlan.xml").string()), 0);
  EXPECT_EQ(store.SetTemplate(RecordPlanTemplet{0, "Full Day Templet", {}}), -1);
  // Two built-ins and 18 new templates make 20, the most the store takes. Ids run from 3, so "T17"
  // gets 20.
  for (int i = 0; i < 18; ++i) ASSERT_EQ(store.SetTemplate(RecordPlanTemplet{0, "T" + std::to_string(i), {}}), 0);
  EXPECT_EQ(store.GetTemplateById(20).name, "T17");
  EXPECT_EQ(store.SetTemplate(RecordPlanTemplet{0, "One more", {}}), -1);     // 20 stored
  EXPECT_EQ(store.SetTemplate(RecordPlanTemplet{21, "One more", {}}), -1);    // a new id
  // A full store still accepts a change to an id that it already holds.
  EXPECT_EQ(store.SetTemplate(RecordPlanTemplet{20, "T17", {RecordPeriod{1, 0, 2, 0}}}), 0);
  EXPECT_EQ(store.GetTemplateById(20).periods[0], (RecordPeriod{1, 0, 2, 0}));
  EXPECT_EQ(store.GetTemplateById(-1), RecordPlanTemplet{});
  EXPECT_EQ(store.TemplateIdExists(20), 1);
  EXPECT_EQ(store.TemplateNameExists("T3"), 1);
  store.ClearTemplates();
  std::vector<RecordPlanTemplet> all;
  EXPECT_EQ(store.GetTemplates("", all), -1);
  ASSERT_EQ(store.SetTemplate(RecordPlanTemplet{0, "First", {}}), 0);
  // Clearing removes the built-ins as well, so numbering starts again at 1.
  EXPECT_EQ(store.GetTemplateById(1).name, "First");
}

}  // namespace
}  // namespace record_scheme_test
}  // namespace tavix
