// The decoder display and extended-screen menus over a fake decoder: the blocks a task
// writes into a display's decode channels (golden texts), the failures, the menus' models,
// and the display names of tree nodes.
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "View/devices/DecoderDisplayMenus.h"
#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/Log.h"
#include "tests/support/FakeDecoders.h"
#include "ui/CMyTreeCtrl.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::decodermenu {
namespace {

using test::FakeDecoders;

// Clearing the whole field first removes the rest of a longer earlier text, and copying at most N
// - 1 bytes leaves a final zero byte, so the field is terminated whatever the length of the text.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The outputs and channels decide how many decode channels belong to a display: 4 and 4 give one,
// 4 and 16 give four. The capacity limits the entries of one tour, and with 0 the display menu
// offers only renaming. DisplayCount stays 4 in all the tests.
NvdDeviceInfo Decoder(int id, int outputs, int channels, uint8_t capacity) {
  NvdDeviceInfo d;
  d.id = id;
  Put(d.title, "nvd" + std::to_string(id));
  d.loggedIn = 1;
  d.DisplayCount = 4;
  d.decoderInfo.SetCounts(outputs, channels);
  d.decoderConfig.bytes[NvdDecoderConfig::kTourCapacityByte] = capacity;
  return d;
}

// The channel is counted from 0 here but from 1 in the written block, so channel 3 appears as
// "ch4" in the golden texts.
MonitorTaskChannel Entry(int device, int channel, int stream, int stay) {
  MonitorTaskChannel c;
  c.deviceId = device;
  c.channelIndex = channel;
  c.streamType = stream;
  c.stayTime = stay;
  c.preset = 7;
  return c;
}

class DecoderMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink collects every log line, so that a test can check both what is reported and what
    // must not be.
    previousSink_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) { log_.push_back(line); });
    sources_[1001] = {1001, "10.0.0.1", 37001, "admin", "pw1001"};
    sources_[1002] = {1002, "10.0.0.2", 37002, "op", "pw1002"};
    // An address of 140 characters is longer than the block's field and shows how it is cut.
    sources_[1003] = {1003, std::string(140, '9'), 37003, "u", "p"};
  }
  // The sink captures this fixture, so the earlier one has to be back before the fixture is
  // destroyed.
  void TearDown() override { platform::SetLogSink(previousSink_); }

  DecoderMenuContext Context() {
    // An id that is not in the map gives a default source, which is how the tests present an
    // unknown device. The last two fields stay empty; tests that need their own allocate or run
    // set it on their copy of the context.
    return DecoderMenuContext{decoders_, [this](int id) {
                                auto it = sources_.find(id);
                                return it == sources_.end() ? DecoderSource{} : it->second;
                              },
                              tasks_, {}, {}};
  }
  // Hands over the recorded calls and empties the record, so each check sees only the calls made
  // since the one before.
  std::vector<std::string> TakeCalls() { return std::exchange(decoders_.calls, {}); }
  std::string Log() const {
    std::string all;
    for (const std::string& line : log_) all += line + "\n";
    return all;
  }

  FakeDecoders decoders_;
  std::map<int, DecoderSource> sources_;
  std::vector<MonitorTask> tasks_;
  std::vector<std::string> log_;
  platform::LogSink previousSink_;
};

TEST_F(DecoderMenuTest, OneDecodeChannelPerDisplay) {
  // Four outputs share four decode channels, so display 2 owns channel 2 alone.
  decoders_.records[7] = Decoder(7, 4, 4, 8);
  MonitorTask task;
  task.name = "Day";
  // Device 4242 has no source and drops out; the entries on either side of it close up, which
  // makes two entries out of three.
  task.windows[0] = {Entry(1001, 0, 0, 10), Entry(4242, 1, 0, 10), Entry(1002, 3, 1, 20)};
  task.windows[1] = {Entry(1001, 1, 0, 10)};  // beyond the display's one decode channel
  // Stands at index 1, so that OutputTaskToDisplay has to pick the task by its position.
  tasks_ = {MonitorTask{}, task};
  ASSERT_EQ(OutputTaskToDisplay(Context(), 7, 2, 1), 0);
  // The order is part of the check: the channel is read, cleared with an empty block, filled, and
  // only then is its tour started.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "get 7/2",
                             "set 7/2: 0",
                             "set 7/2: 2 | 10.0.0.1:37001 ch1 s0 t10 admin/pw1001 | 10.0.0.2:37002 ch4 s1 t20 op/pw1002",
                             "tour 7/2 1 1000",
                         }));
  // The entries are zeroed before they are filled; the rest of the block is as read.
  const DecodeChannelBlock& block = decoders_.written.at(2);
  for (uint8_t b : block.entries[0].reserved) EXPECT_EQ(b, 0);
  for (int k = 2; k < DecodeChannelBlock::kMaxEntries; ++k) EXPECT_EQ(block.entries[k].port, 0) << k;
  // 0x5A is what the read had left in these bytes. Finding it again proves that the block is
  // changed in place and not built anew, which would lose settings the menu knows nothing about.
  for (uint8_t b : block.rest) EXPECT_EQ(b, 0x5A);
}

TEST_F(DecoderMenuTest, FourDecodeChannelsPerDisplayUnknownDevicesAndTheCapacity) {
  // Sixteen channels over four outputs give each display four, so display 1 owns channels 4 to 7,
  // and a window k of the task goes to channel 4 + k. The capacity of 2 cuts the three entries of
  // window 3 to two.
  decoders_.records[9] = Decoder(9, 4, 16, 2);
  MonitorTask task;
  task.name = "Night";
  task.windows[0] = {Entry(1002, 0, 0, 5)};
  task.windows[2] = {Entry(4242, 0, 0, 5), Entry(4343, 1, 0, 5)};  // devices all unknown
  task.windows[3] = {Entry(1001, 0, 0, 5), Entry(1002, 1, 1, 6), Entry(1001, 2, 0, 7)};
  task.windows[5] = {Entry(1001, 3, 0, 5)};  // numbered beyond the four decode channels
  tasks_ = {task};
  ASSERT_EQ(OutputTaskToDisplay(Context(), 9, 1, 0), 0);
  // All four channels are read and cleared before the first is filled. Channel 5 has no window and
  // gets no second write; channel 6 has a window whose devices are all unknown and is written with
  // 0 entries. The tours start on all four, empty or not.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "get 9/4", "get 9/5", "get 9/6", "get 9/7",
                             "set 9/4: 0", "set 9/5: 0", "set 9/6: 0", "set 9/7: 0",
                             "set 9/4: 1 | 10.0.0.2:37002 ch1 s0 t5 op/pw1002",
                             "set 9/6: 0",
                             "set 9/7: 2 | 10.0.0.1:37001 ch1 s0 t5 admin/pw1001 | 10.0.0.2:37002 ch2 s1 t6 op/pw1002",
                             "tour 9/4 1 1000", "tour 9/5 1 1000", "tour 9/6 1 1000", "tour 9/7 1 1000",
                         }));
}

TEST_F(DecoderMenuTest, ToursTakeAtMostSixtyFourEntriesAndAddressesAreCutToFit) {
  // The decoder claims a capacity of 255, more than a block can hold, so the block's own 64
  // entries become the limit.
  decoders_.records[3] = Decoder(3, 2, 2, 255);
  MonitorTask task;
  // Even positions use device 1003 with the overlong address, so entry 0 shows the cut to 127
  // characters. The last entry kept is number 63, whose channel 63 is written as 64.
  for (int i = 0; i < 70; ++i) task.windows[0].push_back(Entry(i % 2 ? 1001 : 1003, i, 0, 1));
  tasks_ = {task};
  ASSERT_EQ(OutputTaskToDisplay(Context(), 3, 0, 0), 0);
  const DecodeChannelBlock& block = decoders_.written.at(0);
  EXPECT_EQ(block.entryCount, 64);
  EXPECT_EQ(std::string(block.entries[0].ip), std::string(127, '9'));
  EXPECT_EQ(block.entries[63].channel, 64);
}

TEST_F(DecoderMenuTest, FailuresAreReturnedBeforeAnythingIsWritten) {
  decoders_.records[7] = Decoder(7, 4, 16, 8);
  decoders_.records[8] = Decoder(8, 0, 16, 8);
  decoders_.records[10] = Decoder(10, 4, 0, 8);
  // There is one task, so index 0 is valid while 1 and -1 lie just outside on either side.
  tasks_ = {MonitorTask{}};
  struct Case {
    const char* name;
    int decoder, display, task;
    bool noMemory, failRead;
    int result;
    std::vector<std::string> calls;
  };
  // The cases follow the order of the checks: decoder, counts, memory, reads, task. The task is
  // looked up after the reads, so a bad index still costs four reads, but no case contains a set
  // or a tour call.
  const std::vector<Case> cases = {
      {"unknown decoder", 77, 0, 0, false, false, kUnknownDecoder, {}},
      {"no output displays", 8, 0, 0, false, false, kNoDisplaysOrChannels, {}},
      {"no decode channels", 10, 0, 0, false, false, kNoDisplaysOrChannels, {}},
      {"no memory", 7, 0, 0, true, false, kNoMemory, {}},
      {"a read fails", 7, 0, 0, false, true, kReadFailed, {"get 7/0", "get 7/1"}},
      {"no such task", 7, 0, 1, false, false, kNoSuchTask, {"get 7/0", "get 7/1", "get 7/2", "get 7/3"}},
      {"negative task", 7, 0, -1, false, false, kNoSuchTask, {"get 7/0", "get 7/1", "get 7/2", "get 7/3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only channel 1 fails, so the reading has to stop there: channels 2 and 3 must not be asked
    // for.
    decoders_.failingReads = c.failRead ? std::set<int>{1} : std::set<int>{};
    DecoderMenuContext context = Context();
    int asked = 0;
    if (c.noMemory) {
      // Returns no memory but remembers the size asked for: 16 channels over 4 displays make 4
      // blocks, one for each decode channel of the display.
      context.allocate = [&asked](int n) {
        asked = n;
        return std::unique_ptr<DecodeChannelBlock[]>();
      };
    }
    EXPECT_EQ(OutputTaskToDisplay(context, c.decoder, c.display, c.task), c.result);
    EXPECT_EQ(TakeCalls(), c.calls);
    if (c.noMemory) {
      EXPECT_EQ(asked, 4);
    }
  }
}

TEST_F(DecoderMenuTest, LongCredentialsSkipTheEntryAndNoCredentialIsLogged) {
  decoders_.records[7] = Decoder(7, 1, 1, 8);
  // A text of 32 characters leaves no room for the final zero byte, in the user name of 1004 and
  // in the password of 1005. Such an entry is left out whole, since a shortened name or password
  // would only fail at the device. Addresses, in contrast, are cut.
  sources_[1004] = {1004, "10.0.0.4", 37004, std::string(32, 'u'), "secret-four"};
  sources_[1005] = {1005, "10.0.0.5", 37005, "five", std::string(32, 'P')};
  sources_[1006] = {1006, "10.0.0.6", 37006, std::string(31, 'v'), std::string(31, 'Q')};
  MonitorTask task;
  task.windows[0] = {Entry(1004, 0, 0, 1), Entry(1005, 0, 0, 1), Entry(1006, 0, 0, 1), Entry(1001, 0, 0, 1)};
  tasks_ = {task};
  ASSERT_EQ(OutputTaskToDisplay(Context(), 7, 0, 0), 0);
  const DecodeChannelBlock& block = decoders_.written.at(0);
  // Of the four entries 1006 and 1001 remain, closed up to indexes 0 and 1.
  ASSERT_EQ(block.entryCount, 2);
  // 31 bytes go whole; nothing is cut.
  EXPECT_EQ(std::string(block.entries[0].user), std::string(31, 'v'));
  EXPECT_EQ(std::string(block.entries[0].password), std::string(31, 'Q'));
  EXPECT_EQ(std::string(block.entries[1].user), "admin");

  const std::string log = Log();
  EXPECT_NE(log.find("device 1004 left out"), std::string::npos) << log;
  EXPECT_NE(log.find("device 1005 left out"), std::string::npos) << log;
  // The log names the devices that were left out by their id; one that fits exactly is not
  // mentioned.
  EXPECT_EQ(log.find("device 1006"), std::string::npos) << log;
  // The list mixes passwords that were written with credentials of skipped entries, because the
  // message about a skipped entry is the likeliest place for one to slip out.
  for (const std::string& secret : {std::string("secret-four"), std::string(32, 'P'), std::string(31, 'Q'),
                                    std::string("pw1001"), std::string(32, 'u')}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "logged: " << secret;
  }
}

// Menus: texts with ids, separators "-", submenus "text>{...}", grey "~", checked "*".
std::string MenuText(const ui::MenuModel& menu) {
  // Builds the text by position and calls itself for submenus, so one string compare covers order,
  // ids and nesting. A greyed item with id 4019 reads "~Pause:4019".
  std::string out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    if (!out.empty()) out += "|";
    if (menu.IsSeparator(i)) {
      out += "-";
    } else if (item->submenu) {
      out += item->text + ">{" + MenuText(*item->submenu) + "}";
    } else {
      out += std::string((item->flags & ui::MF_GRAYED) ? "~" : "") + ((item->flags & ui::MF_CHECKED) ? "*" : "") +
             item->text + ":" + std::to_string(item->id);
    }
  }
  return out;
}

TEST_F(DecoderMenuTest, DisplayMenuModels) {
  // The expected texts go through Tr as the menu's do, so the test holds in whatever language is
  // loaded.
  const std::string rename = Tr("Modify display's name") + ":5402";
  const std::string tours = rename + "|-|" + Tr("Start Decoder Tour") + ":5403|" + Tr("Stop Decoder Tour") + ":5404";
  struct Case {
    uint8_t capacity;
    std::vector<std::string> tasks;
    std::string menu;
  };
  // A capacity of 0 hides the tours and the tasks even when there are tasks, and a decoder with
  // tours but no tasks gets no empty submenu. Task ids count up from 6000 in list order.
  const std::vector<Case> cases = {
      {0, {"Day", "Night"}, rename},
      {4, {}, tours},
      {4, {"Day", "Night"}, tours + "|" + Tr("Output Task") + ">{Day:6000|Night:6001}"},
  };
  for (const Case& c : cases) {
    ui::MenuModel menu;
    BuildDisplayMenu(menu, Decoder(7, 4, 4, c.capacity), c.tasks);
    EXPECT_EQ(MenuText(menu), c.menu);
  }
}

TEST_F(DecoderMenuTest, DisplayMenuCommands) {
  ui::ScriptedModalService script;
  ui::ScopedModalService scope(&script);
  decoders_.records[7] = Decoder(7, 4, 4, 8);
  MonitorTask day;
  day.name = "Day";
  day.windows[0] = {Entry(1001, 0, 0, 3)};
  tasks_ = {day};
  int renames = 0;
  auto rename = [&renames] { ++renames; };

  // Decoder 0 has no record, so the call fails before any menu is shown.
  EXPECT_EQ(ShowDisplayMenu(Context(), 0, 1, QPoint(), nullptr, rename), -1);
  EXPECT_TRUE(script.CallsOf(ui::ModalKind::Menu).empty());

  // Dismissed: nothing else happens.
  script.QueueMenuAnswer(0u);
  EXPECT_EQ(ShowDisplayMenu(Context(), 7, 1, QPoint(), nullptr, rename), 0);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(renames, 0);

  script.QueueMenuAnswer(kCmdModifyDisplayName);
  EXPECT_EQ(ShowDisplayMenu(Context(), 7, 1, QPoint(), nullptr, rename), 0);
  EXPECT_EQ(renames, 1);

  // The tours address the display's own decode channels: one a display when the decoder
  // has as many as displays, else four.
  decoders_.records[9] = Decoder(9, 4, 16, 8);
  // Six channels for four displays are not one each, so each display counts as having four and the
  // later displays run out of channels.
  decoders_.records[10] = Decoder(10, 4, 6, 8);
  struct TourCase {
    int decoder, display;
    uint32_t command;
    std::vector<std::string> calls;
  };
  // On decoder 10, display 1 would own channels 4 to 7, but only 4 and 5 exist; display 2 would
  // start at 8 and has none. The 1 or 0 after the channel starts or stops the tour.
  const std::vector<TourCase> tours = {
      {7, 1, kCmdStartTour, {"tour 7/1 1 1000"}},
      {7, 3, kCmdStopTour, {"tour 7/3 0 1000"}},
      {9, 1, kCmdStartTour, {"tour 9/4 1 1000", "tour 9/5 1 1000", "tour 9/6 1 1000", "tour 9/7 1 1000"}},
      {10, 1, kCmdStopTour, {"tour 10/4 0 1000", "tour 10/5 0 1000"}},  // the decoder has six
      {10, 2, kCmdStopTour, {}},
      {77, 0, kCmdStartTour, {}},  // unknown decoder
  };
  for (const TourCase& c : tours) {
    script.QueueMenuAnswer(c.command);
    ShowDisplayMenu(Context(), c.decoder, c.display, QPoint(), nullptr, rename);
    EXPECT_EQ(TakeCalls(), c.calls) << c.decoder << "/" << c.display;
  }

  // The decoder's calls run where the context's run puts them.
  std::vector<std::function<void()>> jobs;
  DecoderMenuContext queued = Context();
  // Puts the work in a list instead of running it, which shows that the menu makes no decoder call
  // itself.
  queued.run = [&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); };
  script.QueueMenuAnswer(kCmdOutputTaskFirst);
  EXPECT_EQ(ShowDisplayMenu(queued, 7, 1, QPoint(), nullptr, rename), 0);
  EXPECT_TRUE(TakeCalls().empty());
  ASSERT_EQ(jobs.size(), 1u);
  // The job runs after ShowDisplayMenu has returned, so it has to carry everything it needs and
  // must not refer to locals of that call.
  jobs[0]();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"get 7/1", "set 7/1: 0",
                                                   "set 7/1: 1 | 10.0.0.1:37001 ch1 s0 t3 admin/pw1001",
                                                   "tour 7/1 1 1000"}));
}

TEST_F(DecoderMenuTest, ExtScreenMenuModelsAndCommands) {
  // Pause and Resume share id 4019: it is one item whose text follows the state.
  const std::string pause = Tr("Pause") + ":4019", resume = Tr("Resume") + ":4019";
  const std::string stop = Tr("Stop Output") + ":2461", recognize = Tr("Recognize") + ":6101";
  const std::string output = Tr("Output Project/Task");
  struct Case {
    const char* name;
    ExtScreenMenuState state;
    std::string menu;
    uint32_t checked;
  };
  // The state's first number is 0 for idle, 1 for running and 2 for paused; then come the running
  // project and task, and the lists on offer. Tasks are numbered from 5000 and projects from 5200,
  // with a separator only when both are present. Running without a known name still allows Stop
  // but greys Pause.
  const std::vector<Case> cases = {
      {"nothing in the store, idle", {0, "", "", {}, {}}, "~" + pause + "|~" + stop + "|" + recognize, 0},
      {"tasks only, one running", {1, "", "B", {}, {"A", "B"}},
       output + ">{A:5000|*B:5001}|" + pause + "|" + stop + "|" + recognize, 5001},
      {"both, the project paused", {2, "P2", "", {"P1", "P2"}, {"A"}},
       output + ">{P1:5200|*P2:5201|-|A:5000}|" + resume + "|" + stop + "|" + recognize, 5201},
      {"both names match: the task is remembered", {1, "P1", "A", {"P1"}, {"A"}},
       output + ">{*P1:5200|-|*A:5000}|" + pause + "|" + stop + "|" + recognize, 5000},
      {"running without names", {1, "", "", {"P1"}, {}}, output + ">{P1:5200}|~" + pause + "|" + stop + "|" + recognize, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MenuModel menu;
    // The return value is the id of the checked item, or 0 for none. If a project and a task are
    // both checked, the task's id wins: 5000, not 5200.
    EXPECT_EQ(BuildExtScreenMenu(menu, c.state), c.checked);
    EXPECT_EQ(MenuText(menu), c.menu);
  }

  const ExtScreenMenuState state{2, "P2", "", {"P1", "P2"}, {"A"}};
  using A = ExtScreenAction;
  // With 5201 checked, choosing it again means stop, while 5200 starts P1. There is one task and
  // two projects, so 5001 and 5202 are the first ids past each list and must give no command
  // rather than read beyond the end.
  const std::vector<std::pair<uint32_t, ExtScreenCommand>> commands = {
      {0, {A::None, ""}},          {6101, {A::Recognize, ""}},     {2461, {A::StopOutput, ""}},
      {4019, {A::TogglePause, ""}}, {5201, {A::StopOutput, ""}},    {5200, {A::StartProject, "P1"}},
      {5000, {A::OutputTask, "A"}}, {5001, {A::None, ""}},          {5202, {A::None, ""}},
  };
  for (const auto& [id, command] : commands) {
    EXPECT_EQ(ResolveExtScreenCommand(id, 5201, state), command) << id;
  }
}

TEST_F(DecoderMenuTest, ExtScreenMenuNeedsTheScreensVideoWindow) {
  ui::ScriptedModalService script;
  ui::ScopedModalService scope(&script);
  std::vector<ExtScreenCommand> run;
  const ExtScreenMenuState state{1, "", "A", {}, {"A", "B"}};
  // Without a video window the call returns -1, shows no menu and runs no command.
  EXPECT_EQ(ShowExtScreenMenu(state, false, QPoint(), nullptr, [&](const ExtScreenCommand& c) { run.push_back(c); }), -1);
  EXPECT_TRUE(script.CallsOf(ui::ModalKind::Menu).empty());
  EXPECT_TRUE(run.empty());

  // Task A is running and so holds the checked id; the first answer therefore stops the output,
  // and the second one starts B.
  script.QueueMenuAnswer(kCmdExtTaskFirst);  // the task already output: stop
  script.QueueMenuAnswer(kCmdExtTaskFirst + 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ShowExtScreenMenu(state, true, QPoint(), nullptr, [&](const ExtScreenCommand& c) { run.push_back(c); }), 0);
  }
  EXPECT_EQ(run, (std::vector<ExtScreenCommand>{{ExtScreenAction::StopOutput, ""}, {ExtScreenAction::OutputTask, "B"}}));
}

class FakeServers : public CVornServerMgr {
 public:
  // Any other id gets a default record, which the name refresh has to recognise as unknown.
  VornServerInfo GetServer(int id) override { return id == server.id ? server : VornServerInfo{}; }
  VornServerInfo server;
};

TEST_F(DecoderMenuTest, DisplayNamesOfTreeNodes) {
  QTreeWidget tree;
  auto* node = new QTreeWidgetItem(&tree);
  // The item data packs the kind of node into the top four bits and the record's id into the rest:
  // 4 and 7 give 0x40000007. The refresh takes the id from there.
  CMyTreeCtrl::SetItemData(node, (4u << 28) | 7u);
  // Three children stand against a decoder with four displays, so the refresh has to stop at the
  // nodes that exist.
  for (int i = 0; i < 3; ++i) new QTreeWidgetItem(node, QStringList(QStringLiteral("old")));
  auto texts = [node] {
    std::vector<std::string> out;
    for (int i = 0; i < node->childCount(); ++i) out.push_back(node->child(i)->text(0).toStdString());
    return out;
  };

  NvdDeviceInfo decoder = Decoder(7, 4, 4, 0);
  // Titles are set for displays 0 and 2 only; the gap at index 1 must show the default name,
  // counted from 1 as "Display2".
  Put(decoder.displayTitles[0], "Hall");
  Put(decoder.displayTitles[2], "Lobby");
  decoders_.records[7] = decoder;
  EXPECT_EQ(RefreshDecoderDisplayNames(node, decoders_), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Hall", Tr("Display") + "2", "Lobby"}));

  FakeServers servers;
  servers.server.id = 7;
  // Only the second name is set, so the other two nodes have to change from "Hall" and "Lobby" to
  // default names: an empty name replaces an old one.
  Put(servers.server.displayNames[1], "Wall");
  EXPECT_EQ(RefreshServerDisplayNames(node, servers), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{Tr("Display") + "1", "Wall", Tr("Display") + "3"}));

  // Unknown records leave the names.
  CMyTreeCtrl::SetItemData(node, (4u << 28) | 8u);
  EXPECT_EQ(RefreshDecoderDisplayNames(node, decoders_), -1);
  EXPECT_EQ(RefreshServerDisplayNames(node, servers), -1);
  EXPECT_EQ(RefreshDecoderDisplayNames(nullptr, decoders_), -1);
  EXPECT_EQ(texts(), (std::vector<std::string>{Tr("Display") + "1", "Wall", Tr("Display") + "3"}));
}

}  // namespace
}  // namespace tavix::decodermenu
