// Download slotList over a replay manager whose SDK entries a test controls, and conversion
// jobs: names, rows, ids, cancel, requeue, start failures.
#include <filesystem>
#include <fstream>
#include <mutex>

#include "CoreFilesSupport.h"
#include "core/records/CReplayManager.h"

namespace tavix::test {
namespace download_slots_test {
namespace {

// The fake SDK's state: downloads write a few bytes into their file at once.
struct FakeDownloads {
  // Start and StopDownload hold this while they touch the handle counter, the paths and the call
  // list, and Calls() holds it for its copy.
  std::mutex mutex;
  // Start increments this before use, so the first download gets handle 7001. Handles are
  // therefore positive and can't be mistaken for the 0 of a refused start.
  int32_t nextHandle = 7000;
  int32_t refuseWith = 0;  // the last error of a refused start; 0: start
  std::vector<std::string> calls;
  std::map<int32_t, std::string> paths;
  // Reported from inside the start, as a fast SDK thread may do.
  bool reportDoneDuringStart = false;
};
// The SDK entries capture nothing, so they reach the running test's state through this pointer.
// SetUp sets it before the replay manager exists, and TearDown clears it after the manager is
// gone.
FakeDownloads* g_fake = nullptr;

// Shared by both download entries. A refusal returns 0 before a handle is used, a file is written
// or a call is logged, so an empty Calls() proves that no download began.
int32_t Start(const char* path, NetSdkPlayPosCallback pos, intptr_t user, uint32_t sizeKb) {
  std::unique_lock lock(g_fake->mutex);
  if (g_fake->refuseWith != 0) return 0;
  const int32_t handle = ++g_fake->nextHandle;
  std::ofstream(path, std::ios::binary) << "partial";
  g_fake->paths[handle] = path;
  g_fake->calls.push_back("start " + std::to_string(handle));
  const bool report = g_fake->reportDoneDuringStart;
  // The lock is released before the callback runs: FilePos leads back into the core, and a stop
  // issued from there would take this same non-recursive mutex and deadlock.
  lock.unlock();
  // The total is the record's size and the done value lies above it.
  // ProgressReportedDuringTheStartIsKept expects such a report to finish the slot.
  if (report && pos != nullptr) pos(handle, sizeKb, 0xFFFFFFFFu, user);
  return handle;
}

ReplaySdkApi FakeSdk() {
  ReplaySdkApi api;
  // One field both refuses a start and explains it, so the core reads exactly the error the test
  // has set.
  api.GetLastError = [] { return g_fake->refuseWith; };
  // A login of 0 is refused here, before Start, and so leaves neither a file nor a logged call.
  api.DownloadByFile = [](int32_t login, const NetSdkRecordFile* file, const char* path, NetSdkPlayPosCallback pos,
                          intptr_t user) -> int32_t {
    return login == 0 ? 0 : Start(path, pos, user, file->sizeKb);
  };
  // Downloads by time hand Start no callback, so reportDoneDuringStart has no effect on them.
  api.DownloadByTime = [](int32_t login, int32_t, int32_t, const NetSdkTime*, const NetSdkTime*, const char* path,
                          NetSdkTimePosCallback, intptr_t) -> int32_t {
    return login == 0 ? 0 : Start(path, nullptr, 0, 0);
  };
  // Logs the stop and leaves the file on disk. When a test finds a partial file gone after a stop,
  // it was the core that deleted it.
  api.StopDownload = [](int32_t handle) -> int32_t {
    std::lock_guard lock(g_fake->mutex);
    g_fake->calls.push_back("stop " + std::to_string(handle));
    return 1;
  };
  return api;
}

// What the core's replay progress callbacks do for a download.
void FilePos(int32_t handle, uint32_t total, uint32_t done, intptr_t) {
  // The two counts change places: the SDK callback passes total before done, the core takes done
  // before total. A report that arrives while no core exists is dropped.
  if (CClientCore* core = CClientCore::Instance()) core->OnDownloadSlotPos(handle, done, total, -1);
}

// Builds a record whose file name follows from channel and start time: channel 2 at 08:07:09 gives
// "ch2_080709.dav". Fields not set here stay zero from the initialiser.
NetSdkRecordFile Record(int channel, uint8_t type, const NetSdkTime& start, const NetSdkTime& end, uint32_t sizeKb) {
  NetSdkRecordFile r{};
  r.channel = channel;
  std::snprintf(r.fileName, sizeof r.fileName, "ch%d_%02d%02d%02d.dav", channel, start.hour, start.minute, start.second);
  r.sizeKb = sizeKb;
  r.start = start;
  r.end = end;
  r.recordType = type;
  return r;
}

class DownloadSlotsTest : public CoreFilesTest {
 protected:
  // The order matters: g_fake must point to the state before a manager can call the SDK table, and
  // the core must exist before it can be given devices and the manager.
  void SetUp() override {
    CoreFilesTest::SetUp();
    g_fake = &fake_;
    MakeCore();
    AddDevice(1001, 77);
    AddDevice(1002, 78);
    CReplayManager::Callbacks callbacks;
    callbacks.filePos = &FilePos;
    replay_ = std::make_unique<CReplayManager>(callbacks, FakeSdk());
    core_->SetDownloadReplayManager(replay_.get());
  }
  // Undoes SetUp backwards. The core lets go of the manager before it is destroyed, and g_fake is
  // cleared last because the steps before it may still call SDK entries.
  void TearDown() override {
    core_->SetDownloadReplayManager(nullptr);
    replay_.reset();
    CoreFilesTest::TearDown();
    g_fake = nullptr;
  }
  // Returns a snapshot, so handles and paths read from it stay readable after the core has removed
  // the slot. Changes show up only in a new call.
  std::vector<VideoWndInfo> Slots() {
    std::vector<VideoWndInfo> slotList;
    core_->GetDownloadSlots(slotList);
    return slotList;
  }
  // The ids in list order, front first, which lets a test check removal and circulation with one
  // comparison.
  std::vector<int32_t> Ids() {
    std::vector<int32_t> ids;
    for (const VideoWndInfo& s : Slots()) ids.push_back(CClientCore::DownloadSlotId(s));
    return ids;
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(fake_.mutex);
    return fake_.calls;
  }

  FakeDownloads fake_;
  // The fixture owns the manager and the core gets a bare pointer, which is why TearDown sets that
  // pointer to null before the reset.
  std::unique_ptr<CReplayManager> replay_;
};

TEST_F(DownloadSlotsTest, FinishedDownloadsLeaveTheirFileAndARowByTheTypeTable) {
  // Pairs a record type with the type its row must get. Types 1 and 2 share row type 1, and 4 and
  // 15 share 3; the row of type 3 must also carry the record's file name as its card serial.
  const struct {
    uint8_t type;
    int32_t rowType;
    bool card;
  } cases[] = {{0, 0, false}, {1, 1, false}, {2, 1, false}, {3, 2, true}, {4, 3, false}, {15, 3, false}};
  // Gives each case its own minute, so the time ranges differ and don't overlap: 08:00:09 to
  // 08:01:08, then 08:01:09 to 08:02:08.
  int minute = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const NetSdkRecordFile record =
        Record(2, c.type, At(2012, 3, 5, 8, minute, 9), At(2012, 3, 5, 8, minute + 1, 8), 900);
    // Already counted up here, so the checks further down reach this case's minute as minute - 1.
    ++minute;
    ASSERT_EQ(core_->AddDownloadSlot(1001, record), 0);
    ASSERT_EQ(core_->StepDownloadSlots(), 0);
    std::vector<VideoWndInfo> slotList = Slots();
    ASSERT_EQ(slotList.size(), 1u);
    const SubWndInfo& p = slotList[0].pictures[0];
    ASSERT_GT(p.realPlayHandle, 0);
    EXPECT_EQ(CClientCore::DownloadSlotStarted(slotList[0]), 1);
    const std::string path = GetText(p.recordPath);
    EXPECT_EQ(std::filesystem::path(path).extension(), ".tvr");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix:
    // record folder, device id, then the day of the recording.
    EXPECT_EQ(path.rfind(recDir_ + "/1001/2012-03-05/", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::exists(path));

    EXPECT_EQ(core_->OnDownloadSlotPos(p.realPlayHandle, 450, 1000, -1), 1);
    ASSERT_EQ(core_->StepDownloadSlots(), 0);
    ASSERT_EQ(Slots().size(), 1u) << "half done";
    // The progress total is 1000 although the record says 900. The row's length of 1000 below
    // therefore comes from the progress, not from the record's size.
    EXPECT_EQ(core_->OnDownloadSlotPos(p.realPlayHandle, 1000, 1000, -1), 1);
    ASSERT_EQ(core_->StepDownloadSlots(), 0);
    EXPECT_TRUE(Slots().empty());
    // A finished download is stopped as well, which releases its SDK handle. p refers into this
    // test's own slotList, so it is still valid after the slot has left the core.
    EXPECT_EQ(Calls().back(), "stop " + std::to_string(p.realPlayHandle));

    const std::vector<RecordFileRow> rows = Rows();
    ASSERT_FALSE(rows.empty());
    const RecordFileRow& row = rows.back();
    EXPECT_EQ(row.deviceId, 1001);
    EXPECT_EQ(row.channelIndex, 2);
    EXPECT_EQ(row.type, c.rowType);
    EXPECT_EQ(row.cardSerial, c.card ? std::string(record.fileName) : "");
    // Pads the minute to two digits: in the first case minute is 1 by now, which gives "08:00:09".
    EXPECT_EQ(row.startTime, "2012-03-05 08:" + std::string(minute <= 10 ? "0" : "") + std::to_string(minute - 1) + ":09");
    EXPECT_EQ(row.fileType, 0);
    EXPECT_EQ(row.filePath, path);
    EXPECT_EQ(row.fileLengthKb, 1000);
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_EQ(Rows().size(), std::size(cases));
}

TEST_F(DownloadSlotsTest, SameRecordTwiceIsRefusedAnotherChannelIsNot) {
  const NetSdkRecordFile record = Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100);
  EXPECT_EQ(core_->AddDownloadSlot(1001, record), 0);
  EXPECT_EQ(core_->AddDownloadSlot(1001, record), -1);
  NetSdkRecordFile other = record;
  other.channel = 3;
  EXPECT_EQ(core_->AddDownloadSlot(1001, other), 0);
  EXPECT_EQ(core_->AddDownloadSlot(1002, record), 0);
  // The refused duplicate used up no id: the three accepted slots are numbered 1, 2 and 3 without
  // a gap.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
}

// Slots that cannot start circulate; a new slot still gets a fresh id, so a cancel removes
// exactly the slot the list page meant.
TEST_F(DownloadSlotsTest, IdsStayUniqueWhileSlotsCirculate) {
  queue_->busyChannel = 0;  // the queue converts channel 0: its slotList wait at the back
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(core_->AddDownloadSlot(1001, Record(0, 0, At(2012, 3, 5, 8, c, 0), At(2012, 3, 5, 8, c, 30), 10)), 0);
  }
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  // One step deals with the front slot alone: 1 can't start and goes behind 2 and 3, which keep
  // their order.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(queue_->calls.back(), "channel 1001/0/1");
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, At(2012, 3, 5, 9, 0, 0), At(2012, 3, 5, 9, 0, 30), 10)), 0);
  // The last slot in the list has id 1 at this point. An id taken as "last plus one" would be 2
  // and would clash with a waiting slot; the new slot gets 4.
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 1, 4}));
  ASSERT_EQ(core_->CancelDownloadSlot(2), 0);
  const std::vector<VideoWndInfo> slotList = Slots();
  ASSERT_EQ(slotList.size(), 3u);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 1, 4}));
  for (const VideoWndInfo& s : slotList) {
    // Id 2 was added with start minute 1. Looking for that record shows that the right content
    // went, which the ids alone can't prove.
    EXPECT_FALSE(s.pictures[0].recordBlock.channel == 0 && s.pictures[0].recordBlock.start.minute == 1)
        << "the second slot added was the one cancelled";
  }
  EXPECT_TRUE(Calls().empty()) << "nothing was started";
}

TEST_F(DownloadSlotsTest, CancelStopsTheDownloadAndDeletesThePartialFileWithoutARow) {
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  // A copy, because Slots() returns a temporary and a reference into it would dangle after this
  // statement.
  const SubWndInfo p = Slots().at(0).pictures[0];
  const std::string path = GetText(p.recordPath);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(core_->CancelDownloadSlot(CClientCore::DownloadSlotId(Slots().at(0))), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Calls().back(), "stop " + std::to_string(p.realPlayHandle));
  EXPECT_TRUE(Slots().empty());
  EXPECT_TRUE(Rows().empty());
}

TEST_F(DownloadSlotsTest, AFailedRowKeepsTheDownloadedFileAndLogsItsPath) {
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  const SubWndInfo p = Slots().at(0).pictures[0];
  const std::string path = GetText(p.recordPath);
  // The index is broken only after the download has started, so the insert at its end is the step
  // that fails.
  core_->RecordList().Open(root_ + "/missing/folder/RecordList.db");  // no index: inserts fail
  LogLines log;
  core_->OnDownloadSlotPos(p.realPlayHandle, 100, 100, -1);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  // The slot leaves the list in spite of the failed insert, so the file and the logged path are
  // what remains of the download.
  EXPECT_TRUE(Slots().empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(log.Contains(path));
}

// Progress that the SDK reports before its start call has returned still reaches the slot.
TEST_F(DownloadSlotsTest, ProgressReportedDuringTheStartIsKept) {
  // Start then calls back before DownloadByFile has returned, at a moment when the core can't yet
  // have received the handle the report names.
  fake_.reportDoneDuringStart = true;
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  EXPECT_TRUE(Slots().empty()) << "finished right after its start";
  ASSERT_EQ(Rows().size(), 1u);
  // 100 is the total of the early report, not its far larger done value.
  EXPECT_EQ(Rows()[0].fileLengthKb, 100);
}

TEST_F(DownloadSlotsTest, StartFailuresCirculateAndOnlyBusyOnesAreRetried) {
  const NetSdkRecordFile a = Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100);
  const NetSdkRecordFile b = Record(2, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100);
  ASSERT_EQ(core_->AddDownloadSlot(1001, a), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1001, b), 0);
  // The cast is needed because 0x80000055 is above the largest int32_t; the code ends up as a
  // negative number.
  fake_.refuseWith = static_cast<int32_t>(0x80000055u);  // busy
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 1}));
  // Handle 0 marks a slot that may still start. Slot 1 was refused as busy and waits behind slot
  // 2, whose turn is next.
  EXPECT_EQ(Slots().back().pictures[0].realPlayHandle, 0) << "tried again later";
  fake_.refuseWith = 0x1234;  // any other error
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
  // Handle -1 marks the slot as given up. It stays in the list, behind slot 1.
  EXPECT_EQ(Slots().back().pictures[0].realPlayHandle, -1) << "failed for good";
  fake_.refuseWith = 0;
  ASSERT_EQ(core_->StepDownloadSlots(), 0);  // slot 1 starts
  EXPECT_GT(Slots().front().pictures[0].realPlayHandle, 0);
  const int32_t handle = Slots().front().pictures[0].realPlayHandle;
  core_->OnDownloadSlotPos(handle, 100, 100, -1);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);  // slot 1 done
  // Starts would succeed again by now, so a handle that is still -1 after this step proves that
  // slot 2 was passed over and not tried.
  ASSERT_EQ(core_->StepDownloadSlots(), 0);  // slot 2 only circulates
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2}));
  EXPECT_EQ(Slots().front().pictures[0].realPlayHandle, -1);
  EXPECT_EQ(Rows().size(), 1u);
}

// A device's logout stops its active download, moves the slot back without a handle and
// deletes the partial file; the next step starts the following slot.
TEST_F(DownloadSlotsTest, RequeueOfTheActiveDownload) {
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1002, Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  const SubWndInfo active = Slots().at(0).pictures[0];
  const std::string path = GetText(active.recordPath);
  // Gives the slot some progress, so that the doneKb of 0 after the requeue shows a reset and not
  // an untouched field.
  core_->OnDownloadSlotPos(active.realPlayHandle, 40, 100, -1);
  // Returns 0 although nothing moves: a device without the active download is no error.
  EXPECT_EQ(core_->RequeueDeviceDownload(1002), 0);  // not the active one's device
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(core_->RequeueDeviceDownload(1001), 0);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 1}));
  const SubWndInfo moved = Slots().back().pictures[0];
  EXPECT_EQ(moved.realPlayHandle, 0);
  EXPECT_EQ(moved.doneKb, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Calls().back(), "stop " + std::to_string(active.realPlayHandle));
  // Slot 2 is now at the front and gets its turn, while the requeued slot waits behind it and
  // would start from scratch.
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  EXPECT_EQ(Slots().front().pictures[0].deviceId, 1002);
  EXPECT_GT(Slots().front().pictures[0].realPlayHandle, 0);
}

TEST_F(DownloadSlotsTest, ASlotOfAChannelInPlaybackWaitsAtTheBack) {
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(2, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  // Makes window 3 look like a running playback of device 1001, channel 1, the same channel as the
  // first slot.
  SubWndInfo& playing = DownloadsTestAccess::Playback(*core_, 3).pictures[0];
  playing.kind = kPictureNetPlayback;
  playing.deviceId = 1001;
  playing.channel = 1;
  playing.recordBlock.channel = 1;  // an open fills both
  playing.realPlayHandle = 99;
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 1}));
  // Moving the blocked slot back took up this whole step; the slot now in front gets its start
  // with the next one.
  EXPECT_EQ(Slots().front().pictures[0].realPlayHandle, 0);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  EXPECT_GT(Slots().front().pictures[0].realPlayHandle, 0) << "channel 2 starts";
}

TEST_F(DownloadSlotsTest, NoUsableFolderLeavesTheFirstSlotWaiting) {
  disk_.SetFreeMb("C", 50);
  ASSERT_EQ(core_->AddDownloadSlot(1001, Record(1, 0, At(2012, 3, 5, 8, 0, 0), At(2012, 3, 5, 8, 10, 0), 100)), 0);
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  // The handle stays 0 and not -1, so lack of space isn't a final failure and the same slot starts
  // once there is room.
  EXPECT_EQ(Slots().at(0).pictures[0].realPlayHandle, 0);
  EXPECT_TRUE(Calls().empty());
  disk_.SetFreeMb("C", 150);  // under the limit but still 100 MB: usable
  ASSERT_EQ(core_->StepDownloadSlots(), 0);
  EXPECT_GT(Slots().at(0).pictures[0].realPlayHandle, 0);
}

TEST_F(DownloadSlotsTest, ConversionJobGetsTheDownloadRuleNameAsAvi) {
  config_->DownLoadFileNameRule = "{RECTYPE}_{Y4}{M2}{D2}{H2}{m2}{S2}.Tvr";
  const std::string out = MakeTempDir("convert").string();
  const NetSdkRecordFile record = Record(2, 0, At(2012, 3, 5, 8, 7, 9), At(2012, 3, 5, 8, 30, 0), 100);
  ASSERT_EQ(core_->AddConvertJob(1001, out + "/", record), 0);
  ASSERT_EQ(queue_->jobs.size(), 1u);
  const DownloadJob& job = queue_->jobs[0];
  // The record starts at 2012-03-05 08:07:09, which fills the date and time fields as
  // 20120305080709. {RECTYPE} becomes DOWNLOAD, the rule's .Tvr ending gives way to .avi, and the
  // folder's trailing slash isn't doubled.
  EXPECT_EQ(job.outputPath, out + "/DOWNLOAD_20120305080709.avi");
  EXPECT_EQ(job.type, DownloadJob::kTypeDevice);
  EXPECT_EQ(job.deviceId, 1001);
  EXPECT_EQ(job.sourcePath, std::string(record.fileName));
  EXPECT_EQ(job.state, 0);
  EXPECT_EQ(job.record.channel, 2);
}

TEST_F(DownloadSlotsTest, ConversionWithoutAUsableFolderQueuesNothing) {
  const NetSdkRecordFile record = Record(2, 0, At(2012, 3, 5, 8, 7, 9), At(2012, 3, 5, 8, 30, 0), 100);
  disk_.SetFreeMb("C", 50);
  EXPECT_EQ(core_->AddConvertJob(1001, MakeTempDir("convert").string(), record), -1);
  // Space is restored first, so that the empty folder is the one reason left for the second
  // refusal.
  disk_.SetFreeMb("C", 10000);
  EXPECT_EQ(core_->AddConvertJob(1001, "", record), -1);
  EXPECT_TRUE(queue_->jobs.empty());
}

TEST_F(DownloadSlotsTest, ShutdownCancelsTheQueuesJobs) {
  core_->Shutdown();
  // Compares the whole call list, so shutdown must cancel exactly once and ask nothing else of the
  // queue.
  EXPECT_EQ(queue_->calls, std::vector<std::string>{"cancel all"});
}

}  // namespace
}  // namespace download_slots_test
}  // namespace tavix::test
