/*
 * Drives CMonitorSchemeFile, which reads monitor schemes from XML into a tree of tasks, windows
 * and channels, with projects that refer to tasks, and writes them back. The tests load fixtures
 * or short XML texts, walk the tree, and check return codes together with LastError. The walk
 * keeps its place inside the file object, so a First call has to come before the matching Next
 * call. Saved files are compared in canonical form or searched for single elements.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "config/CMonitorSchemeFile.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::WriteFile;

// Puts the body behind an XML declaration in a new temporary file and returns the code of Load.
// The caller owns the file object, so it can still inspect the error text and the partly read tree
// after a failure.
int LoadText(CMonitorSchemeFile& file, const std::string& body) {
  auto path = MakeTempDir("scheme") / "monitorscheme.xml";
  WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body);
  return file.Load(path.string());
}

TEST(MonitorSchemeFile, FixturesRoundTripWithEveryElement) {
  for (const char* name : {"monitorscheme.xml", "monitorscheme-decoder.xml"}) {
    auto source = CopyFixture(name);
    CMonitorSchemeFile file;
    ASSERT_EQ(file.Load(source.string()), 0) << name << " " << file.LastError();
    auto saved = MakeTempDir("scheme-out") / name;
    ASSERT_EQ(file.Save(saved.string()), 0) << name;
    EXPECT_EQ(CanonicalXmlFile(saved), CanonicalXmlFile(source)) << name;
  }
  CMonitorSchemeFile file;
  ASSERT_EQ(file.Load(CopyFixture("monitorscheme-decoder.xml").string()), 0);
  SchemeFileTask* task = file.FirstTask();
  ASSERT_NE(task, nullptr);
  SchemeFileChannel* channel = file.FirstChannel(file.GetWindow(task, 0));
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->deviceId, "DEV-01");
  EXPECT_EQ(channel->no, 3);
  EXPECT_EQ(channel->devType, 2);
  EXPECT_EQ(channel->text, "Gate <north>");
  // NextChannel goes on from the FirstChannel call above on the same window, so the order of these
  // checks matters.
  EXPECT_EQ(file.NextChannel(file.GetWindow(task, 0))->no, 0);
  EXPECT_EQ(file.FirstChannel(file.GetWindow(task, 1))->timeSpan, -1);
  EXPECT_EQ(file.IdCreator(), 9);
}

TEST(MonitorSchemeFile, MissingAttributesNameThemselves) {
  struct Case {
    const char* name;
    std::string body;
    int rc;
    const char* error;
    size_t tasks;
  };
  const std::string task = "<Task id=\"1\" name=\"a\" windows=\"1\"><Window wndNO=\"1\"/></Task>";
  // The last column is the number of tasks left after the load. Tasks read before the error stay,
  // and a task counts once its own attributes are read: a missing wndNO inside it still gives 1,
  // while a second task without a name adds nothing to the first.
  const std::vector<Case> cases = {
      {"no root", "<Scheme/>", -201, "Not Found Root Node", 0},
      {"osd without bkcolor", "<MonitorScheme><OsdTxt enable=\"1\" posX=\"0\" posY=\"0\" color=\"0\" fontSize=\"0\" font=\"0\" bold=\"0\" transparent=\"0\"/></MonitorScheme>", -202, "Not Found Attribute=[bkcolor]", 0},
      {"no idCreator", "<MonitorScheme><Tasks>" + task + "</Tasks></MonitorScheme>", -202, "Not Found Attribute=[idCreator]", 0},
      {"task without windows", "<MonitorScheme><Tasks idCreator=\"1\">" + task + "<Task id=\"2\" name=\"b\"/></Tasks></MonitorScheme>", -202, "Not Found Attribute=[windows]", 1},
      {"task without name", "<MonitorScheme><Tasks idCreator=\"1\">" + task + "<Task id=\"2\" windows=\"1\"/></Tasks></MonitorScheme>", -202, "Not Found Attribute=[name]", 1},
      {"window without wndNO", "<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"2\" name=\"b\" windows=\"1\"><Window/></Task></Tasks></MonitorScheme>", -202, "Not Found Attribute=[wndNO]", 1},
      {"channel without presetPos", "<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"2\" name=\"b\" windows=\"1\"><Window wndNO=\"1\"><Channel id=\"1\" subStream=\"0\" timeSpan=\"1\"/></Window></Task></Tasks></MonitorScheme>", -202, "Not Found Attribute=[presetPos]", 1},
      {"project without name", "<MonitorScheme><Tasks idCreator=\"1\">" + task + "</Tasks><Projects><Project/></Projects></MonitorScheme>", -202, "Not Found Attribute=[name]", 1},
      {"task ref without beginTime", "<MonitorScheme><Projects><Project name=\"p\"><ITask id=\"1\"/></Project></Projects></MonitorScheme>", -202, "Not Found Attribute=[beginTime]", 0},
      {"root alone", "<MonitorScheme/>", 0, "", 0},
  };
  for (const Case& c : cases) {
    CMonitorSchemeFile file;
    EXPECT_EQ(LoadText(file, c.body), c.rc) << c.name;
    EXPECT_EQ(file.LastError(), c.error) << c.name;
    EXPECT_EQ(file.TaskCount(), c.tasks) << c.name;
  }
  CMonitorSchemeFile file;
  EXPECT_EQ(file.Load(""), -101);
  EXPECT_EQ(file.LastError(), "Invalid Param");
  // A failed load and a failed save share the code -102, so only LastError tells them apart. Save
  // does not create the missing folder "no".
  EXPECT_EQ(file.Load((MakeTempDir("scheme") / "none.xml").string()), -102);
  EXPECT_EQ(file.LastError(), "Load File Failed");
  EXPECT_EQ(file.Save((MakeTempDir("scheme") / "no" / "x.xml").string()), -102);
  EXPECT_EQ(file.LastError(), "Save File Failed");
}

TEST(MonitorSchemeFile, WindowsOutsideTheirSlotsAreSkipped) {
  CMonitorSchemeFile file;
  // Task 1 asks for more windows than there are slots: it gets none but keeps its count of 300. In
  // task 2 the numbers 0, 257 and 5 lie outside 1 to 4 and do not fail the load; wndNO 2 lands at
  // index 1, as numbers start at one and indexes at zero.
  ASSERT_EQ(LoadText(file, "<MonitorScheme><Tasks idCreator=\"2\">"
                           "<Task id=\"1\" name=\"big\" windows=\"300\"><Window wndNO=\"1\"><Channel id=\"1\" subStream=\"0\" timeSpan=\"1\" presetPos=\"0\"/></Window></Task>"
                           "<Task id=\"2\" name=\"four\" windows=\"4\"><Window wndNO=\"0\"/><Window wndNO=\"257\"/><Window wndNO=\"5\"/>"
                           "<Window wndNO=\"2\"><Channel id=\"9\" subStream=\"1\" timeSpan=\"2\" presetPos=\"3\"/></Window></Task>"
                           "</Tasks><Projects><Project name=\"p\"><ITask id=\"1\" beginTime=\"5\" endTime=\"77\"/></Project></Projects></MonitorScheme>"),
            0);
  SchemeFileTask* big = file.FirstTask();
  EXPECT_EQ(big->windowCount, 300);
  for (int i = 0; i < kSchemeWindowSlots; ++i) EXPECT_EQ(file.GetWindow(big, i), nullptr);
  SchemeFileTask* four = file.NextTask();
  EXPECT_EQ(file.GetWindow(four, 1)->channels.size(), 1u);
  EXPECT_TRUE(file.GetWindow(four, 0)->channels.empty());
  EXPECT_EQ(file.GetWindow(four, 300), nullptr);
  SchemeFileTaskRef* ref = file.FirstTaskRef(file.FirstProject());
  // The reference has no runTime, which is read as 0, whereas a missing beginTime fails the load
  // with -202.
  EXPECT_EQ(ref->runTime, 0);
  EXPECT_EQ(ref->endTime, 0);  // never read
  // A refused count must leave the task as it was, so windowCount is checked afterwards.
  EXPECT_EQ(file.CreateWindows(four, 257), -1);
  EXPECT_EQ(four->windowCount, 4);
}

TEST(MonitorSchemeFile, StartTimesAreReadAndWrittenWithSixtyFourBits) {
  struct Case {
    const char* text;
    int64_t value;
  };
  // 2147483648 is one more than a signed 32-bit integer can hold, and INT64_MAX is the upper end
  // of the range.
  const std::vector<Case> cases = {
      {"4102444800", 4102444800}, {"2147483648", 2147483648}, {"9223372036854775807", INT64_MAX}, {"-5", -5}, {"0", 0},
  };
  for (const Case& c : cases) {
    CMonitorSchemeFile file;
    ASSERT_EQ(LoadText(file, std::string("<MonitorScheme><Projects><Project name=\"p\"><ITask id=\"1\" beginTime=\"") +
                                 c.text + "\"/></Project></Projects></MonitorScheme>"),
              0)
        << c.text;
    EXPECT_EQ(file.FirstTaskRef(file.FirstProject())->beginTime, c.value) << c.text;
    auto path = MakeTempDir("scheme") / "times.xml";
    ASSERT_EQ(file.Save(path.string()), 0);
    // The closing quote is part of the search, so a longer number that merely starts with the same
    // digits does not match.
    EXPECT_NE(CanonicalXmlFile(path).find(std::string("beginTime=\"") + c.text + "\""), std::string::npos) << c.text;
  }
}

TEST(MonitorSchemeFile, BuildingAndWalking) {
  CMonitorSchemeFile file;
  EXPECT_EQ(file.AddTask("", 1), nullptr);
  EXPECT_EQ(file.AddProject(""), nullptr);
  SchemeFileTask* task = file.AddTask(std::string(70, 'n'), 4);
  ASSERT_NE(task, nullptr);
  // The name of 70 characters is cut to 63, not refused; only the empty name above gives no task.
  EXPECT_EQ(task->name.size(), 63u);
  EXPECT_EQ(task->id, 1);
  EXPECT_EQ(file.AddTask("second", 1)->id, 2);
  ASSERT_EQ(file.CreateWindows(task, 4), 0);
  // Empties the slots at indexes 1 and 3, so that Save has to step over null windows. The
  // remaining indexes 0 and 2 keep their own numbers, 1 and 3, and are not renumbered.
  task->windows[1].reset();
  task->windows[3].reset();
  auto path = MakeTempDir("scheme") / "built.xml";
  ASSERT_EQ(file.Save(path.string()), 0);
  CMonitorSchemeFile again;
  ASSERT_EQ(again.Load(path.string()), 0);
  EXPECT_EQ(again.IdCreator(), 2);
  std::string canon = CanonicalXmlFile(path);
  EXPECT_NE(canon.find("<Window wndNO=\"1\">"), std::string::npos);
  EXPECT_NE(canon.find("<Window wndNO=\"3\">"), std::string::npos);
  EXPECT_EQ(canon.find("<Window wndNO=\"2\">"), std::string::npos);
  EXPECT_EQ(canon.find("<Projects"), std::string::npos);
  EXPECT_EQ(canon.find("<OsdTxt"), std::string::npos);
  file.ClearTasks();
  EXPECT_EQ(file.IdCreator(), 0);
  EXPECT_EQ(file.FirstTask(), nullptr);
}

TEST(MonitorSchemeFile, TruncatedFilesGiveTheirCodes) {
  // A cut file may fail as XML, lack its root or still load. A missing attribute, -202, is not
  // accepted, nor is any other code.
  auto results = test::TruncationSweep("monitorscheme.xml", -102, [](const std::string& path) {
    CMonitorSchemeFile file;
    return file.Load(path);
  });
  for (const auto& [rc, count] : results) EXPECT_TRUE(rc == 0 || rc == -102 || rc == -201) << rc;
}

}  // namespace
}  // namespace tavix
