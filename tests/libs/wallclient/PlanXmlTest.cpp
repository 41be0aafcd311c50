// Made tasks and projects and the XML they are printed as: hand-written goldens, the
// refusals of make task, the print limit and copies that outlive their task.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "libs/wallclient/VornPlan.h"
#include "libs/wallclient/WallClient.h"

namespace tavix::wallclient {
namespace {

// Builds an item from an all-zero struct. Each strncpy stops one byte short of its field, so the
// last byte stays zero: the text is always terminated, and one that is too long is cut without a
// word. Tests that need another subStream, timeSpan or presetPos change the returned copy.
VornTaskItem Item(const char* address, int32_t port, const char* user, const char* password, int32_t channel,
                  int32_t windowCount, int32_t windowIndex) {
  VornTaskItem item;
  std::memset(&item, 0, sizeof(item));
  std::strncpy(item.deviceAddress, address, sizeof(item.deviceAddress) - 1);
  item.devicePort = port;
  std::strncpy(item.deviceUser, user, sizeof(item.deviceUser) - 1);
  std::strncpy(item.devicePassword, password, sizeof(item.devicePassword) - 1);
  item.channel = channel;
  item.subStream = 0;
  item.timeSpan = 10;
  item.presetPos = -1;
  item.windowCount = windowCount;
  item.windowIndex = windowIndex;
  return item;
}

// Prints a plan into a buffer of the largest size a document may have and takes the text by the
// reported length, not by a terminator. A failure gives an empty string, so a test that expects a
// refusal has to pass result to see the code.
std::string Xml(VornPlanStore& store, int32_t id, int32_t kind, int* result = nullptr) {
  std::vector<char> buffer(VornPlanDocument::kMaxText, '\0');
  int length = 0;
  const int r = store.BuildPlanXml(id, kind, buffer.data(), static_cast<int>(buffer.size()), &length);
  if (result != nullptr) *result = r;
  return r == 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

// The item was made with windowIndex 2 and appears under wndNO 3: indexes count from 0, printed
// windows from 1. Windows without an item are still printed, as empty elements.
const char* const kTask7 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<MonitorScheme>\n"
    "    <Tasks idCreator=\"1\">\n"
    "        <Task id=\"1\" name=\"7\" windows=\"4\">\n"
    "            <Window wndNO=\"1\" />\n"
    "            <Window wndNO=\"2\" />\n"
    "            <Window wndNO=\"3\">\n"
    "                <Channel id=\"10.0.0.5$37777$3\" subStream=\"0\" timeSpan=\"10\" presetPos=\"-1\" devInfo=\"10.0.0.5@37777@admin@secret$3\" />\n"
    "            </Window>\n"
    "            <Window wndNO=\"4\" />\n"
    "        </Task>\n"
    "    </Tasks>\n"
    "</MonitorScheme>\n";

// Tasks are numbered in the order they joined the project, so task 7 gets id 1 and task 9 id 2,
// and each ITask refers to that id, not to the name. The begin times are the day's midnight,
// 1699920000, plus 30600 s for 08:30 and 32400 s for 09:00.
const char* const kProject3 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<MonitorScheme>\n"
    "    <Tasks idCreator=\"2\">\n"
    "        <Task id=\"1\" name=\"7\" windows=\"4\">\n"
    "            <Window wndNO=\"1\" />\n"
    "            <Window wndNO=\"2\" />\n"
    "            <Window wndNO=\"3\">\n"
    "                <Channel id=\"10.0.0.5$37777$3\" subStream=\"0\" timeSpan=\"10\" presetPos=\"-1\" devInfo=\"10.0.0.5@37777@admin@secret$3\" />\n"
    "            </Window>\n"
    "            <Window wndNO=\"4\" />\n"
    "        </Task>\n"
    "        <Task id=\"2\" name=\"9\" windows=\"1\">\n"
    "            <Window wndNO=\"1\">\n"
    "                <Channel id=\"10.0.0.6$8000$1\" subStream=\"1\" timeSpan=\"5\" presetPos=\"2\" devInfo=\"10.0.0.6@8000@u@p$1\" />\n"
    "            </Window>\n"
    "        </Task>\n"
    "    </Tasks>\n"
    "    <Projects>\n"
    "        <Project name=\"3\">\n"
    "            <ITask id=\"1\" beginTime=\"1699950600\" endTime=\"0\" />\n"
    "            <ITask id=\"2\" beginTime=\"1699952400\" endTime=\"0\" />\n"
    "        </Project>\n"
    "    </Projects>\n"
    "</MonitorScheme>\n";

// Pins the time zone, because the hour and minute given to a project become an absolute time and
// the golden holds the UTC values.
class PlanXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    savedTz_ = tz != nullptr ? tz : "";
    hadTz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", savedTz_.c_str(), 1);
    } else {
      // An unset TZ is not the same as an empty one, so a variable that was absent is removed
      // again instead of being set to "".
      unsetenv("TZ");
    }
    tzset();
  }
  VornTaskItem Task9Item() {
    VornTaskItem item = Item("10.0.0.6", 8000, "u", "p", 1, 1, 0);
    item.subStream = 1;
    item.timeSpan = 5;
    item.presetPos = 2;
    return item;
  }
  VornPlanStore store_;
  std::string savedTz_;
  bool hadTz_ = false;
};

TEST_F(PlanXmlTest, TaskPrintedAloneMatchesItsGolden) {
  ASSERT_EQ(store_.MakeTask(7, Item("10.0.0.5", 37777, "admin", "secret", 3, 4, 2)), 0);
  EXPECT_EQ(Xml(store_, 7, 1), kTask7);
  // Printed again: a fresh document each time, so the id stays 1.
  EXPECT_EQ(Xml(store_, 7, 1), kTask7);
}

TEST_F(PlanXmlTest, ProjectOfTwoTasksMatchesItsGolden) {
  // 2023-11-14 22:13:20 UTC: the items begin at 08:30:00 and 09:00:00 that day, the
  // seconds of the moment they were made dropped.
  const int64_t now = 1700000000;
  ASSERT_EQ(store_.MakeTask(7, Item("10.0.0.5", 37777, "admin", "secret", 3, 4, 2)), 0);
  ASSERT_EQ(store_.MakeTask(9, Task9Item()), 0);
  ASSERT_EQ(store_.MakeProject(3, 7, 8, 30, now), 0);
  ASSERT_EQ(store_.MakeProject(3, 9, 9, 0, now), 0);
  EXPECT_EQ(Xml(store_, 3, 0), kProject3);
  // The project holds copies: clearing task 7 leaves it as it was.
  ASSERT_EQ(store_.Clear(7, 1), 0);
  EXPECT_EQ(Xml(store_, 3, 0), kProject3);
  // The printed project kept its copy, but a new entry needs the task itself, which is gone by
  // now.
  EXPECT_EQ(store_.MakeProject(3, 7, 8, 30, now), -15);
}

// All rows share one store and one task id. A refusal that left a half-made task 7 would show up
// as a print result other than -10, and would also spoil the rows after it.
TEST_F(PlanXmlTest, RefusedItemsLeaveNothingBehind) {
  struct Refusal {
    const char* what;
    VornTaskItem item;
    int expected;
  };
  // In the 65 windows row the index is 0 and so in range, which leaves the count as the reason for
  // the refusal. '@' and '$' delimit the parts of devInfo, as the goldens show, while '&' and '='
  // delimit the fields of a form.
  const std::vector<Refusal> refusals = {
      {"index equal to the count", Item("10.0.0.5", 37777, "admin", "secret", 3, 4, 4), -13},
      {"negative index", Item("10.0.0.5", 37777, "admin", "secret", 3, 4, -1), -13},
      {"65 windows", Item("10.0.0.5", 37777, "admin", "secret", 3, 65, 0), -13},
      {"'&' in the password", Item("10.0.0.5", 37777, "admin", "se&cret", 3, 4, 0), kVornSeparator},
      {"'=' in the password", Item("10.0.0.5", 37777, "admin", "a=b", 3, 4, 0), kVornSeparator},
      {"'@' in the user", Item("10.0.0.5", 37777, "ad@min", "secret", 3, 4, 0), kVornSeparator},
      {"'$' in the password", Item("10.0.0.5", 37777, "admin", "pa$s", 3, 4, 0), kVornSeparator},
      {"a line end in the user", Item("10.0.0.5", 37777, "ad\nmin", "secret", 3, 4, 0), kVornSeparator},
      {"'@' in the address", Item("10.0.0.5@x", 37777, "admin", "secret", 3, 4, 0), kVornSeparator},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(store_.MakeTask(7, r.item), r.expected) << r.what;
    int result = 0;
    Xml(store_, 7, 1, &result);
    EXPECT_EQ(result, -10) << r.what;
  }
}

TEST_F(PlanXmlTest, AnExistingTaskKeepsItsWindowCount) {
  ASSERT_EQ(store_.MakeTask(7, Item("10.0.0.5", 37777, "admin", "secret", 3, 2, 1)), 0);
  // The item's own count bounds the index: 3 windows claimed, but the task has 2.
  EXPECT_EQ(store_.MakeTask(7, Item("10.0.0.5", 37777, "admin", "secret", 4, 3, 2)), -13);
  EXPECT_EQ(store_.MakeTask(7, Item("10.0.0.5", 37777, "admin", "secret", 4, 2, 0)), 0);
  EXPECT_NE(Xml(store_, 7, 1).find("windows=\"2\""), std::string::npos);
}

TEST_F(PlanXmlTest, TextAboveOneMebibyteIsNotPrinted) {
  // The items pile up in a single window. A channel of four digits prints as a line of 139 bytes,
  // so channels 1000 to 8999 alone take 1,112,000 bytes, more than the 1,048,576 allowed.
  for (int i = 0; i < 9000; ++i) ASSERT_EQ(store_.MakeTask(7, Item("10.0.0.5", 37777, "admin", "secret", i, 1, 0)), 0);
  int result = 0;
  Xml(store_, 7, 1, &result);
  EXPECT_EQ(result, -11);
  VornPlanDocument document;
  int length = 0;
  // A null buffer is refused with a code of its own, and the reason can be read from the document
  // afterwards.
  EXPECT_EQ(document.WriteXml(nullptr, 0, &length), -101);
  EXPECT_EQ(document.ErrorText(), "Invalid Param");
}

TEST_F(PlanXmlTest, ClearOfUnknownIdsAndTheUnusedExports) {
  // The second argument selects the kind: 1 looks among tasks and fails with -10, 0 among projects
  // and fails with -16. Printing uses the same two values.
  EXPECT_EQ(store_.Clear(42, 1), -10);
  EXPECT_EQ(store_.Clear(42, 0), -16);
  int result = 0;
  Xml(store_, 42, 0, &result);
  EXPECT_EQ(result, -16);
  EXPECT_EQ(VORN_GetPlan(), 0);
  EXPECT_EQ(VORN_SaveTaskFile(), 0);
}

}  // namespace
}  // namespace tavix::wallclient
