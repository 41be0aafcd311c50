// Conversions and downloads through the core against a simulated recorder on loopback:
// a local recording, a downloaded file, a device file and a device span become AVI files
// that ffprobe and ffmpeg read without a word and that hold every frame of the source
// from its first key frame; downloads reach their end and leave the list; cancels delete
// the partial file and stop the device's stream.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/records/DownloadConversionQueue.h"
#include "sdk/playsdk/internal/StreamScanner.h"
#include "tests/core/AlarmRecordFixture.h"
#include "tests/support/MediaProbe.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

class SystemClock : public platform::IClockSource {
 public:
  int64_t MonotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t WallMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
};

// Drives the step (as the pages' timers do) until the condition holds or the bound passes.
template <typename Step, typename Condition>
bool DriveUntil(Step step, Condition condition, int seconds = 90) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (true) {
    step();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct CommandResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

CommandResult Run(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool HaveTools() {
  return Run("ffprobe -version").status == 0 && Run("ffmpeg -version").status == 0;
}

// Video frames of the device stream from its first key frame, as the play layer cuts them.
size_t FramesFromFirstKey(const std::string& bytes) {
  playsdk::StreamScanner scanner;
  scanner.Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  playsdk::ScannedFrame frame;
  bool key = false;
  size_t frames = 0;
  while (scanner.Next(frame)) {
    const auto type = static_cast<devproto::FrameType>(frame.header.type);
    if (type == devproto::FrameType::VideoKey) key = true;
    if (key && (type == devproto::FrameType::VideoKey || type == devproto::FrameType::VideoDelta)) ++frames;
  }
  return frames;
}

// How far the sound of a recording ends from its video, from the first key frame on
// (G.711: a byte a sample). A live recording made under load may stop with its sound a
// little behind; a file of the device has none of that.
double SoundLag(const std::string& bytes) {
  playsdk::StreamScanner scanner;
  scanner.Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  playsdk::ScannedFrame frame;
  bool key = false;
  double video = 0;
  double sound = 0;
  while (scanner.Next(frame)) {
    const auto type = static_cast<devproto::FrameType>(frame.header.type);
    if (type == devproto::FrameType::VideoKey) key = true;
    if (!key) continue;
    if (type == devproto::FrameType::Audio && frame.header.width > 0) {
      sound += static_cast<double>(frame.header.payloadLength) / (frame.header.width * std::max<int>(1, frame.header.height));
    } else if (type != devproto::FrameType::Audio && frame.header.fps > 0) {
      video += 1.0 / frame.header.fps;
    }
  }
  return std::abs(video - sound);
}

// The checks every converted file passes: the recorder's sound is the second stream, as
// long as the video (give or take what the source itself lacks).
void ExpectPlayableAvi(const std::string& avi, size_t sourceFrames, double sourceLag = 0) {
  SCOPED_TRACE(avi);
  ASSERT_TRUE(fs::exists(avi));
  const CommandResult probe = Run("ffprobe -v error " + Quoted(avi));
  EXPECT_EQ(probe.status, 0);
  EXPECT_EQ(probe.output, "");
  const CommandResult decode = Run("ffmpeg -nostdin -v error -i " + Quoted(avi) + " -f null -");
  EXPECT_EQ(decode.status, 0);
  EXPECT_EQ(decode.output, "");
  const CommandResult count = Run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                  "stream=nb_read_frames -of csv=p=0 " + Quoted(avi));
  ASSERT_EQ(count.status, 0);
  EXPECT_GT(sourceFrames, 0u);
  EXPECT_EQ(std::stoul(count.output), sourceFrames);
  EXPECT_EQ(test::ProbeStreams(avi), "h264,video\npcm_mulaw,audio\n");
  const double video = test::ProbeEnd(avi, "v");
  EXPECT_GT(video, 0);
  EXPECT_NEAR(test::ProbeEnd(avi, "a"), video, 0.1 + sourceLag);
}

NetSdkRecordFile SpanOf(int channel, const NetSdkTime& start, const NetSdkTime& end) {
  NetSdkRecordFile span{};
  span.channel = channel;
  span.recordType = 255;
  span.sizeKb = 0x40000000u;
  span.start = start;
  span.end = end;
  return span;
}

class ConversionDevsimTest : public test::AlarmRecordFixture {
 protected:
  void SetUp() override {
    if (!HaveTools()) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
    AlarmRecordFixture::SetUp();
    platform::SetClockSource(&clock_);
    devsim::DeviceProfile profile;
    profile.deviceType = 31;
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    profile.audioChannels = {0, 1, 2, 3};  // every recording keeps its sound
    server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
    ASSERT_TRUE(server_->Start());
    ASSERT_NE(server_->port(), 0);
    devsim::SyntheticVideoOptions video;
    video.width = 352;
    video.height = 288;
    video.fps = 12;
    video.gop = 24;
    video.bitRateKbps = 256;
    server_->recordings().SetVideo(video);
    // A file of 6 seconds at the start of every minute.
    ASSERT_TRUE(server_->recordings().schedule().SetPlan({60, 6, 32768}));
    recordings_ = test::MakeTempDir("recordings").string();
    out_ = test::MakeTempDir("avi").string();
    MakeCore("", "[Login_Info]\nRecordTime=1\nRecordDefalutDir=" + recordings_ + "\n",
             test::GateDeviceList(server_->port()));
    drives_.Set(recordings_, "R", 5000);
    ASSERT_EQ(core_->LoginDevice(1001), 0);
    login_ = core_->GetDevice(1001).loginHandle;
    ASSERT_GT(login_, 0);
    Delivered();
  }
  void TearDown() override {
    if (core_) core_->DownloadQueue().CancelAll();
    AlarmRecordFixture::TearDown();
    server_.reset();
  }

  CDownloadQueue& Queue() { return core_->DownloadQueue(); }
  std::vector<DownloadJob> Jobs() {
    std::vector<DownloadJob> jobs;
    Queue().GetJob(-1, nullptr, &jobs);
    return jobs;
  }
  // Steps the queue until every job has left it; false (with the jobs traced) otherwise.
  bool RunQueue() {
    const bool emptied = DriveUntil([&] { Queue().Schedule(); }, [&] { return Jobs().empty(); });
    for (const DownloadJob& job : Jobs()) {
      ADD_FAILURE() << "job " << job.id << " left in state " << job.state << ": " << job.outputPath;
    }
    return emptied;
  }
  DownloadJob LocalJob(const std::string& source, const std::string& name) {
    DownloadJob job;
    job.type = DownloadJob::kTypeLocalFile;
    job.sourcePath = source;
    job.outputPath = out_ + "/" + name;
    return job;
  }
  DownloadJob DeviceJob(const NetSdkRecordFile& record, const std::string& name) {
    DownloadJob job;
    job.type = DownloadJob::kTypeDevice;
    job.deviceId = 1001;
    job.record = record;
    job.sourcePath.assign(record.fileName, strnlen(record.fileName, sizeof record.fileName));
    job.outputPath = out_ + "/" + name;
    return job;
  }
  std::vector<NetSdkRecordFile> Files(int channel, const NetSdkTime& from, const NetSdkTime& to) {
    NetSdkRecordFile files[16] = {};
    int32_t count = 0;
    EXPECT_EQ(core_->Replay().QueryRecordFiles(0, login_, channel, &from, &to, "", files, sizeof files, &count), 0);
    return std::vector<NetSdkRecordFile>(files, files + std::max(0, std::min(count, 16)));
  }
  // Downloads the records through the core's download list; the files, in order.
  std::vector<std::string> Download(const std::vector<NetSdkRecordFile>& records) {
    std::vector<RecordFileRow> before;
    core_->RecordList().QueryPage(before, -1, "");
    for (const NetSdkRecordFile& r : records) EXPECT_EQ(core_->AddDownloadSlot(1001, r), 0);
    std::vector<VideoWndInfo> downloads;
    EXPECT_TRUE(DriveUntil([&] { core_->StepDownloadSlots(); },
                           [&] {
                             downloads.clear();
                             core_->GetDownloadSlots(downloads);
                             return downloads.empty();
                           }));
    std::vector<RecordFileRow> rows;
    core_->RecordList().QueryPage(rows, -1, "");
    std::vector<std::string> paths;
    for (size_t i = before.size(); i < rows.size(); ++i) paths.push_back(rows[i].filePath);
    return paths;
  }

  SystemClock clock_;
  std::unique_ptr<devsim::DeviceServer> server_;
  std::string recordings_;
  std::string out_;
  int32_t login_ = 0;
};

const NetSdkTime kSeven{2012, 3, 5, 7, 0, 0};
const NetSdkTime kSevenTwo{2012, 3, 5, 7, 1, 30};

// Two files and a span are downloaded to the end and leave the list, each with its row and
// file; the downloaded file converts into a playable AVI with all its frames, and a second
// conversion to the same name gets "(1)".
TEST_F(ConversionDevsimTest, DownloadsFinishAndADownloadedFileConverts) {
  const std::vector<NetSdkRecordFile> files = Files(1, kSeven, kSevenTwo);
  ASSERT_EQ(files.size(), 2u);
  const std::vector<std::string> paths =
      Download({files[0], files[1], SpanOf(2, kSeven, NetSdkTime{2012, 3, 5, 7, 0, 4})});
  ASSERT_EQ(paths.size(), 3u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_GT(FramesFromFirstKey(test::ReadFile(path)), 0u);
  }

  ASSERT_EQ(Queue().AddJob(LocalJob(paths[0], "downloaded.avi")), 0);
  ASSERT_TRUE(RunQueue());
  ExpectPlayableAvi(out_ + "/downloaded.avi", FramesFromFirstKey(test::ReadFile(paths[0])));
  ASSERT_EQ(Queue().AddJob(LocalJob(paths[0], "downloaded.avi")), 0);
  ASSERT_TRUE(RunQueue());
  ExpectPlayableAvi(out_ + "/(1)downloaded.avi", FramesFromFirstKey(test::ReadFile(paths[0])));
}

// A device file and a device span convert over network playback; the reference is the
// same recording downloaded.
TEST_F(ConversionDevsimTest, DeviceFileAndSpanConvert) {
  const std::vector<NetSdkRecordFile> files = Files(1, kSeven, kSevenTwo);
  ASSERT_FALSE(files.empty());
  const NetSdkRecordFile span = SpanOf(2, kSeven, NetSdkTime{2012, 3, 5, 7, 0, 4});
  const std::vector<std::string> reference = Download({files[0], span});
  ASSERT_EQ(reference.size(), 2u);

  ASSERT_EQ(Queue().AddJob(DeviceJob(files[0], "file.avi")), 0);
  ASSERT_EQ(Queue().AddJob(DeviceJob(span, "span.avi")), 0);
  // The core's own entry reaches the same queue and reports its refusal of a duplicate.
  EXPECT_EQ(core_->AddConvertJob(1001, out_, span), -1);
  EXPECT_EQ(Jobs().size(), 2u);
  ASSERT_TRUE(RunQueue());
  ExpectPlayableAvi(out_ + "/file.avi", FramesFromFirstKey(test::ReadFile(reference[0])));
  ExpectPlayableAvi(out_ + "/span.avi", FramesFromFirstKey(test::ReadFile(reference[1])));
}

// A recording of the client's own (live video into a ".tvr" file) converts.
TEST_F(ConversionDevsimTest, LocalRecordingConverts) {
  ASSERT_EQ(core_->OpenVideo(1001, 2, 0, 0, nullptr, 0), 0);
  std::string path;
  ASSERT_EQ(core_->SetLocalRecord(0, "Record", 1, path), 0);
  VideoWndInfo info;
  core_->GetWindowInfo(0, info);
  const int32_t handle = info.pictures[0].realPlayHandle;
  ASSERT_TRUE(DriveUntil([] {}, [&] { return core_->RealPlayShare().GetRecordFileSize(handle, path) >= 400; }));
  std::string none;
  ASSERT_EQ(core_->SetLocalRecord(0, "", 0, none), 0);
  core_->CloseVideo(0, -1, 0);
  const std::string bytes = test::ReadFile(path);
  ASSERT_GE(bytes.size(), 400u * 1024);  // the wait above ends at 400 KB

  ASSERT_EQ(Queue().AddJob(LocalJob(path, "local.avi")), 0);
  EXPECT_EQ(Queue().HasJobForFile(path), 1);
  ASSERT_TRUE(RunQueue());
  ExpectPlayableAvi(out_ + "/local.avi", FramesFromFirstKey(bytes), SoundLag(bytes));
}

// Cancelling a running device conversion deletes its partial file, and the device's stream
// stops; a cancelled download likewise.
TEST_F(ConversionDevsimTest, CancelsDeleteThePartialFileAndStopTheDevice) {
  // Five files of 6 s: half a minute of paced playback.
  const NetSdkRecordFile span = SpanOf(3, kSeven, NetSdkTime{2012, 3, 5, 7, 4, 59});
  ASSERT_EQ(Queue().AddJob(DeviceJob(span, "cancelled.avi")), 0);
  ASSERT_TRUE(DriveUntil([&] { Queue().Schedule(); },
                         [&] {
                           const std::vector<DownloadJob> jobs = Jobs();
                           return jobs.size() == 1 && jobs[0].state == DownloadJob::kConverting &&
                                  fs::exists(out_ + "/cancelled.avi") && jobs[0].done > 0;
                         }));
  EXPECT_EQ(server_->recordings().runningStreams(), 1u);
  ASSERT_EQ(Queue().CancelJob(Jobs().at(0).id), 0);
  EXPECT_EQ(Queue().Schedule(), 1);
  EXPECT_EQ(Queue().Schedule(), -1);
  EXPECT_FALSE(fs::exists(out_ + "/cancelled.avi"));
  EXPECT_TRUE(server_->recordings().WaitForRunningStreams(0, 20000));

  // A download of an hour of files, cancelled at its first progress.
  ASSERT_EQ(core_->AddDownloadSlot(1001, SpanOf(3, kSeven, NetSdkTime{2012, 3, 5, 8, 0, 0})), 0);
  std::vector<VideoWndInfo> downloads;
  ASSERT_TRUE(DriveUntil([&] { core_->StepDownloadSlots(); },
                         [&] {
                           downloads.clear();
                           core_->GetDownloadSlots(downloads);
                           return downloads.size() == 1 && downloads[0].pictures[0].doneKb > 0;
                         }));
  const std::string partial = GetText(downloads[0].pictures[0].recordPath);
  ASSERT_TRUE(fs::exists(partial));
  EXPECT_EQ(server_->recordings().runningStreams(), 1u);
  ASSERT_EQ(core_->CancelDownloadSlot(downloads[0].displayChannel), 0);
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(server_->recordings().WaitForRunningStreams(0, 20000));
}

// The core's shutdown cancels a running device conversion after the network library is
// cleaned up: the partial file goes, and nothing is left running.
TEST_F(ConversionDevsimTest, ShutdownEndsARunningConversion) {
  const NetSdkRecordFile span = SpanOf(3, kSeven, NetSdkTime{2012, 3, 5, 7, 4, 59});
  ASSERT_EQ(Queue().AddJob(DeviceJob(span, "shutdown.avi")), 0);
  ASSERT_TRUE(DriveUntil([&] { Queue().Schedule(); },
                         [&] {
                           const std::vector<DownloadJob> jobs = Jobs();
                           return jobs.size() == 1 && jobs[0].done > 0;
                         }));
  EXPECT_EQ(core_->Shutdown(), 0);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_FALSE(fs::exists(out_ + "/shutdown.avi"));
  EXPECT_TRUE(server_->recordings().WaitForRunningStreams(0, 20000));
}

}  // namespace
}  // namespace tavix
