// A download slot against a simulated device on loopback: the core logs the device in, a
// replay manager of the real SDK downloads the device's file, and the finished slot leaves
// a ".tvr" file with its index row.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "CoreFilesSupport.h"
#include "core/records/CReplayManager.h"
#include "platform/Clock.h"
#include "sim/devsim/DeviceServer.h"

namespace tavix::test {
namespace {

// The mutex guards g_updates, which the progress callbacks change while the test body waits for it
// on g_changed.
std::mutex g_mutex;
std::condition_variable g_changed;
int g_updates = 0;

void Progress(int32_t handle, uint32_t done, uint32_t total, int32_t index) {
  // The core gets the position before the counter moves, so a woken test finds it already there.
  // The callbacks are plain functions and reach the core through its instance pointer, which may
  // be null.
  if (CClientCore* core = CClientCore::Instance()) core->OnDownloadSlotPos(handle, done, total, index);
  std::lock_guard lock(g_mutex);
  ++g_updates;
  g_changed.notify_all();
}
// The total comes before the done value here and is swapped for Progress; -1 stands for "no file
// index".
void FilePos(int32_t handle, uint32_t total, uint32_t done, intptr_t) { Progress(handle, done, total, -1); }
void TimePos(int32_t handle, uint32_t total, uint32_t done, int32_t index, const NetSdkRecordFile*, intptr_t) {
  // A done value of 0xFFFFFFFF is a marker and not an amount, so it is passed on as the full
  // total.
  Progress(handle, done == 0xFFFFFFFFu ? total : done, total, index);
}

class DownloadDevsimTest : public CoreFilesTest {};

TEST_F(DownloadDevsimTest, ADeviceFileIsDownloadedIntoATvrFileWithItsRow) {
  devsim::DeviceProfile profile;
  profile.deviceType = 31;
  profile.channels = 4;
  profile.user = "admin";
  profile.password = "12345";
  devsim::DeviceServer server(devsim::DeviceServer::Settings{}, profile);
  ASSERT_TRUE(server.Start());
  devsim::SyntheticVideoOptions video;
  video.width = 352;
  video.height = 288;
  video.fps = 12;
  video.gop = 24;
  video.bitRateKbps = 256;
  server.recordings().SetVideo(video);
  ASSERT_TRUE(server.recordings().schedule().SetPlan({60, 5, 32768}));
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1001\">\n"
                          "<Device id=\"1001\" title=\"Gate\" ip=\"127.0.0.1\" port=\"" +
                          std::to_string(server.port()) +
                          "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n</Organization>\n";
  // Written before the core is made, with the server's actual port, so that device 1001 is known
  // at login.
  ASSERT_TRUE(WriteFile(program_ + "device.xml", xml));
  MakeCore(/*realSdk=*/true);
  ASSERT_EQ(core_->LoginDevice(1001), 0);
  const int32_t login = core_->GetDevice(1001).loginHandle;
  ASSERT_GT(login, 0);

  CReplayManager::Callbacks callbacks;
  callbacks.filePos = &FilePos;
  callbacks.timePos = &TimePos;
  CReplayManager replay(callbacks);
  replay.SetWaitTimes({5000, 0, 0, 0, 0});
  core_->SetDownloadReplayManager(&replay);
  const NetSdkTime from = At(2012, 3, 5, 7, 0, 0), to = At(2012, 3, 5, 7, 0, 30);
  NetSdkRecordFile files[4] = {};
  int32_t count = 0;
  ASSERT_EQ(replay.QueryRecordFiles(0, login, 1, &from, &to, "", files, sizeof files, &count), 0);
  ASSERT_GE(count, 1);
  ASSERT_EQ(core_->AddDownloadSlot(1001, files[0]), 0);

  // One limit of 60 seconds covers the whole download, not a single wait.
  const int64_t deadline = platform::MonotonicMs() + 60000;
  std::vector<VideoWndInfo> slotList;
  while (true) {
    int seen = 0;
    {
      std::lock_guard lock(g_mutex);
      // The counter is read before the step. An update that arrives during the step then differs
      // from "seen" and ends the wait at once; read afterwards, it would be missed.
      seen = g_updates;
    }
    ASSERT_EQ(core_->StepDownloadSlots(), 0);
    core_->GetDownloadSlots(slotList);
    // A finished download leaves the slot list, so an empty list ends the loop.
    if (slotList.empty()) break;
    ASSERT_GT(slotList[0].pictures[0].realPlayHandle, 0) << "the download did not start";
    std::unique_lock lock(g_mutex);
    // The wait is kept at 1 ms or more, since the remaining time turns negative once the deadline
    // has passed.
    ASSERT_TRUE(g_changed.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(1, deadline - platform::MonotonicMs())),
                                   [&] { return g_updates != seen; }))
        << "no progress";
  }
  // The replay manager is local to this test, so the core must let go of it before it is
  // destroyed.
  core_->SetDownloadReplayManager(nullptr);
  const std::vector<RecordFileRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  const RecordFileRow& row = rows[0];
  EXPECT_EQ(std::filesystem::path(row.filePath).extension(), ".tvr");
  // Searching backwards from position 0 can match only at the start, so this checks the folder
  // prefix made of device id and recording date.
  EXPECT_EQ(row.filePath.rfind(recDir_ + "/1001/2012-03-05/", 0), 0u) << row.filePath;
  const std::string bytes = ReadFile(row.filePath);
  EXPECT_GT(bytes.size(), 10000u);
  EXPECT_EQ(row.deviceId, 1001);
  EXPECT_EQ(row.channelIndex, 1);
  EXPECT_EQ(row.type, 0);
  EXPECT_EQ(row.startTime, "2012-03-05 07:00:00");
  EXPECT_GT(row.fileLengthKb, 0);
  // The core is shut down while the server still runs, and the server is stopped last.
  core_->Shutdown();
  server.Stop();
}

}  // namespace
}  // namespace tavix::test
