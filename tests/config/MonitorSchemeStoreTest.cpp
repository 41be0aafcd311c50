/*
 * Exercises CMonitorSchemeStore, which keeps monitor tasks and projects by name and exchanges them
 * with a scheme file. Load remembers the path that Reload and SaveDefault use later. SetTask and
 * SetProject change memory only, while AddTaskChannel and RemoveDevice also update an existing
 * file, so many tests open a second store on the same path to see what was really written. Tests
 * that provoke failures silence the log sink and put the previous one back at the end.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "config/CMonitorSchemeStore.h"
#include "config/internal/XmlStoreIo.h"
#include "platform/Log.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

// The map key is the window index, starting at zero. Name and id keep their defaults, since the
// store fills in the name from the key the task is stored under.
MonitorTask Task(int windowCount, std::map<int32_t, std::vector<MonitorTaskChannel>> windows = {}) {
  MonitorTask task;
  task.windowCount = windowCount;
  task.windows = std::move(windows);
  return task;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. When nothing is
// found it returns an empty task, so the caller's checks fail without indexing an empty list.
MonitorTask Get(CMonitorSchemeStore& store, const std::string& name) {
  std::vector<MonitorTask> list;
  store.GetTasks(name, list);
  EXPECT_EQ(list.size(), 1u) << name;
  return list.empty() ? MonitorTask{} : list[0];
}

TEST(MonitorSchemeStore, FixtureRoundTripsAndKeepsTheOsdSection) {
  auto path = CopyFixture("monitorscheme.xml");
  const std::string original = CanonicalXmlFile(path);
  CMonitorSchemeStore store;
  ASSERT_EQ(store.Load(path.string()), 0);
  std::vector<MonitorTask> tasks;
  store.GetTasks("", tasks);
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[0].name, "Entrance");
  EXPECT_EQ(tasks[2].name, "夜间");
  MonitorTask entrance = Get(store, "Entrance");
  EXPECT_EQ(entrance.id, 4);
  EXPECT_EQ(entrance.windowCount, 4);
  ASSERT_EQ(entrance.windows.size(), 2u);  // only windows holding channels
  EXPECT_EQ(entrance.windows[0], (std::vector<MonitorTaskChannel>{{1001, 0, 0, 10, -1}, {1001, 3, 1, 30, 5}}));
  EXPECT_EQ(entrance.windows[2], (std::vector<MonitorTaskChannel>{{1002, 15, 0, 15, -1}}));
  std::vector<MonitorProject> projects;
  store.GetProjects("Round", projects);
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0].mode, 1);
  ASSERT_EQ(projects[0].entries.size(), 2u);
  EXPECT_EQ(projects[0].entries[1].taskId, 4);
  EXPECT_EQ(projects[0].entries[1].runTime, 720);
  EXPECT_EQ(projects[0].entries[1].beginTime, 1700000000);

  ASSERT_EQ(store.SaveDefault(), 0);
  // The whole file is compared, so content that the task and project lists above do not show must
  // survive the save as well.
  EXPECT_EQ(CanonicalXmlFile(path), original);

  // Changes in memory are dropped by a reload of the remembered file.
  ASSERT_EQ(store.RemoveTask("Yard"), 0);
  ASSERT_EQ(store.Reload(), 0);
  EXPECT_EQ(store.TaskExists("Yard"), 1);
}

// An empty name selects every project, as it does for tasks in AllTasks below.
std::vector<MonitorProject> AllProjects(CMonitorSchemeStore& store) {
  std::vector<MonitorProject> list;
  store.GetProjects("", list);
  return list;
}

std::vector<MonitorTask> AllTasks(CMonitorSchemeStore& store) {
  std::vector<MonitorTask> list;
  store.GetTasks("", list);
  return list;
}

TEST(MonitorSchemeStore, AFailedReloadOrImportKeepsTheSchemes) {
  auto path = CopyFixture("monitorscheme.xml");
  const std::string original = ReadFile(path);
  CMonitorSchemeStore store;
  ASSERT_EQ(store.Load(path.string()), 0);
  const std::vector<MonitorTask> tasks = AllTasks(store);
  const std::vector<MonitorProject> projects = AllProjects(store);
  ASSERT_EQ(tasks.size(), 3u);
  auto previous = platform::SetLogSink([](platform::LogLevel, const std::string&) {});
  {
    // Reads of the file fail with EIO until the block ends, so its content is compared only after
    // the block.
    test::ScopedReadFault fault(path, EIO);
    EXPECT_EQ(store.Reload(), -1);
    EXPECT_EQ(AllTasks(store), tasks);
    EXPECT_EQ(AllProjects(store), projects);
    // Saving needs to read the existing file first. If that fails, the save is refused, since
    // writing anyway would lose whatever the file holds.
    EXPECT_EQ(store.SaveDefault(), kXmlLoadFailed);
    // A store that never read the file does not write over it either.
    CMonitorSchemeStore fresh;
    ASSERT_EQ(fresh.SetTask("t", Task(1)), 0);
    EXPECT_EQ(fresh.Save(path.string()), kXmlLoadFailed);
  }
  EXPECT_EQ(ReadFile(path), original);

  // Imports of a file that is not XML, or of a folder, change nothing either.
  auto folder = MakeTempDir("import");
  WriteFile(folder / "broken.xml", "<MonitorScheme><Tasks idCreator=\"1\"><Task");
  // A folder with a file's name exists but cannot be read as a file, so it must count as a failure
  // and not as a missing file, which would empty the schemes.
  std::filesystem::create_directories(folder / "folder.xml");
  for (const char* name : {"broken.xml", "folder.xml"}) {
    EXPECT_EQ(store.Load((folder / name).string()), -1) << name;
    EXPECT_EQ(AllTasks(store), tasks) << name;
    EXPECT_EQ(AllProjects(store), projects) << name;
  }
  platform::SetLogSink(previous);

  // A file that reads replaces the schemes; a missing one empties them.
  ASSERT_EQ(store.Load(path.string()), 0);
  ASSERT_EQ(store.RemoveTask("Yard"), 0);
  ASSERT_EQ(store.SaveDefault(), 0);
  ASSERT_EQ(store.Load((folder / "none.xml").string()), 0);
  EXPECT_TRUE(AllTasks(store).empty());
}

// Start times are seconds of 64 bits: times after January 2038 keep their value.
TEST(MonitorSchemeStore, StartTimesRoundTripBeyond2038) {
  // Cut to 32 bits, 4294967296 would become 0 and 2147483648 would turn negative, while 1700000000
  // and 0 would pass unnoticed.
  const std::vector<int64_t> times = {4102444800, 2147483648, 4294967296, 1700000000, 0};
  MonitorProject project;
  for (int64_t t : times) {
    TimedEntry entry;
    entry.taskId = 1;
    entry.beginTime = t;
    entry.runTime = 5;
    project.entries.push_back(entry);
  }
  CMonitorSchemeStore store;
  ASSERT_EQ(store.SetProject("p", project), 0);
  auto path = MakeTempDir("scheme") / "monitorscheme.xml";
  ASSERT_EQ(store.Save(path.string()), 0);
  // Looks at the text itself, as a writer and a reader with the same error could still agree with
  // each other.
  EXPECT_NE(ReadFile(path).find("beginTime=\"4102444800\""), std::string::npos);
  CMonitorSchemeStore again;
  ASSERT_EQ(again.Load(path.string()), 0);
  const std::vector<MonitorProject> loaded = AllProjects(again);
  ASSERT_EQ(loaded.size(), 1u);
  ASSERT_EQ(loaded[0].entries.size(), times.size());
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(loaded[0].entries[i].beginTime, times[i]) << i;
}

TEST(MonitorSchemeStore, ChannelIdsDecode) {
  struct Case {
    const char* id;
    int device, channel;
  };
  // Above 100000 the last four digits are the channel: 10010003 gives 10010003 / 10000 = 1001 and
  // remainder 3. Up to and including 100000 the whole number is the device and the channel is 0,
  // and a text without digits gives 0 for both.
  const std::vector<Case> cases = {
      {"10010003", 1001, 3}, {"5", 5, 0}, {"100000", 100000, 0}, {"100001", 10, 1}, {"99990127", 9999, 127}, {"x", 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1 because 0 is a valid result; an output that is never set then shows up.
    int device = -1, channel = -1;
    CMonitorSchemeStore::DecodeChannelId(c.id, device, channel);
    EXPECT_EQ(device, c.device) << c.id;
    EXPECT_EQ(channel, c.channel) << c.id;
  }
}

TEST(MonitorSchemeStore, TaskIdsAndRemovals) {
  CMonitorSchemeStore store;
  EXPECT_EQ(store.NextTaskId(), 1);
  MonitorTask a = Task(1), b = Task(1);
  a.id = 3;
  b.id = 7;
  ASSERT_EQ(store.SetTask("a", a), 0);
  ASSERT_EQ(store.SetTask("b", b), 0);
  // The next id is one above the highest in use, 7 + 1, so the gaps below 7 are not filled.
  // AddTask takes this id and also writes it into the caller's record.
  EXPECT_EQ(store.NextTaskId(), 8);
  MonitorTask c = Task(4);
  ASSERT_EQ(store.AddTask("c", c), 0);
  EXPECT_EQ(c.id, 8);
  EXPECT_EQ(Get(store, "c").id, 8);
  MonitorProject project;
  // Task 7, stored as "b", is listed twice. Removing it must drop both entries and leave only the
  // one for task 3, or the project would refer to a task that is gone.
  project.entries = {TimedEntry{7, 0, 1}, TimedEntry{3, 0, 1}, TimedEntry{7, 5, 2}};
  ASSERT_EQ(store.SetProject("p", project), 0);
  ASSERT_EQ(store.RemoveTask("b"), 0);
  std::vector<MonitorProject> projects;
  store.GetProjects("p", projects);
  ASSERT_EQ(projects[0].entries.size(), 1u);
  EXPECT_EQ(projects[0].entries[0].taskId, 3);
  EXPECT_EQ(store.RemoveTask("b"), -1);
  // An empty name asks whether there is any task at all, hence 1 here; ProjectExists answers 0
  // below once the last project is removed.
  EXPECT_EQ(store.TaskExists(""), 1);
  EXPECT_EQ(store.TaskExists("b"), 0);
  EXPECT_EQ(store.RemoveProject("p"), 0);
  EXPECT_EQ(store.RemoveProject("p"), -1);
  EXPECT_EQ(store.ProjectExists(""), 0);
  std::vector<MonitorTask> byId;
  store.GetTaskById(8, byId);
  ASSERT_EQ(byId.size(), 1u);
  EXPECT_EQ(byId[0].name, "c");  // the record carries the name it is stored under
}

TEST(MonitorSchemeStore, NamesTheFileCannotKeepAreRefused) {
  CMonitorSchemeStore store;
  MonitorTask task = Task(1);
  // The limit is 63 characters, not bytes: wide63 takes 189 bytes in UTF-8 and is still accepted.
  // A name of 64 is refused because CMonitorSchemeFile cuts names to 63, where it would collide
  // with name63.
  const std::string name63(63, 'n'), name64(64, 'n');
  std::string wide63;
  for (int i = 0; i < 63; ++i) wide63 += "名";
  EXPECT_EQ(store.AddTask(name64, task), CMonitorSchemeStore::kRefused);
  EXPECT_EQ(store.SetTask(name64 + "x", task), CMonitorSchemeStore::kRefused);
  EXPECT_EQ(store.SetTask("", task), CMonitorSchemeStore::kRefused);
  EXPECT_EQ(store.SetProject(name64, MonitorProject{}), CMonitorSchemeStore::kRefused);
  EXPECT_EQ(store.SetProject(static_cast<const char*>(nullptr), MonitorProject{}), CMonitorSchemeStore::kRefused);
  EXPECT_EQ(store.TaskExists(""), 0);
  ASSERT_EQ(store.SetTask(name63, task), 0);
  ASSERT_EQ(store.SetTask(wide63, task), 0);
  ASSERT_EQ(store.SetProject(name63.c_str(), MonitorProject{}), 0);
  auto path = MakeTempDir("scheme") / "monitorscheme.xml";
  ASSERT_EQ(store.Save(path.string()), 0);
  CMonitorSchemeStore again;
  again.Load(path.string());
  EXPECT_EQ(again.TaskExists(name63), 1);
  EXPECT_EQ(again.TaskExists(wide63), 1);
  EXPECT_EQ(again.ProjectExists(name63), 1);
}

TEST(MonitorSchemeStore, ChannelsAddedBeyondTheWindowCountAreSaved) {
  struct Case {
    int count, window, grown;
  };
  // The count grows far enough to include the window's index and never shrinks: window 3 fits into
  // 4, and window 12 turns 9 into 13. Window 4 is the exception to index plus one, as it turns 1
  // into 6.
  const std::vector<Case> cases = {{1, 4, 6}, {0, 0, 1}, {4, 3, 4}, {9, 12, 13}, {100, 120, 121}, {121, 121, 122}, {1, 255, 256}};
  for (const Case& c : cases) {
    auto path = MakeTempDir("scheme") / "monitorscheme.xml";
    CMonitorSchemeStore store;
    // The file does not exist yet; the call is there to give the store the path that SaveDefault
    // needs.
    store.Load(path.string());
    ASSERT_EQ(store.SetTask("t", Task(c.count)), 0);
    ASSERT_EQ(store.SaveDefault(), 0);  // the file holds the task: the added channel goes into it
    ASSERT_EQ(store.AddTaskChannel("t", c.window, {1001, 3, 0, 10, -1}), 0) << c.window;
    EXPECT_EQ(Get(store, "t").windowCount, c.grown) << c.window;
    // No save follows AddTaskChannel, so a second store finds the channel only if that call wrote
    // the file itself.
    CMonitorSchemeStore reloaded;
    reloaded.Load(path.string());
    MonitorTask task = Get(reloaded, "t");
    EXPECT_EQ(task.windowCount, c.grown) << c.window;
    EXPECT_EQ(task.windows[c.window], (std::vector<MonitorTaskChannel>{{1001, 3, 0, 10, -1}})) << c.window;
  }
  CMonitorSchemeStore store;
  ASSERT_EQ(store.SetTask("t", Task(4, {{2, {{1001, 3, 0, 10, -1}}}})), 0);
  // Device 1001 with channel 3 is already in window 2, so it is refused in window 0 too, even with
  // other settings. An unknown task gives -1, and windows outside 0 to 255 are refused.
  EXPECT_EQ(store.AddTaskChannel("t", 0, {1001, 3, 1, 5, 2}), -2);
  EXPECT_EQ(store.AddTaskChannel("x", 0, {1001, 3, 1, 5, 2}), -1);
  EXPECT_EQ(store.AddTaskChannel("t", 256, {1001, 4, 1, 5, 2}), CMonitorSchemeStore::kRefused);
  EXPECT_EQ(store.AddTaskChannel("t", -1, {1001, 4, 1, 5, 2}), CMonitorSchemeStore::kRefused);
  EXPECT_EQ(Get(store, "t").windowCount, 4);
}

// Device ids start at 1001; the stored channel id cannot tell a device below 10 from a
// channel key, so the tests use real ids.
TEST(MonitorSchemeStore, RemoveDeviceClearsEveryTaskAndReportsTheSave) {
  auto folder = MakeTempDir("scheme");
  CMonitorSchemeStore store;
  store.Load((folder / "monitorscheme.xml").string());
  // Device 1005 sits in two windows of "a" and in "b", beside device 1006, which has to stay.
  store.SetTask("a", Task(4, {{0, {{1005, 0, 0, 1, -1}, {1006, 1, 0, 1, -1}}}, {3, {{1005, 2, 0, 1, -1}}}}));
  store.SetTask("b", Task(1, {{0, {{1005, 9, 0, 1, -1}}}}));
  ASSERT_EQ(store.SaveDefault(), 0);
  // A change not confirmed yet (the scheme manager's) stays out of the file.
  store.SetTask("c", Task(1, {{0, {{1005, 3, 0, 1, -1}}}}));
  ASSERT_EQ(store.RemoveDevice(1005), 0);
  EXPECT_TRUE(Get(store, "c").windows[0].empty());
  CMonitorSchemeStore reloaded;
  reloaded.Load((folder / "monitorscheme.xml").string());
  MonitorTask a = Get(reloaded, "a");
  EXPECT_EQ(a.windows[0], (std::vector<MonitorTaskChannel>{{1006, 1, 0, 1, -1}}));
  // Indexing the map creates a missing window, so this holds whether the window was saved empty or
  // left out.
  EXPECT_TRUE(a.windows[3].empty());
  EXPECT_TRUE(Get(reloaded, "b").windows[0].empty());
  // RemoveDevice therefore changes what the file already holds and does not write out all of
  // memory.
  EXPECT_EQ(reloaded.TaskExists("c"), 0);

  // A file that cannot be written is reported; the added channel stays in memory.
  auto previous = platform::SetLogSink([](platform::LogLevel, const std::string&) {});
  // Only the rename step fails; 0 lets the other steps go on. The hook outlives the store, so it
  // has to be cleared before the checks that follow.
  SetXmlWriteFaultHookForTesting([](const char* step) { return std::string(step) == "rename" ? EIO : 0; });
  EXPECT_EQ(store.AddTaskChannel("b", 0, {1007, 0, 0, 1, -1}), -102);
  EXPECT_EQ(Get(store, "b").windows[0].size(), 1u);
  EXPECT_EQ(store.RemoveDevice(1006), -102);
  SetXmlWriteFaultHookForTesting({});
  // No file yet: the change stays in memory.
  std::filesystem::remove_all(folder);
  // With the folder gone there is nothing to update, which counts as success. Device 1007 was
  // still in memory from the failed write above.
  EXPECT_EQ(store.RemoveDevice(1007), 0);
  EXPECT_TRUE(Get(store, "b").windows[0].empty());
  platform::SetLogSink(previous);
}

TEST(MonitorSchemeStore, StoredPathsResolveIntoTheProgramFolder) {
  // This test works in the real program folder, not a temporary one, so it makes the subfolder
  // first and removes it at the end.
  std::filesystem::create_directories(GetProgramFolder() + "op1");
  CMonitorSchemeStore store;
  // The stored path uses backslashes and starts at ".", which stands for the program folder and
  // not the current directory.
  store.Load(".\\op1\\monitorscheme.xml");
  EXPECT_EQ(store.Path(), GetProgramFolder() + "op1/monitorscheme.xml");
  store.SetTask("t", Task(1, {{0, {{1, 1, 0, 1, -1}}}}));
  ASSERT_EQ(store.SaveDefault(), 0);
  EXPECT_TRUE(std::filesystem::exists(GetProgramFolder() + "op1/monitorscheme.xml"));
  std::filesystem::remove_all(GetProgramFolder() + "op1");
}

}  // namespace
}  // namespace tavix

namespace tavix {
namespace {

// Records come back with the name they are stored under.
TEST(MonitorSchemeStore, StoredRecordsCarryTheirNames) {
  CMonitorSchemeStore store;
  MonitorTask added = Task(4);
  ASSERT_EQ(store.AddTask("Added", added), 0);
  EXPECT_EQ(added.name, "Added");
  ASSERT_EQ(store.SetTask("Set", Task(1)), 0);
  ASSERT_EQ(store.SetProject("Project", MonitorProject{}), 0);
  EXPECT_EQ(Get(store, "Added").name, "Added");
  EXPECT_EQ(Get(store, "Set").name, "Set");
  EXPECT_EQ(AllProjects(store).at(0).name, "Project");
}

// An import swaps the schemes only for a file read whole, leaves every file as it was and
// keeps the save path.
TEST(MonitorSchemeStore, ImportTakesOnlyWholeFilesAndKeepsThePath) {
  auto path = CopyFixture("monitorscheme.xml");
  CMonitorSchemeStore store;
  ASSERT_EQ(store.Load(path.string()), 0);
  const std::vector<MonitorTask> tasks = AllTasks(store);
  auto folder = MakeTempDir("import-whole");
  // The first text breaks off inside a tag. The second is well-formed but lacks idCreator, so it
  // fails only after parsing, when part of the tree might already be taken over. The third is
  // empty.
  const std::vector<std::string> bodies = {"<MonitorScheme><Tasks idCreator=\"1\"><Task",
                                           "<MonitorScheme><Tasks><Task id=\"1\" windows=\"1\" name=\"a\"/></Tasks></MonitorScheme>",
                                           ""};
  for (const std::string& body : bodies) {
    WriteFile(folder / "in.xml", body);
    EXPECT_EQ(store.Import((folder / "in.xml").string()), -1) << body;
    EXPECT_EQ(ReadFile(folder / "in.xml"), body);
    EXPECT_EQ(AllTasks(store), tasks);
  }
  // Import reports a missing file as an error, whereas Load accepts one and empties the schemes.
  EXPECT_EQ(store.Import((folder / "none.xml").string()), -1);
  CMonitorSchemeStore other;
  ASSERT_EQ(other.SetTask("only", Task(1)), 0);
  ASSERT_EQ(other.Save((folder / "good.xml").string()), 0);
  ASSERT_EQ(store.Import((folder / "good.xml").string()), 0);
  EXPECT_EQ(AllTasks(store).size(), 1u);
  // The path is still that of the first Load, so a later SaveDefault does not go to the imported
  // file.
  EXPECT_EQ(store.Path(), ResolveStorePath(path.string()));
}

}  // namespace
}  // namespace tavix
