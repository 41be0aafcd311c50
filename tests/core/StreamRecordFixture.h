/*
 * Lets core tests run live streams, PTZ and recordings in one process and read back what was
 * recorded. The SDK functions write each start, stop and PTZ command as a line of text into one
 * process-wide, locked state, which SetUp resets for every test. MakeStreamCore must be called
 * before the helpers that enter devices or read rows, because it creates the core and the
 * configuration they use. Finished recordings are checked by reading the SQLite index file named
 * by that configuration.
 */
#pragma once
// A core whose network SDK hands out live-stream handles without a device (no data flows
// unless a test writes it), counts the starts, stops and PTZ commands, over a manual clock,
// a drive table and a recording folder; devices are entered logged in by hand.
#include <sqlite3.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "tests/core/AlarmRecordFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QuietCoreParts.h"

namespace tavix::test {

// The SDK table holds lambdas without captures, so their state has to be reachable statically. It
// outlives a single test, and without Reset the calls and handles of one test would show up in the
// next.
struct FakeStreams {
  std::mutex mutex;
  int32_t nextHandle = 100;
  int32_t failStarts = 0;  // starts that give 0
  std::vector<std::string> calls;

  static FakeStreams& Get() {
    static FakeStreams streams;
    return streams;
  }
  // Handles start again at 100, so a test can name the exact handle it expects.
  static void Reset() {
    std::lock_guard lock(Get().mutex);
    Get().nextHandle = 100;
    Get().failStarts = 0;
    Get().calls.clear();
  }
  // Returns a copy made under the lock, so the caller can walk it while core threads go on adding
  // calls.
  static std::vector<std::string> Calls() {
    std::lock_guard lock(Get().mutex);
    return Get().calls;
  }
  static size_t Count(const std::string& prefix) {
    size_t n = 0;
    // Only a match at position 0 counts. The prefix "start 1" also matches "start 12 0", so end it
    // with a space to mean one channel.
    for (const std::string& c : Calls()) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  static const NetSdkApi& Api() {
    static const NetSdkApi api = [] {
      // Starts from the quiet table and replaces only the functions below. The result is static,
      // so the address given to a core stays valid.
      NetSdkApi a = *QuietCoreParts().netSdk;
      a.StartRealPlay = [](int32_t, int32_t channel, intptr_t, int32_t type) {
        std::lock_guard lock(Get().mutex);
        Get().calls.push_back("start " + std::to_string(channel) + " " + std::to_string(type));
        // The call is recorded before it fails, so failed starts are counted too. With failStarts
        // at 2, two starts give 0 and the third gives the next handle, as failures use none up.
        if (Get().failStarts > 0) {
          --Get().failStarts;
          return int32_t{0};
        }
        return Get().nextHandle++;
      };
      a.StopRealPlay = [](int32_t handle) {
        std::lock_guard lock(Get().mutex);
        Get().calls.push_back("stop " + std::to_string(handle));
        return int32_t{1};
      };
      // Accepts the callback and drops it, so no stream data arrives from here.
      a.SetRealDataCallback = [](int32_t, NetSdkRealDataCallback, intptr_t) { return int32_t{1}; };
      a.PtzControl = [](int32_t, int32_t channel, int32_t command, int32_t p1, int32_t p2, int32_t p3, int32_t stop) {
        std::lock_guard lock(Get().mutex);
        Get().calls.push_back("ptz " + std::to_string(channel) + " " + std::to_string(command) + " " +
                              std::to_string(p1) + " " + std::to_string(p2) + " " + std::to_string(p3) + " " +
                              std::to_string(stop));
        return int32_t{1};
      };
      a.Logout = [](int32_t) { return int32_t{1}; };
      return a;
    }();
    return api;
  }
};

// One row of the recording index as the tests compare it.
struct IndexRow {
  int deviceId, channel, srcDevice, srcChannel, type;
  std::string start, end, path;
  int64_t lengthKb;
};

// Gives the rows in order of their ids. An index that cannot be opened gives no rows, just like an
// empty one.
inline std::vector<IndexRow> ReadIndexRows(const std::string& db) {
  std::vector<IndexRow> rows;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite may hand out a handle even when opening fails, and it has to be closed as well.
    sqlite3_close(handle);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(handle,
                     "SELECT L_DevID, I_ChannelIndex, L_SrcDevID, I_SrcChannelIndex, I_Type, C_StartTime, "
                     "C_EndTime, C_FilePath, L_FileLen FROM D_RecordList ORDER BY L_ID",
                     -1, &st, nullptr);
  auto text = [st](int i) {
    // A NULL column becomes an empty string. The text is copied at once, because SQLite's pointer
    // ends with the next step.
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  // A failed prepare leaves the statement null, for instance when the table does not exist; the
  // loop is then skipped, and finalizing null does nothing.
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    rows.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2),
                    sqlite3_column_int(st, 3), sqlite3_column_int(st, 4), text(5), text(6), text(7),
                    sqlite3_column_int64(st, 8)});
  }
  sqlite3_finalize(st);
  sqlite3_close(handle);
  return rows;
}

class StreamRecordFixture : public AlarmRecordFixture {
 protected:
  void SetUp() override {
    AlarmRecordFixture::SetUp();
    FakeStreams::Reset();
    recordings_ = MakeTempDir("recordings").string();
  }

  void MakeStreamCore(const std::string& operatorIni = "") {
    // The extra text follows directly after the recording folder, so lines without a section
    // header of their own land in [Login_Info].
    program_ = MakeProgramFolder("", "[Login_Info]\nRecordDefalutDir=" + recordings_ + "\n" + operatorIni);
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    config_->RecordFileNameRule = "{DEVID}_{CHNIDX}_{RECTYPE}_{ALARMINFO}_{H2}{m2}{S2}.tvr";
    CoreParts parts = QuietCoreParts();
    parts.netSdk = &FakeStreams::Api();
    // The core takes the configuration by reference, so config_ has to exist first and stay alive
    // as long as the core.
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    core_->SetDiskSpace(&drives_);
    drives_.Set(recordings_, "R", 5000);
  }

  // A logged-in device with `channels` channels and a made-up login handle.
  void AddDevice(int id, int channels, int loggedIn = 1) {
    DeviceInfo d;
    d.id = id;
    SetText(d.title, "dev" + std::to_string(id));
    SetText(d.ip, "127.0.0.1");
    d.port = 30000;
    d.loggedIn = loggedIn;
    // The handle is the device id while logged in and 0 otherwise, so the handle and the login
    // flag agree.
    d.loginHandle = loggedIn != 0 ? id : 0;
    d.channelCount = channels;
    ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  }
  void SetLoggedIn(int id, int loggedIn) {
    // Changes the login fields of the stored record and writes the whole record back, which keeps
    // title and channel count. The device must already be in the table.
    DeviceInfo d = core_->GetDevice(id);
    d.loggedIn = loggedIn;
    d.loginHandle = loggedIn != 0 ? id : 0;
    ASSERT_EQ(core_->Devices().SetDevice(id, d), 0);
  }

  std::vector<IndexRow> Rows() { return ReadIndexRows(config_->RecordListFile); }

  // Installs a clock of the test's own start (kept until the fixture ends).
  platform::ManualClock& UseClock(int64_t monotonicMs) {
    // Each clock has its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    otherClocks_.push_back(std::make_unique<platform::ManualClock>(monotonicMs, 1330934400000));
    platform::SetClockSource(otherClocks_.back().get());
    return *otherClocks_.back();
  }
  std::vector<std::unique_ptr<platform::ManualClock>> otherClocks_;

  std::string recordings_;
};

}  // namespace tavix::test
