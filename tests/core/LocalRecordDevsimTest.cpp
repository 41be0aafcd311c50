// Local recording, alarm-link and e-map windows and the saved monitor state against devsim
// on loopback: the real SDK, the real-data worker and files on disk.
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/CPlayPortPool.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/core/AlarmRecordFixture.h"
#include "tests/support/Await.h"
#include "tests/support/PictureCounter.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::Message;

// The system clocks, with the wall clock moved forward on request.
class ShiftedClock : public platform::IClockSource {
 public:
  // Left without the shift, so that durations measured on this clock stay real while a test moves
  // the wall time.
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t WallMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() +
           shift_.load();
  }
  void Shift(int64_t ms) { shift_ += ms; }

 private:
  // Atomic, because the clock source serves the whole process and other threads may read the time
  // while a test moves it.
  std::atomic<int64_t> shift_{0};
};

// One row of the record list as stored: times are local text cut to the second, the length is in
// whole KB.
struct Row {
  int deviceId, channel, type, fileType;
  std::string start, end, path;
  int64_t lengthKb;
};

// Reads through a connection of its own, read-only, so it sees what the core has really stored. A
// database that cannot be opened gives an empty list, the same as one without rows. Rows come in
// the order they were written, which lets callers match them to files by position.
std::vector<Row> ReadRows(const std::string& db) {
  std::vector<Row> rows;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(handle,
                     "SELECT L_DevID, I_ChannelIndex, I_Type, I_FileType, C_StartTime, C_EndTime, C_FilePath, "
                     "L_FileLen FROM D_RecordList ORDER BY L_ID",
                     -1, &st, nullptr);
  // Defined after the prepare because it copies the statement pointer. A NULL column becomes an
  // empty string; building a std::string from a null pointer would be undefined.
  auto text = [st](int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  // If the prepare failed, for instance because the table does not exist yet, st is null and the
  // loop does not run.
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    rows.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                    sqlite3_column_int(st, 3), text(4), text(5), text(6), sqlite3_column_int64(st, 7)});
  }
  // The statement has to go before the connection, since SQLite refuses to close one that still
  // has statements. Finalizing a null statement does nothing.
  sqlite3_finalize(st);
  sqlite3_close(handle);
  return rows;
}

// Gives the text form used in the time columns. Milliseconds are cut, not rounded: 1000 and 1999
// both give second 1.
std::string LocalText(int64_t wallMs) {
  const time_t t = static_cast<time_t>(wallMs / 1000);
  tm local{};
  localtime_r(&t, &local);
  char buffer[32];
  std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

class LocalRecordDevsimTest : public test::AlarmRecordFixture {
 protected:
  void SetUp() override {
    AlarmRecordFixture::SetUp();
    // The clock goes in before the core is made, so that the core's recording times and the test's
    // own readings come from the same shifted source.
    platform::SetClockSource(&shifted_);
    // The device must be listening before the device list is written, because its port goes into
    // that list. It has eight channels, 0 to 7.
    server_ = test::StartRecorder(8);
    ASSERT_TRUE(server_->port() != 0);
    recordings_ = test::MakeTempDir("recordings").string();
    const std::string xml = test::GateDeviceList(server_->port());
    MakeCore("", "[Login_Info]\nRecordTime=1\nSaveLastMonitorState=1\nRecordDefalutDir=" + recordings_ + "\n", xml);
    // Shows that the settings text was taken over. The tests below rely on it: with a record time
    // of one minute, a shift of 60000 ms makes the next file due.
    ASSERT_EQ(config_->RecordTime, 1);
    // The free space is simulated per folder, so tests can fill a drive by setting a smaller
    // number.
    drives_.Set(recordings_, "R", 5000);
    ASSERT_EQ(core_->LoginDevice(1001), 0);
    Delivered();
  }
  void TearDown() override {
    // The base is taken down while the device still runs; the server goes after it.
    AlarmRecordFixture::TearDown();
    server_.reset();
  }

  int32_t Handle(int window) {
    VideoWndInfo info;
    core_->GetWindowInfo(window, info);
    return info.pictures[0].realPlayHandle;
  }
  std::string RecordPath(int window) {
    VideoWndInfo info;
    core_->GetWindowInfo(window, info);
    return info.pictures[0].recordPath;
  }
  bool WaitForKb(int window, int32_t kb) {
    // Handle and path are read once, before the wait, so the size followed is that of the file
    // being recorded at the time of the call. The wait fails if the window has no recording that
    // grows.
    const int32_t handle = Handle(window);
    const std::string path = RecordPath(window);
    return test::Await([&] { return core_->RealPlayShare().GetRecordFileSize(handle, path) >= kb; });
  }

  ShiftedClock shifted_;
  std::unique_ptr<devsim::DeviceServer> server_;
  std::string recordings_;
};

TEST_F(LocalRecordDevsimTest, RolledOverFilesOverlapDecodeAndLeaveOneRowEach) {
  ASSERT_EQ(core_->OpenVideo(1001, 3, 0, 0, nullptr, 0), 0);
  std::string first;
  // The start time is stored to the second and read somewhere inside the call. Taking the time
  // before and after gives the two texts that are possible when a second ends in between.
  const int64_t started = platform::WallMs();
  ASSERT_EQ(core_->SetLocalRecord(0, "Record", 1, first), 0);
  const int64_t startedBy = platform::WallMs();
  // The file lies two levels below the folder named after the device.
  EXPECT_EQ(fs::path(first).parent_path().parent_path().filename(), "1001");
  std::string again;
  EXPECT_EQ(core_->SetLocalRecord(0, "Record", 1, again), -1) << "a start while recording";
  // The refused start leaves the running recording and its path alone.
  ASSERT_EQ(RecordPath(0), first);

  std::vector<std::string> files = {first};
  // The moments just before and after each switch: the core's clock reads between them.
  std::vector<std::pair<int64_t, int64_t>> switchedAt;
  for (int next = 0; next < 2; ++next) {
    // 400 KB are 409600 bytes, more than the 307200 that the overlap check further down needs from
    // each finished file.
    ASSERT_TRUE(WaitForKb(0, 400));
    EXPECT_EQ(core_->CheckLocalRecords(), 0);
    EXPECT_EQ(RecordPath(0), files.back()) << "not due before a minute";
    // Moves the wall clock a full minute on, so that the file is due without the test having to
    // wait for it.
    shifted_.Shift(60000);
    const int64_t before = platform::WallMs();
    EXPECT_EQ(core_->CheckLocalRecords(), 0);
    switchedAt.emplace_back(before, platform::WallMs());
    ASSERT_NE(RecordPath(0), files.back());
    files.push_back(RecordPath(0));
  }
  ASSERT_TRUE(WaitForKb(0, 100));
  // Filled beforehand, so that the check below shows the stop clearing the output path rather than
  // leaving it alone.
  std::string none = "x";
  ASSERT_EQ(core_->SetLocalRecord(0, "", 0, none), 0);
  EXPECT_EQ(none, "");
  EXPECT_EQ(RecordPath(0), "");
  Delivered();

  // Each file begins with the last 307,200 + r bytes of the one before it.
  std::vector<std::string> bytes;
  // Read after the stop, when the last file has been closed too and no longer grows.
  for (const std::string& f : files) bytes.push_back(test::ReadFile(f));
  for (size_t k = 1; k < files.size(); ++k) {
    const std::string& previous = bytes[k - 1];
    ASSERT_GE(previous.size(), 307200u);
    // The copied part starts at a multiple of 307200 in the old file. With 700000 bytes the
    // remainder is 85600, so the overlap is 392800 and starts at 307200. With 409600 bytes it is
    // 307200 + 102400, the whole file.
    const size_t overlap = 307200 + previous.size() % 307200;
    ASSERT_GE(bytes[k].size(), overlap);
    EXPECT_TRUE(bytes[k].compare(0, overlap, previous, previous.size() - overlap, overlap) == 0) << files[k];
  }

  // One row per file with its size in KB.
  const std::vector<Row> rows = ReadRows(config_->RecordListFile);
  ASSERT_EQ(rows.size(), files.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(files[k]);
    EXPECT_EQ(rows[k].deviceId, 1001);
    EXPECT_EQ(rows[k].channel, 3);
    EXPECT_EQ(rows[k].type, 0);
    EXPECT_EQ(rows[k].fileType, 0);
    EXPECT_EQ(rows[k].path, files[k]);
    // Whole KB, cut: a file of 2047 bytes counts as 1.
    EXPECT_EQ(rows[k].lengthKb, static_cast<int64_t>(bytes[k].size() / 1024));
    const auto within = [&](const std::string& text, const std::pair<int64_t, int64_t>& span) {
      return text == LocalText(span.first) || text == LocalText(span.second);
    };
    // The last file ended by the stop and not by a switch, so there is no pair of times for its
    // end.
    if (k < switchedAt.size()) {
      EXPECT_TRUE(within(rows[k].end, switchedAt[k])) << rows[k].end;
    }
    if (k > 0) {
      EXPECT_TRUE(within(rows[k].start, switchedAt[k - 1])) << rows[k].start;
      // One reading of the clock serves both rows. Two readings could fall into different seconds
      // and leave a gap in the list.
      EXPECT_EQ(rows[k].start, rows[k - 1].end) << "a file begins when the one before it ends";
    }
  }
  EXPECT_TRUE(rows[0].start == LocalText(started) || rows[0].start == LocalText(startedBy)) << rows[0].start;

  // Every file decodes from its first byte.
  CPlayPortPool& pool = core_->PlayPorts();
  for (size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(files[k]);
    test::FirstPicture surface;
    // A window number of its own for each file, so that the pictures of one cannot be counted for
    // another.
    const intptr_t window = 0x7300 + static_cast<intptr_t>(k);
    ASSERT_TRUE(playsdk::RegisterSurface(window, &surface));
    const int32_t port = pool.OpenStreamPort(window, 0);
    ASSERT_GE(port, 0);
    // The file goes in as pieces of 32768 bytes, the last one shorter, the way a stream would
    // arrive. It starts at byte 0, so the overlap at the front must itself be decodable.
    for (size_t at = 0; at < bytes[k].size(); at += 32768) {
      const auto size = static_cast<int32_t>(std::min<size_t>(32768, bytes[k].size() - at));
      pool.InputData(port, reinterpret_cast<const uint8_t*>(bytes[k].data()) + at, size);
    }
    // The result is kept and checked after the clean-up. The port is closed before the surface it
    // draws on is unregistered, and both happen before the surface goes out of scope.
    const bool shown = surface.Wait();
    pool.ClosePort(port);
    playsdk::UnregisterSurface(window);
    EXPECT_TRUE(shown);
  }
}

TEST_F(LocalRecordDevsimTest, FullDriveStopsTheRecordingWithItsRow) {
  struct Case {
    int window;
    int64_t shiftMs;  // 0: the space check stops it; a minute: no next file can be named
  } cases[] = {{2, 0}, {3, 60000}};
  // The record list keeps the rows of earlier cases, so the expected count carries on from one
  // case to the next.
  size_t rowCount = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    // The case before left the drive nearly full; without this the recording could not be expected
    // to start.
    drives_.Set(recordings_, "R", 5000);
    ASSERT_EQ(core_->OpenVideo(1001, c.window, c.window, 0, nullptr, 0), 0);
    std::string path;
    ASSERT_EQ(core_->SetLocalRecord(c.window, "Record", 1, path), 0);
    ASSERT_TRUE(WaitForKb(c.window, 20));
    Delivered();
    // 90 is too little to go on with. In the first case the file is not due by time, so the space
    // check alone ends it. In the second the minute has passed as well, and the change to a new
    // file fails for lack of space.
    drives_.Set(recordings_, "R", 90);
    shifted_.Shift(c.shiftMs);
    EXPECT_EQ(core_->CheckLocalRecords(), 0);
    EXPECT_EQ(RecordPath(c.window), "");
    // A single state message tells the window that its recording ended; the stream goes on, so
    // there is no stream message.
    EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, c.window, 0}}));
    const std::vector<Row> rows = ReadRows(config_->RecordListFile);
    ASSERT_EQ(rows.size(), ++rowCount);
    EXPECT_EQ(rows.back().path, path);
    EXPECT_EQ(rows.back().channel, c.window);
    // The row is written with the size of the closed file, so it must agree with what lies on
    // disk.
    EXPECT_EQ(rows.back().lengthKb, static_cast<int64_t>(GetFileSizeOfPath(path) / 1024));
  }
}

TEST_F(LocalRecordDevsimTest, FillingDriveMovesTheRecordingToTheRoomierFolderWithItsRow) {
  struct Case {
    int window;
    bool nextFileCanBeMade;  // false: a file lies where the roomier folder should be
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::string other = test::MakeTempDir("other").string();
    if (!c.nextFileCanBeMade) {
      // A folder cannot be created below a plain file, so the new recording cannot get its device
      // folder there although the space is reported as ample.
      other += "/blocker";
      ASSERT_TRUE(test::WriteFile(other, "x"));
    }
    // Both folders are offered, separated by a semicolon. The start picks the first, which has
    // 5000 free against 1000.
    config_->RecordDefalutDir = recordings_ + ";" + other;
    drives_.Set(recordings_, "R", 5000);
    drives_.Set(other, "O", 1000);
    ASSERT_EQ(core_->OpenVideo(1001, c.window, c.window, 0, nullptr, 0), 0);
    std::string first;
    ASSERT_EQ(core_->SetLocalRecord(c.window, "Record", 1, first), 0);
    ASSERT_EQ(first.rfind(recordings_ + "/", 0), 0u) << first;
    ASSERT_TRUE(WaitForKb(c.window, 20));
    Delivered();
    // Counted per case, because the case before adds a row for its move and another for its final
    // stop.
    const size_t rowsBefore = ReadRows(config_->RecordListFile).size();
    EXPECT_EQ(core_->CheckLocalRecords(), 0);
    EXPECT_EQ(RecordPath(c.window), first) << "room enough on the recording's drive";

    // Below two thirds of the limit and 300 MB, with the other folder above the limit.
    drives_.Set(recordings_, "R", 250);
    drives_.Set(other, "O", 5000);
    EXPECT_EQ(core_->CheckLocalRecords(), 0);
    const std::vector<Row> rows = ReadRows(config_->RecordListFile);
    // The old file gets its row whether or not the next one can be made, so a failed move does not
    // lose what was recorded.
    ASSERT_EQ(rows.size(), rowsBefore + 1);
    EXPECT_EQ(rows.back().path, first);
    EXPECT_EQ(rows.back().channel, c.window);
    EXPECT_EQ(rows.back().lengthKb, static_cast<int64_t>(GetFileSizeOfPath(first) / 1024));
    if (c.nextFileCanBeMade) {
      EXPECT_EQ(RecordPath(c.window).rfind(other + "/1001/", 0), 0u) << RecordPath(c.window);
      // A move to another folder goes unannounced, as the window is still recording; a message is
      // posted when recording ends, as in the other branch.
      EXPECT_TRUE(Delivered().empty()) << "the window still records";
      ASSERT_TRUE(WaitForKb(c.window, 1));
      std::string none;
      EXPECT_EQ(core_->SetLocalRecord(c.window, "", 0, none), 0);
    } else {
      EXPECT_EQ(RecordPath(c.window), "") << "the recording ended with its old file";
      EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_VIDEO_STATE, c.window, 0}}));
      EXPECT_GT(GetFileSizeOfPath(first), 20 * 1024);
    }
  }
}

TEST_F(LocalRecordDevsimTest, FileWhoseRowFailsIsKeptAndTheRecordingStillEnds) {
  ASSERT_EQ(core_->OpenVideo(1001, 1, 0, 0, nullptr, 0), 0);
  std::string path;
  ASSERT_EQ(core_->SetLocalRecord(0, "Record", 1, path), 0);
  ASSERT_TRUE(WaitForKb(0, 20));
  // SQLite does not create folders, so the list cannot be opened here and the row at the stop has
  // nowhere to go.
  core_->RecordList().Open((fs::path(recordings_) / "no-such-folder" / "RecordList.db").string());
  std::string out;
  // The stop reports the failed row with -1 but carries the rest out: the window forgets its path,
  // and the file stays on disk with its data.
  EXPECT_EQ(core_->SetLocalRecord(0, "", 0, out), -1);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_GT(GetFileSizeOfPath(path), 20 * 1024);
  EXPECT_EQ(RecordPath(0), "");
  // A later stop finds nothing to stop and leaves the file.
  EXPECT_EQ(core_->SetLocalRecord(0, "", 0, out), 0);
  // The window had already let go of the path, so the second stop returns 0 without touching the
  // file.
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(LocalRecordDevsimTest, StopOfARecordingTheStreamDoesNotKnowKeepsTheFile) {
  ASSERT_EQ(core_->OpenVideo(1001, 1, 0, 0, nullptr, 0), 0);
  std::string path;
  ASSERT_EQ(core_->SetLocalRecord(0, "Record", 1, path), 0);
  ASSERT_TRUE(WaitForKb(0, 20));
  // Ends the recording at the shared stream directly and gets the size in KB back. The window is
  // not told and still holds the path, which is the state the stop below has to cope with.
  ASSERT_GE(core_->RealPlayShare().SetRecordFile(Handle(0), path, 0), 20);  // gone behind the window's back
  std::string out;
  EXPECT_EQ(core_->SetLocalRecord(0, "", 0, out), 0);
  EXPECT_EQ(RecordPath(0), "");
  EXPECT_GT(GetFileSizeOfPath(path), 20 * 1024);
  // With no recording known to the stream, the stop still succeeds and clears the window, but no
  // row is written and the file is kept.
  EXPECT_TRUE(ReadRows(config_->RecordListFile).empty());
}

TEST_F(LocalRecordDevsimTest, MultiPictureStopWritesChannelThousand) {
  config_->RecordFileNameRule = "{CHNIDX}_{CHNNM}_{RECTYPE}.tvr";
  ASSERT_EQ(core_->OpenVideo(1001, 4000, 0, 0, nullptr, 0), 0);
  std::string path;
  ASSERT_EQ(core_->SetLocalRecord(0, "Record", 1, path), 0);
  // Channel 4000 asks for a view of several pictures, so there is no single channel to name: the
  // index becomes 1000 and the channel name MultiPlay. The row below holds 1000 as well, not 4000.
  EXPECT_EQ(fs::path(path).filename(), "1000_MultiPlay_Record.tvr");
  ASSERT_TRUE(WaitForKb(0, 1));
  std::string out;
  ASSERT_EQ(core_->SetLocalRecord(0, "", 0, out), 0);
  const std::vector<Row> rows = ReadRows(config_->RecordListFile);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].channel, 1000);
}

TEST_F(LocalRecordDevsimTest, EmapAndAlarmWindowsShareTheChannelAndAnnounceTheLastClose) {
  // The same key as for main windows: 1001 * 10000 + 7 = 10010007.
  const intptr_t key = 1001 * 10000 + 7;
  // The device's channels end at 7, so 8 is refused with -3.
  EXPECT_EQ(core_->OpenEmapWindowVideo(0, 0, 1001, 8, 0), -3);
  ASSERT_EQ(core_->OpenEmapWindowVideo(0, 0, 1001, 7, 0), 0);
  EXPECT_EQ(core_->OpenEmapWindowVideo(0, 0, 1001, 7, 0), 0);  // already shown
  AlarmLinkAction action;
  action[AlarmLinkAction::kDevice] = 1001;
  action[AlarmLinkAction::kChannel] = 7;
  action[AlarmLinkAction::kAlarmDevice] = 1001;
  ASSERT_EQ(core_->OpenAlarmWindowVideo(1, 0, action), 0);
  VideoWndInfo alarm;
  ASSERT_EQ(core_->GetAlarmWindowInfo(1, alarm), 0);
  EXPECT_EQ(alarm.alarmFlag, 1);
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 1u);
  // Two users on one connection: the e-map window and the alarm window. The repeated e-map open
  // was answered with 0 and did not count as another user.
  EXPECT_EQ(core_->RealPlayShare().Users(alarm.pictures[0].realPlayHandle), 2);
  EXPECT_TRUE(server_->live().WaitForViewers(7, 0, 1, 10000));
  // The alarm window announces the channel again although its stream already ran, after posting
  // its own state. The repeated e-map open posts nothing.
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_STREAM_STATE, key, 1},
                                               {platform::WM_VIDEO_STATE, 1, kTableAlarm},
                                               {platform::WM_STREAM_STATE, key, 1}}));

  // The e-map window still shows the channel: no announcement.
  EXPECT_EQ(core_->CloseAlarmWindow(1, 0), 0);
  EXPECT_TRUE(Delivered().empty());
  // The info filled earlier is a copy and does not follow the window, so it has to be read again.
  ASSERT_EQ(core_->GetAlarmWindowInfo(1, alarm), 0);
  EXPECT_EQ(alarm.alarmFlag, 0);
  EXPECT_EQ(alarm.pictures[0].port, -1);
  EXPECT_EQ(core_->CloseEmapWindowVideo(0), 0);
  // Now the last user leaves: the stream's end is posted first, then the window's state. That
  // value is the table number plus the state, so a receiver can tell an e-map window from a main
  // one.
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_STREAM_STATE, key, 0},
                                               {platform::WM_VIDEO_STATE, 0, kTableEmap + kWindowStateReset}}));
  EXPECT_EQ(core_->RealPlayShare().ConnectionCount(), 0u);
  EXPECT_TRUE(server_->live().WaitForViewers(7, 0, 0, 10000));
  EXPECT_FALSE(core_->PlayPorts().IsPortInUse(0));
}

TEST_F(LocalRecordDevsimTest, AlarmRequestThatResumesSavesTheWindowsPictures) {
  ASSERT_EQ(core_->OpenVideo(1001, 1, 0, 0, nullptr, 0), 0);
  AlarmLinkAction action;
  action[AlarmLinkAction::kDevice] = 1001;
  action[AlarmLinkAction::kChannel] = 2;
  // The linked video replaces channel 1 in the window. This entry asks for the window's old
  // picture to be kept, and it appears in savedPictures below.
  action[AlarmLinkAction::kResumeTask] = 1;
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, &action, 0), 0);
  VideoWndInfo window;
  ASSERT_EQ(core_->GetWindowInfo(0, window), 0);
  EXPECT_EQ(window.alarmFlag, 1);
  EXPECT_EQ(window.pictureCount, 1);
  EXPECT_EQ(window.pictures[0].channel, 2);
  EXPECT_EQ(window.savedPictureCount, 1);
  EXPECT_EQ(window.savedPictures[0].deviceId, 1001);
  EXPECT_EQ(window.savedPictures[0].channel, 1);
  // An ordinary request into alarm video is refused.
  EXPECT_EQ(core_->OpenVideo(1001, 3, 0, 0, nullptr, 0), -201);
}

TEST_F(LocalRecordDevsimTest, SchemeClosesTheVideoOfItsWindowsOnly) {
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 3, 1, 0, nullptr, 0), 0);
  Delivered();
  MonitorTask scheme;
  // Two windows are covered, but only window 0 has an entry. Window 1 shows that being within the
  // count is not enough to lose its video.
  scheme.windowCount = 2;
  scheme.windows[0] = {{1001, 4, 0, 10, -1}};
  core_->RunScheme(scheme);
  VideoWndInfo window;
  ASSERT_EQ(core_->GetWindowInfo(0, window), 0);
  EXPECT_EQ(window.schemeFlag, 1);
  // Running the scheme clears its window and sets the flag but does not open channel 4; that takes
  // the OpenVideo call further down.
  EXPECT_FALSE(window.pictures[0].HasStream());
  ASSERT_EQ(core_->GetWindowInfo(1, window), 0);
  EXPECT_EQ(window.schemeFlag, 0);
  EXPECT_TRUE(window.pictures[0].HasStream());
  EXPECT_EQ(Delivered(), (std::vector<Message>{{platform::WM_STREAM_STATE, 1001 * 10000 + 2, 0}}));
  // The scheme runner opens its entries like any window.
  ASSERT_EQ(core_->OpenVideo(1001, 4, 0, 0, nullptr, 0), 0);
  core_->StopScheme();
  ASSERT_EQ(core_->GetWindowInfo(0, window), 0);
  EXPECT_EQ(window.schemeFlag, 0);
  // Stopping the scheme closes the video opened under it, not just the flag.
  EXPECT_FALSE(window.pictures[0].HasStream());
}

TEST_F(LocalRecordDevsimTest, LogoutBindingsComeBackAtTheNextLogin) {
  ASSERT_EQ(core_->OpenVideo(1001, 6, 4, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->LogoutDevice(1001, 0), 0);
  ASSERT_EQ(core_->LoginDevice(1001), 0);
  std::vector<MonitorWndItem> bindings;
  // Taking the bindings hands them over and removes them from the core, so a second login cannot
  // restore the same pictures twice.
  EXPECT_EQ(core_->TakeDeviceBindings(1001, bindings), 0);
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0].windowIndex, 4);
  EXPECT_EQ(bindings[0].channelId, 6);
  EXPECT_TRUE(core_->WindowBindings().empty());
}

TEST_F(LocalRecordDevsimTest, SavedMonitorStateComesBackWhenTheDeviceLogsIn) {
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, nullptr, 0), 0);
  ASSERT_EQ(core_->OpenVideo(1001, 5, 3, 0, nullptr, 1), 0);
  VideoWndInfo shown;
  ASSERT_EQ(core_->GetWindowInfo(3, shown), 0);
  // The type that really runs is read back, since a request for extra stream 1 may end on the main
  // stream. The restored binding is compared with this value.
  const int32_t streamType = shown.pictures[0].streamType;
  core_->SetLastMonitorFlag(1);
  // The state has to be saved while the windows still show their video; the logout below empties
  // them.
  core_->SaveLastMonitor(16, 1, 3);
  ASSERT_EQ(core_->LogoutDevice(1001, 1), 0);
  ASSERT_TRUE(core_->WindowBindings().empty());  // kept bindings: none remembered

  int type = 0, full = 0, fullIndex = 0;
  std::vector<int> devices;
  core_->LoadLastMonitor(type, devices, full, fullIndex);
  EXPECT_EQ(type, 16);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(fullIndex, 3);
  // One entry for each saved picture, not for each device, so the same device appears twice.
  EXPECT_EQ(devices, (std::vector<int>{1001, 1001}));
  ASSERT_EQ(core_->LoginDevice(1001), 0);
  std::vector<MonitorWndItem> bindings;
  EXPECT_EQ(core_->TakeDeviceBindings(1001, bindings), 0);
  // The logout remembered nothing, so these bindings come from the saved state: window, picture,
  // device, channel and stream type of both pictures, offered once the device is logged in again.
  EXPECT_EQ(bindings, (std::vector<MonitorWndItem>{{0, 0, 1001, 2, 0}, {3, 0, 1001, 5, streamType}}));
  EXPECT_TRUE(core_->WindowBindings().empty());
}

}  // namespace
}  // namespace tavix
