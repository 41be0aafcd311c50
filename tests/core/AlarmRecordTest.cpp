// Alarm recording: start, extension, expiry on the monotonic clock, roll-over, stops by
// device, rows of the recording index, and one recording against devsim on loopback.
#include <chrono>
#include <filesystem>
#include <thread>

#include "sim/devsim/DeviceServer.h"
#include "tests/core/StreamRecordFixture.h"
#include "tests/support/ManualClock.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::FakeStreams;
using test::IndexRow;

// Starts alarm recordings in a client core and follows them to their end, checking stream calls,
// files and rows of the recording index. The core keeps two lists, 0 for alarm recordings and 1
// for alarm-link recordings, filled by StartAlarmRecord and StartAlarmLinkRecord. Most cases run
// on fake streams and a manual clock: a test advances the clock, then calls Step so that both
// lists look at the new time. Action builds the requests; its default source, device 1002 channel
// 5, comes back in the rows as srcDevice and srcChannel. The last case runs against a simulated
// recorder in real time.
AlarmLinkAction Action(int device, int channel, int seconds, int alarmType, int alarmDevice = 1002,
                       int alarmChannel = 5, int preset = 255) {
  AlarmLinkAction a;
  a[AlarmLinkAction::kDevice] = device;
  a[AlarmLinkAction::kChannel] = channel;
  a[AlarmLinkAction::kPreset] = preset;
  a[AlarmLinkAction::kStaySeconds] = seconds;
  a[AlarmLinkAction::kAlarmDevice] = alarmDevice;
  a[AlarmLinkAction::kAlarmChannel] = alarmChannel;
  a[AlarmLinkAction::kAlarmType] = alarmType;
  return a;
}

class AlarmRecordTest : public test::StreamRecordFixture {
 protected:
  void SetUp() override {
    StreamRecordFixture::SetUp();
    MakeStreamCore();
    // Channels 0 to 7 exist; the refusal test relies on 8 being the first one out of range.
    AddDevice(1001, 8);
  }
  // Both lists stepped, as the main dialog's timer does.
  void Step() {
    // Both passes return 0 when a recording ends in them and also when their list is empty, so a
    // test may step with just one list in use.
    EXPECT_EQ(core_->CheckAlarmLinkRecords(), 0);
    EXPECT_EQ(core_->CheckAlarmRecords(), 0);
  }
  size_t Running() { return core_->AlarmRecordings(0).size() + core_->AlarmRecordings(1).size(); }
};

// Each alarm type gets its own channel, so the five recordings differ in file name and row. The
// index has its own type numbers: motion is alarm type 3 but row type 100, and type 7 becomes row
// type 3.
TEST_F(AlarmRecordTest, EndsWhenItsSecondsHavePassedWithTheRowOfItsAlarm) {
  struct Case {
    int alarmType;
    int rowType;
    const char* name;
  } cases[] = {{1, 101, "VideoLost"}, {2, 103, "OutAlarm"}, {3, 100, "Motion"}, {4, 102, "VideoShelter"},
               {7, 3, "OtherAlarm"}};
  int channel = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alarmType);
    ASSERT_EQ(core_->StartAlarmRecord(Action(1001, channel, 30, c.alarmType)), 0);
    const std::vector<VideoWndInfo> running = core_->AlarmRecordings(0);
    ASSERT_EQ(running.size(), 1u);
    const std::string path = running[0].pictures[0].recordPath;
    // The result 0 of find means the name begins with this text. The name counts channels from one
    // while the row counts from zero: channel 0 with type 1 gives "1001_1_AlarmRecord_VideoLost_".
    EXPECT_EQ(fs::path(path).filename().string().find(std::string("1001_") + std::to_string(channel + 1) +
                                                      "_AlarmRecord_" + c.name + "_"),
              0u);
    // The limit is exclusive: at exactly 30,000 ms the recording still runs, and the one extra
    // millisecond below ends it.
    clock_.Advance(30000);
    Step();
    EXPECT_EQ(Running(), 1u) << "not before its 30 seconds have passed";
    clock_.Advance(1);
    Step();
    EXPECT_EQ(Running(), 0u);
    const std::vector<IndexRow> rows = Rows();
    ASSERT_FALSE(rows.empty());
    // Rows pile up over the cases, so the last one belongs to the recording that has just ended.
    const IndexRow& row = rows.back();
    EXPECT_EQ(row.path, path);
    EXPECT_EQ(row.deviceId, 1001);
    EXPECT_EQ(row.channel, channel);
    EXPECT_EQ(row.srcDevice, 1002);
    EXPECT_EQ(row.srcChannel, 5);
    EXPECT_EQ(row.type, c.rowType);
    EXPECT_TRUE(fs::exists(path));
    ++channel;
  }
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_EQ(FakeStreams::Count("start "), 5u);
  EXPECT_EQ(FakeStreams::Count("stop "), 5u);
}

// A recording is identified by its target channel together with the alarm's type and source. The
// same combination prolongs the running entry; a change in type or source opens another.
TEST_F(AlarmRecordTest, RepeatedAlarmExtendsTheRecordingAndAnotherAlarmStartsASecond) {
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 2, 30, 3)), 0);
  clock_.Advance(20000);
  // The 30 seconds count anew from here, so the end moves from 30 s to 50 s after the first alarm,
  // with no second stream start.
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 2, 30, 3)), 0);
  EXPECT_EQ(core_->AlarmRecordings(0).size(), 1u);
  EXPECT_EQ(FakeStreams::Count("start "), 1u);
  // Another source and another type of the same channel record on their own.
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 2, 5, 3, 1003)), 0);
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 2, 5, 1)), 0);
  EXPECT_EQ(core_->AlarmRecordings(0).size(), 3u);
  // The link list is a list of its own.
  ASSERT_EQ(core_->StartAlarmLinkRecord(Action(1001, 2, 5, 3)), 0);
  EXPECT_EQ(core_->AlarmRecordings(1).size(), 1u);

  clock_.Advance(29000);  // 49 s after the first alarm, 29 s after the repeat
  Step();
  // The three 5-second recordings ended at 25 s on this timeline. Without the extension the first
  // one would be gone too, since its original end was at 30 s.
  ASSERT_EQ(core_->AlarmRecordings(0).size(), 1u);
  EXPECT_TRUE(core_->AlarmRecordings(1).empty());
  clock_.Advance(1001);
  Step();
  EXPECT_EQ(Running(), 0u);
  // The repeated alarm adds no row: three recordings of the alarm list and one of the link list
  // make four.
  EXPECT_EQ(Rows().size(), 4u);
}

// With files of one minute, 300 seconds give files starting at 0, 60, 120, 180 and 240 s. The end
// falls together with the fifth change, so no sixth file may appear.
TEST_F(AlarmRecordTest, LongRecordingMovesToANewFileEveryMinuteAndEndsOnTime) {
  config_->RecordTime = 1;
  for (int link = 0; link < 2; ++link) {
    SCOPED_TRACE(link);
    // Advances 1 to 1000 ms. The first pass begins on a whole second and moves a full 1000 ms; the
    // second finds the clock at half a second and moves 500 ms.
    clock_.Advance(1000 - platform::WallMs() % 1000);  // starts on a whole second
    const AlarmLinkAction action = Action(1001, 4 + link, 300, 3);
    ASSERT_EQ(link != 0 ? core_->StartAlarmLinkRecord(action) : core_->StartAlarmRecord(action), 0);
    clock_.Advance(500);  // the steps fall half a second after the wall clock's seconds
    const size_t rowsBefore = Rows().size();
    std::vector<std::string> files;
    // With the half-second offset, step 299 sees 299.5 s and must still find the recording, while
    // step 300 sees 300.5 s and ends it. The bound of 301 only keeps a recording that fails to end
    // from looping on.
    for (int second = 1; second <= 301 && Running() > 0; ++second) {
      const std::vector<VideoWndInfo> running = core_->AlarmRecordings(link);
      ASSERT_EQ(running.size(), 1u);
      const std::string path = running[0].pictures[0].recordPath;
      // A changed recordPath is the sign of a roll-over. Each new file gets one block, so none of
      // them stays without written data.
      if (files.empty() || files.back() != path) {
        files.push_back(path);
        const uint8_t block[3000] = {};
        core_->RealPlayShare().WriteRecordData(running[0].pictures[0].realPlayHandle, block, sizeof block);
      }
      clock_.Advance(1000);
      Step();
      if (second < 300) {
        ASSERT_EQ(Running(), 1u) << second;
      }
    }
    EXPECT_EQ(Running(), 0u);
    ASSERT_EQ(files.size(), 5u);
    const std::vector<IndexRow> rows = Rows();
    ASSERT_EQ(rows.size(), rowsBefore + 5);
    for (size_t k = 0; k < files.size(); ++k) {
      SCOPED_TRACE(files[k]);
      EXPECT_EQ(rows[rowsBefore + k].path, files[k]);
      EXPECT_EQ(rows[rowsBefore + k].type, 100);
      EXPECT_EQ(rows[rowsBefore + k].srcDevice, 1002);
      const std::string name = fs::path(files[k]).filename().string();
      // A link recording's first file carries no alarm information; every other file does.
      const bool named = link == 0 || k > 0;
      // The two searches exclude each other: the alarm name is either "Motion" or empty between
      // its underscores. The row of the unnamed first link file still carries type 100 and source
      // 1002, as checked above.
      EXPECT_EQ(name.find("_AlarmRecord_Motion_") != std::string::npos, named) << name;
      EXPECT_EQ(name.find("_AlarmRecord__") != std::string::npos, !named) << name;
    }
  }
}

TEST_F(AlarmRecordTest, ClockStartedNearTheWrapOfItsLowBitsEndsOnTime) {
  // Starts 5 seconds below 2^32 ms, so the low 32 bits wrap to zero at the fifth step. The end, 30
  // s after the start, has low bits of 25,000, less than those of the start; comparing only these
  // bits would end the recording at once.
  platform::ManualClock& nearWrap = UseClock((int64_t{1} << 32) - 5000);
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 1, 30, 3)), 0);
  for (int second = 1; second <= 30; ++second) {
    nearWrap.Advance(1000);
    Step();
    ASSERT_EQ(Running(), 1u) << second;
  }
  // Thirty whole seconds are not yet past the limit, hence the extra half second.
  nearWrap.Advance(500);
  Step();
  EXPECT_EQ(Running(), 0u);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(AlarmRecordTest, PresetMovesTheCameraOnlyWhenSet) {
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 6, 30, 3, 1002, 5, 3)), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(Action(1001, 7, 30, 3, 1002, 5, 255)), 0);
  // Preset 3 is sent after the stream of channel 6 has started. Preset 255 stands for none, so
  // channel 7 shows a start and nothing else.
  EXPECT_EQ(FakeStreams::Calls(), (std::vector<std::string>{"start 6 0", "ptz 6 10 0 3 0 0", "start 7 0"}));
}

TEST_F(AlarmRecordTest, StartIsRefusedWithoutADeviceAChannelAFolderOrAStream) {
  AddDevice(1005, 4, 0);
  EXPECT_EQ(core_->StartAlarmRecord(Action(1005, 0, 30, 3)), -1) << "not logged in";
  EXPECT_EQ(core_->StartAlarmRecord(Action(1009, 0, 30, 3)), -1) << "no such device";
  EXPECT_EQ(core_->StartAlarmRecord(Action(1001, 8, 30, 3)), -1) << "channel out of range";
  EXPECT_EQ(core_->StartAlarmRecord(Action(1001, -1, 30, 3)), -1);
  // The four refusals above come before any stream is touched.
  EXPECT_TRUE(FakeStreams::Calls().empty());
  FakeStreams::Get().failStarts = 1;
  EXPECT_EQ(core_->StartAlarmLinkRecord(Action(1001, 0, 30, 3)), -1) << "no stream";
  // With 10 MB free the folder is refused before a stream is asked for, so the call list still
  // holds only the failed start of the link recording.
  drives_.Set(recordings_, "R", 10);
  EXPECT_EQ(core_->StartAlarmRecord(Action(1001, 0, 30, 3)), -1) << "no usable folder";
  EXPECT_EQ(FakeStreams::Calls(), (std::vector<std::string>{"start 0 0"}));
  EXPECT_EQ(Running(), 0u);
}

TEST_F(AlarmRecordTest, FullDriveEndsTheRecordingWithItsRow) {
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 3, 300, 2)), 0);
  const VideoWndInfo entry = core_->AlarmRecordings(0).at(0);
  const uint8_t block[20000] = {};
  core_->RealPlayShare().WriteRecordData(entry.pictures[0].realPlayHandle, block, sizeof block);
  clock_.Advance(1000);
  Step();
  EXPECT_EQ(Running(), 1u);
  // Free space is looked at again while recording: the pass before this one kept the recording,
  // and this one ends it after 2 of its 300 seconds.
  drives_.Set(recordings_, "R", 50);
  clock_.Advance(1000);
  Step();
  EXPECT_EQ(Running(), 0u);
  const std::vector<IndexRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].type, 103);
  // The length is in whole kilobytes, rounded down: 20,000 / 1024 is 19.5, stored as 19.
  EXPECT_EQ(rows[0].lengthKb, 19);
}

TEST_F(AlarmRecordTest, FileWhoseRowFailsIsKept) {
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 3, 10, 3)), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(Action(1001, 4, 10, 3)), 0);
  // The paths are copied now because the entries leave their lists when the recordings end.
  std::vector<std::string> paths = {core_->AlarmRecordings(0).at(0).pictures[0].recordPath,
                                    core_->AlarmRecordings(1).at(0).pictures[0].recordPath};
  // Points the index at a folder that does not exist, so the rows cannot be stored. The recordings
  // must still end, stop their streams and leave their files on disk.
  core_->RecordList().Open((fs::path(recordings_) / "no-such-folder" / "RecordList.db").string());
  clock_.Advance(11000);
  Step();
  EXPECT_EQ(Running(), 0u);
  for (const std::string& path : paths) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(FakeStreams::Count("stop "), 2u);
}

TEST_F(AlarmRecordTest, StopsByDeviceAndChannelAndLogoutEndEveryRecordingOfTheDevice) {
  AddDevice(1003, 4);
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 1, 60, 3)), 0);
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 2, 60, 3)), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(Action(1001, 2, 60, 3)), 0);
  ASSERT_EQ(core_->StartAlarmLinkRecord(Action(1003, 2, 60, 3)), 0);
  // Stopping by device and channel touches the alarm list only: the link recording of the same
  // channel 2 goes on, which leaves one entry in list 0 and two in list 1.
  EXPECT_EQ(core_->StopAlarmRecords(1001, 2), 0);
  EXPECT_EQ(core_->AlarmRecordings(0).size(), 1u);
  EXPECT_EQ(core_->AlarmRecordings(1).size(), 2u);
  EXPECT_EQ(Rows().size(), 1u);
  // Logout, unlike the stop above, clears the device from both lists. Two more rows join the
  // first, and only the recording of device 1003 remains.
  EXPECT_EQ(core_->LogoutDevice(1001, 1), 0);
  ASSERT_EQ(Running(), 1u);
  EXPECT_EQ(core_->AlarmRecordings(1).at(0).pictures[0].deviceId, 1003);
  const std::vector<IndexRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  for (const IndexRow& row : rows) {
    EXPECT_EQ(row.deviceId, 1001);
    EXPECT_EQ(row.type, 100);
    EXPECT_EQ(row.srcDevice, 1002);
  }
}

// The system clocks: devsim and the SDK keep their links alive in real time.
class AlarmRecordDevsimTest : public test::AlarmRecordFixture {
 protected:
  void SetUp() override {
    AlarmRecordFixture::SetUp();
    // The base class has just installed the manual clock, so it can be taken out only after its
    // SetUp.
    platform::SetClockSource(nullptr);
    server_ = test::StartRecorder(4);
    ASSERT_TRUE(server_->port() != 0);
    recordings_ = test::MakeTempDir("recordings").string();
    // The device list needs the port, which is known once the recorder has started.
    const std::string xml = test::GateDeviceList(server_->port());
    MakeCore("", "[Login_Info]\nRecordDefalutDir=" + recordings_ + "\n", xml);
    // A path without an entry in the table has 0 bytes free, so recording needs this entry before
    // it can start.
    drives_.Set(recordings_, "R", 5000);
    ASSERT_EQ(core_->LoginDevice(1001), 0);
    // Throws away the messages that the login posted.
    Delivered();
  }
  void TearDown() override {
    // The core goes first, so its streams are closed while the recorder is still there to answer.
    AlarmRecordFixture::TearDown();
    server_.reset();
  }
  std::unique_ptr<devsim::DeviceServer> server_;
  std::string recordings_;
};

TEST_F(AlarmRecordDevsimTest, RecordingSharesTheWindowsStreamAndLogoutEndsItWithItsRow) {
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->StartAlarmRecord(Action(1001, 2, 30, 3)), 0);
  // A copy, not a reference: its handle and path are still needed after logout has emptied the
  // list.
  const VideoWndInfo entry = core_->AlarmRecordings(0).at(0);
  const int32_t handle = entry.pictures[0].realPlayHandle;
  const std::string path = entry.pictures[0].recordPath;
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 1u);
  // The window and the recording are two users of one connection.
  EXPECT_EQ(core_->RealPlayShare().Users(handle), 2);
  EXPECT_TRUE(server_->live().WaitForViewers(2, 0, 1, 10000));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls for up to 20 seconds until the file has 20 KB; the assertion below reports a timeout.
  while (core_->RealPlayShare().GetRecordFileSize(handle, path) < 20 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(core_->RealPlayShare().GetRecordFileSize(handle, path), 20);
  // A preset moves the camera of the recorded channel.
  EXPECT_EQ(server_->ptz().commands(1), 0u);
  ASSERT_EQ(core_->StartAlarmLinkRecord(Action(1001, 1, 30, 3, 1002, 5, 3)), 0);
  const auto ptzDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The command crosses the network, so it may arrive after the start has returned.
  while (server_->ptz().commands(1) == 0 && std::chrono::steady_clock::now() < ptzDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server_->ptz().commands(1), 1u);
  EXPECT_EQ(server_->ptz().lastCommand(1), 10);
  EXPECT_EQ(core_->LogoutDevice(1001, 1), 0);
  EXPECT_TRUE(core_->AlarmRecordings(0).empty());
  EXPECT_TRUE(core_->AlarmRecordings(1).empty());
  // Logout also closes the stream of the window, not just those of the recordings.
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 0u);
  const std::vector<IndexRow> rows = test::ReadIndexRows(config_->RecordListFile);
  ASSERT_EQ(rows.size(), 2u);
  // Logout ends the alarm-link list first.
  EXPECT_EQ(rows[0].channel, 1);
  EXPECT_EQ(rows[1].channel, 2);
  EXPECT_EQ(rows[1].path, path);
  EXPECT_EQ(rows[1].type, 100);
  EXPECT_EQ(rows[1].srcDevice, 1002);
  EXPECT_EQ(rows[1].lengthKb, static_cast<int64_t>(GetFileSizeOfPath(path) / 1024));
  EXPECT_GE(rows[1].lengthKb, 20);
}

}  // namespace
}  // namespace tavix
