// The conversion queue against a fake host: job states, naming, back-pressure, completion
// of local and device sources, logins, busy channels, cancels and the lock rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FakeQueueHost.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kDevice = 7;
constexpr int32_t kLogin = 51;

NetSdkRecordFile Span(int channel, int fromMinute, int toMinute) {
  NetSdkRecordFile r{};
  r.channel = channel;
  r.recordType = 255;
  r.start = NetSdkTime{2026, 3, 5, 10, fromMinute, 0};
  r.end = NetSdkTime{2026, 3, 5, 10, toMinute, 0};
  return r;
}

class DownloadQueueTest : public ::testing::Test {
 public:  // the case tables build jobs through the fixture
  void SetUp() override {
    dir_ = MakeTempDir("avi").string();
    host_.logins[kDevice] = kLogin;
  }

  DownloadJob LocalJob(const std::string& source, int64_t size, const std::string& name = "local.avi") {
    host_.files[source] = size;
    DownloadJob job;
    job.type = DownloadJob::kTypeLocalFile;
    job.sourcePath = source;
    job.outputPath = dir_ + "/" + name;
    return job;
  }
  DownloadJob DeviceJob(int32_t device, const NetSdkRecordFile& record, const std::string& name = "device.avi") {
    DownloadJob job;
    job.type = DownloadJob::kTypeDevice;
    job.deviceId = device;
    job.record = record;
    job.outputPath = dir_ + "/" + name;
    return job;
  }
  DownloadJob Job(int32_t id) {
    DownloadJob job;
    EXPECT_EQ(queue_.GetJob(id, &job, nullptr), 0) << "job " << id;
    return job;
  }
  std::vector<DownloadJob> All() {
    std::vector<DownloadJob> jobs;
    queue_.GetJob(-1, nullptr, &jobs);
    return jobs;
  }
  // Offers the bytes in blocks as a source does, each block until it is taken.
  void Feed(int32_t handle, const std::string& bytes, size_t block = 4096) {
    for (size_t at = 0; at < bytes.size(); at += block) {
      const size_t n = std::min(block, bytes.size() - at);
      ASSERT_EQ(queue_.OnDownloadData(handle, reinterpret_cast<const uint8_t*>(bytes.data() + at),
                                      static_cast<uint32_t>(n)),
                0)
          << "block at " << at;
    }
  }
  static std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
  }

  std::string dir_;
  FakeQueueHost host_;
  DownloadConversionQueue queue_{host_};
};

// Local files of 10 KB, 12,300 and 500 bytes: the job converts until every byte is in the
// port and the port is drained, then the next step completes the AVI and drops the job.
TEST_F(DownloadQueueTest, LocalSourcesCompleteWithEveryByteFed) {
  for (const int64_t size : {int64_t{10240}, int64_t{12300}, int64_t{500}}) {
    SCOPED_TRACE(size);
    host_.calls.clear();
    const std::string source = dir_ + "/src" + std::to_string(size) + ".tvr";
    ASSERT_EQ(queue_.AddJob(LocalJob(source, size, "out" + std::to_string(size) + ".avi")), 0);
    ASSERT_EQ(queue_.Schedule(), 1);
    const DownloadJob started = All().at(0);
    EXPECT_EQ(started.state, DownloadJob::kConverting);
    EXPECT_EQ(started.total, static_cast<uint32_t>(size / 1024));
    const std::string bytes = Bytes(static_cast<size_t>(size));
    // Everything but the last block (of 4,096 bytes or less), then the last block.
    const size_t cut = bytes.size() > 4096 ? ((bytes.size() - 1) / 4096) * 4096 : 0;
    Feed(host_.lastHandle, bytes.substr(0, cut));
    EXPECT_EQ(queue_.Schedule(), 0);  // bytes still to come
    EXPECT_EQ(All().at(0).state, DownloadJob::kConverting);
    Feed(host_.lastHandle, bytes.substr(host_.fed.size()));
    EXPECT_EQ(host_.fed, bytes);
    EXPECT_EQ(queue_.Schedule(), 1);
    EXPECT_TRUE(All().empty());
    EXPECT_TRUE(fs::exists(started.outputPath));
    const std::vector<std::string> tail(host_.calls.end() - 3, host_.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"close local " + std::to_string(host_.lastHandle), "stop write",
                                              "close port"}));
    EXPECT_EQ(queue_.Schedule(), -1);
  }
}

// Completion waits for the port to drain; a tail that never drains (a cut frame) is given
// up after a fixed number of steps without progress.
TEST_F(DownloadQueueTest, CompletionWaitsForThePortToDrain) {
  ASSERT_EQ(queue_.AddJob(LocalJob(dir_ + "/a.tvr", 3000)), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  host_.pending = 900;
  Feed(host_.lastHandle, Bytes(3000));
  EXPECT_EQ(queue_.Schedule(), 0);
  host_.pending = 300;
  EXPECT_EQ(queue_.Schedule(), 0);
  EXPECT_EQ(All().at(0).state, DownloadJob::kConverting);
  host_.pending = 0;
  EXPECT_EQ(queue_.Schedule(), 1);
  EXPECT_TRUE(All().empty());

  ASSERT_EQ(queue_.AddJob(LocalJob(dir_ + "/b.tvr", 3000, "b.avi")), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  host_.pending = 17;
  Feed(host_.lastHandle, Bytes(3000));
  for (int step = 0; step < DownloadConversionQueue::kDrainStallSteps; ++step) {
    EXPECT_EQ(queue_.Schedule(), 0) << step;
  }
  EXPECT_EQ(queue_.Schedule(), 1);
  EXPECT_TRUE(All().empty());
  EXPECT_TRUE(fs::exists(dir_ + "/b.avi"));
}

// A device source is exhausted by a position report with done >= total or done -1.
TEST_F(DownloadQueueTest, DeviceSourcesCompleteOnTheirLastPosition) {
  struct Case {
    uint32_t done;
    uint32_t total;
  };
  for (const Case c : {Case{4096, 4096}, Case{0xFFFFFFFFu, 4096}, Case{5000, 4096}}) {
    SCOPED_TRACE(c.done);
    NetSdkRecordFile file = Span(2, 0, 5);
    file.recordType = 0;
    ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, file)), 0);
    ASSERT_EQ(queue_.Schedule(), 1);
    EXPECT_EQ(host_.calls.back(), "by file 51/2");
    const int32_t handle = host_.lastHandle;
    queue_.OnDownloadPos(handle, 0, 4096);
    Feed(handle, Bytes(9000));
    queue_.OnDownloadPos(handle, 4095, 4096);
    EXPECT_EQ(queue_.Schedule(), 0);
    const DownloadJob half = All().at(0);
    EXPECT_EQ(half.state, DownloadJob::kConverting);
    EXPECT_EQ(half.done, 4095u);
    queue_.OnDownloadPos(handle, c.done, c.total);
    EXPECT_EQ(queue_.Schedule(), 1);
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(host_.fed.size(), 9000u);
  }
}

// Every state a job can reach on one step, and the list it is left in.
TEST_F(DownloadQueueTest, StatesOfAStep) {
  struct Case {
    const char* name;
    std::function<DownloadJob(DownloadQueueTest&)> job;
    std::function<void(FakeQueueHost&, DownloadConversionQueue&)> before;
    int32_t state;
    bool listed;  // still in the active list after the step
    bool failed;  // in the failed list
  };
  const auto local = [](DownloadQueueTest& t) { return t.LocalJob(t.dir_ + "/x.tvr", 8192); };
  const auto device = [](DownloadQueueTest& t) { return t.DeviceJob(kDevice, Span(1, 0, 10)); };
  const std::vector<Case> cases = {
      {"waiting then converting", local, nullptr, DownloadJob::kConverting, true, false},
      {"cancelled", local, [](FakeQueueHost&, DownloadConversionQueue& q) { q.CancelJob(1); },
       DownloadJob::kCancelled, false, false},
      {"source missing", local, [](FakeQueueHost& h, DownloadConversionQueue&) { h.files.clear(); },
       DownloadJob::kSourceError, false, true},
      {"empty source", local, [](FakeQueueHost& h, DownloadConversionQueue&) { h.files.begin()->second = 0; },
       DownloadJob::kSourceError, false, true},
      {"stream refused", device, [](FakeQueueHost& h, DownloadConversionQueue&) { h.streamFails = true; },
       DownloadJob::kSourceError, false, true},
      {"no port", local, [](FakeQueueHost& h, DownloadConversionQueue&) { h.portAvailable = false; },
       DownloadJob::kDecoderError, false, true},
      {"no AVI writing", device, [](FakeQueueHost& h, DownloadConversionQueue&) { h.writeOk = false; },
       DownloadJob::kDecoderError, false, true},
      {"logged out", device, [](FakeQueueHost& h, DownloadConversionQueue&) { h.logins.clear(); },
       DownloadJob::kNotLoggedIn, true, false},
      {"played", device, [](FakeQueueHost& h, DownloadConversionQueue&) { h.busy = 1; },
       DownloadJob::kChannelPlayed, true, false},
      {"downloaded", device, [](FakeQueueHost& h, DownloadConversionQueue&) { h.busy = 2; },
       DownloadJob::kChannelDownloaded, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeQueueHost host;
    host.logins[kDevice] = kLogin;
    host_ = host;
    DownloadConversionQueue queue(host_);
    ASSERT_EQ(queue.AddJob(c.job(*this)), 0);
    if (c.before) c.before(host_, queue);
    EXPECT_EQ(queue.Schedule(), 1);
    std::vector<DownloadJob> jobs;
    queue.GetJob(-1, nullptr, &jobs);
    DownloadJob job;
    const bool found = queue.GetJob(1, &job, nullptr) == 0;
    EXPECT_EQ(found, c.listed || c.failed);
    if (found) {
      EXPECT_EQ(job.state, c.state);
    }
    EXPECT_EQ(jobs.size(), c.listed || c.failed ? 1u : 0u);
    EXPECT_EQ(queue.HasJobForFile(dir_ + "/x.tvr") + queue.HasJobForChannel(kDevice, Span(1, 0, 0), 0),
              c.listed ? 1 : 0);
    EXPECT_EQ(host_.openPorts, c.state == DownloadJob::kConverting ? 1 : 0);
    if (c.state != DownloadJob::kConverting) {
      for (const std::string& path : host_.writePaths) EXPECT_FALSE(fs::exists(path)) << path;
    }
    queue.CancelAll();
    EXPECT_EQ(host_.openPorts, 0);
  }
}

TEST_F(DownloadQueueTest, StateTexts) {
  const std::map<int32_t, std::string> texts = {
      {0, "Waiting For Process"},        {1, "Converting"},
      {2, "Convert Done"},               {-1, "Canceled Already"},
      {-2, "Error To Open Source File"}, {-3, "Error To Create Dstination File"},
      {-4, "Open Decoder Error"},        {-5, "Device isn't login"},
      {-6, "Same Channel is In NetReplay"}, {-7, "Same Channel is In DownLoad"},
  };
  for (const auto& [state, text] : texts) EXPECT_EQ(DownloadJobStateText(state), text) << state;
  EXPECT_STREQ(DownloadJobStateText(3), "");
}

// A device position with total 0 fails the job at once; it moves to the failed list, which
// a full query lists after the active jobs.
TEST_F(DownloadQueueTest, ZeroTotalFailsAndFailedJobsFollowActiveOnes) {
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 10), "one.avi")), 0);
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 10, 20), "two.avi")), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  queue_.OnDownloadPos(host_.lastHandle, 0, 0);
  EXPECT_EQ(Job(1).state, DownloadJob::kDecoderError);
  ASSERT_EQ(queue_.Schedule(), 1);
  const std::vector<DownloadJob> jobs = All();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].id, 2);
  EXPECT_EQ(jobs[0].state, DownloadJob::kConverting);
  EXPECT_EQ(jobs[1].id, 1);
  EXPECT_EQ(jobs[1].state, DownloadJob::kDecoderError);
  EXPECT_FALSE(fs::exists(dir_ + "/one.avi"));
  queue_.CancelJob(1);
  EXPECT_EQ(All().size(), 1u);
}

TEST_F(DownloadQueueTest, DuplicatesAndRefusals) {
  ASSERT_EQ(queue_.AddJob(LocalJob("/rec/a.tvr", 100)), 0);
  EXPECT_EQ(queue_.AddJob(LocalJob("/rec/a.tvr", 100, "other.avi")), -1);
  EXPECT_EQ(queue_.AddJob(LocalJob("/rec/A.tvr", 100)), 0);  // case counts
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 10))), 0);
  EXPECT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 10))), -1);
  // The same channel and span of another device is another recording.
  host_.logins[8] = 60;
  EXPECT_EQ(queue_.AddJob(DeviceJob(8, Span(1, 0, 10))), 0);
  EXPECT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(2, 0, 10))), 0);
  EXPECT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 11))), 0);
  EXPECT_EQ(queue_.AddJob(DeviceJob(9, Span(1, 0, 10))), -1);  // not logged in
  // A local job and a device job never duplicate each other.
  DownloadJob named = DeviceJob(kDevice, Span(3, 0, 10));
  named.sourcePath = "/rec/a.tvr";
  EXPECT_EQ(queue_.AddJob(named), 0);
  const std::vector<DownloadJob> jobs = All();
  ASSERT_EQ(jobs.size(), 7u);
  for (size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i].id, static_cast<int32_t>(i + 1));
  EXPECT_EQ(jobs[2].loginHandle, kLogin);
  EXPECT_EQ(jobs[3].loginHandle, 60);
  queue_.CancelAll();
  EXPECT_TRUE(All().empty());
  EXPECT_EQ(queue_.AddJob(LocalJob("/rec/a.tvr", 100)), 0);
  EXPECT_EQ(All().at(0).id, 1);
}

TEST_F(DownloadQueueTest, ATakenOutputNameGetsACounter) {
  ASSERT_TRUE(WriteFile(dir_ + "/a.avi", "kept"));
  ASSERT_EQ(queue_.AddJob(LocalJob(dir_ + "/1.tvr", 4096, "a.avi")), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  EXPECT_EQ(Job(1).outputPath, dir_ + "/(1)a.avi");
  queue_.CancelAll();
  ASSERT_TRUE(WriteFile(dir_ + "/(1)a.avi", "kept too"));
  ASSERT_EQ(queue_.AddJob(LocalJob(dir_ + "/1.tvr", 4096, "a.avi")), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  EXPECT_EQ(Job(1).outputPath, dir_ + "/(2)a.avi");
  EXPECT_EQ(host_.writePaths.back(), dir_ + "/(2)a.avi");
  EXPECT_EQ(ReadFile(dir_ + "/a.avi"), "kept");
  EXPECT_EQ(ReadFile(dir_ + "/(1)a.avi"), "kept too");
  EXPECT_EQ(DownloadConversionQueue::MakeUniqueFileName(dir_ + "/free.avi"), dir_ + "/free.avi");
}

TEST_F(DownloadQueueTest, ARefusedBlockIsOfferedAgainAndCountedOnce) {
  ASSERT_EQ(queue_.AddJob(LocalJob(dir_ + "/a.tvr", 8192)), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  const std::string block = Bytes(4096);
  const auto* data = reinterpret_cast<const uint8_t*>(block.data());
  host_.refuse = true;
  EXPECT_EQ(queue_.OnDownloadData(host_.lastHandle, data, 4096), 1);
  EXPECT_EQ(queue_.OnDownloadData(host_.lastHandle, data, 4096), 1);
  EXPECT_EQ(Job(1).done, 0u);
  host_.refuse = false;
  EXPECT_EQ(queue_.OnDownloadData(host_.lastHandle, data, 4096), 0);
  EXPECT_EQ(Job(1).done, 4096u);
  EXPECT_EQ(host_.fed, block);
  // Bytes of another source are not taken.
  EXPECT_EQ(queue_.OnDownloadData(host_.lastHandle + 1, data, 4096), -1);
  EXPECT_EQ(host_.fed.size(), 4096u);
}

// A device that logs out stops its job (partial file deleted) and the next job starts; a
// new login seen on two steps puts the job back to waiting, and it starts afresh.
TEST_F(DownloadQueueTest, LogoutStopsTheJobAndItsReturnRestartsIt) {
  host_.logins[8] = 60;
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 10), "first.avi")), 0);
  ASSERT_EQ(queue_.AddJob(DeviceJob(8, Span(1, 0, 10), "second.avi")), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  const int32_t first = host_.lastHandle;
  Feed(first, Bytes(5000));
  ASSERT_TRUE(fs::exists(dir_ + "/first.avi"));
  host_.logins.erase(kDevice);
  EXPECT_EQ(queue_.Schedule(), 1);
  EXPECT_EQ(Job(1).state, DownloadJob::kNotLoggedIn);
  EXPECT_FALSE(fs::exists(dir_ + "/first.avi"));
  EXPECT_EQ(Job(2).state, DownloadJob::kConverting);
  EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(), "stop stream " + std::to_string(first)),
            host_.calls.end());
  EXPECT_EQ(queue_.OnDownloadData(first, reinterpret_cast<const uint8_t*>("x"), 1), -1);
  queue_.CancelJob(2);
  EXPECT_EQ(queue_.Schedule(), 1);
  host_.logins[kDevice] = 99;  // logged in again, with a new handle
  EXPECT_EQ(queue_.Schedule(), 0);
  EXPECT_EQ(Job(1).state, DownloadJob::kNotLoggedIn);
  EXPECT_EQ(queue_.Schedule(), 1);
  EXPECT_EQ(Job(1).state, DownloadJob::kConverting);
  EXPECT_EQ(host_.calls.back(), "by time 99/1");
}

// A playback of the channel stops the running conversion (-6) until it ends.
TEST_F(DownloadQueueTest, PlaybackOfTheChannelPausesTheJob) {
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(3, 0, 10))), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  Feed(host_.lastHandle, Bytes(100));
  host_.busy = 1;
  EXPECT_EQ(queue_.Schedule(), 1);
  EXPECT_EQ(Job(1).state, DownloadJob::kChannelPlayed);
  EXPECT_EQ(host_.openPorts, 0);
  EXPECT_FALSE(fs::exists(dir_ + "/device.avi"));
  EXPECT_EQ(queue_.HasJobForChannel(kDevice, Span(3, 0, 0), 1), 0);
  EXPECT_EQ(queue_.HasJobForChannel(kDevice, Span(3, 0, 0), 0), 1);
  EXPECT_EQ(queue_.Schedule(), 0);
  host_.busy = 0;
  EXPECT_EQ(queue_.Schedule(), 1);
  EXPECT_EQ(Job(1).state, DownloadJob::kConverting);
  EXPECT_EQ(queue_.HasJobForChannel(kDevice, Span(3, 0, 0), 1), 1);
  EXPECT_EQ(host_.calls.back(), "by time 51/3");
}

TEST_F(DownloadQueueTest, CancelWhileRunningDeletesThePartialFile) {
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 10))), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  const int32_t handle = host_.lastHandle;
  Feed(handle, Bytes(10000));
  ASSERT_TRUE(fs::exists(dir_ + "/device.avi"));
  EXPECT_EQ(queue_.CancelJob(1), 0);
  EXPECT_EQ(queue_.Schedule(), 1);
  EXPECT_FALSE(fs::exists(dir_ + "/device.avi"));
  EXPECT_EQ(host_.openPorts, 0);
  const std::vector<std::string> tail(host_.calls.end() - 3, host_.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"stop stream " + std::to_string(handle), "stop write", "close port"}));
  EXPECT_EQ(queue_.Schedule(), -1);
}

// Bytes and a position that arrive while the stream is being opened are not lost: the data
// is refused (offered again) and the position is kept for the job.
TEST_F(DownloadQueueTest, DeliveriesDuringTheOpenAreKept) {
  int32_t answer = 99;
  host_.whileOpening = [&](int32_t handle) {
    answer = queue_.OnDownloadData(handle, reinterpret_cast<const uint8_t*>("abc"), 3);
    queue_.OnDownloadPos(handle, 10, 300);
  };
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 10))), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  EXPECT_EQ(answer, 1);
  const DownloadJob job = Job(1);
  EXPECT_EQ(job.state, DownloadJob::kConverting);
  EXPECT_EQ(job.total, 300u);
  EXPECT_EQ(job.done, 10u);
  EXPECT_EQ(queue_.OnDownloadData(host_.lastHandle, reinterpret_cast<const uint8_t*>("abc"), 3), 0);
}

// The queue's lock is free during every call to its host: the port's input, the source's
// stop, the busy test and the rest.
TEST_F(DownloadQueueTest, NoLockIsHeldAcrossHostCalls) {
  host_.probeQueue = &queue_;
  ASSERT_EQ(queue_.AddJob(DeviceJob(kDevice, Span(1, 0, 10))), 0);
  ASSERT_EQ(queue_.AddJob(LocalJob(dir_ + "/a.tvr", 5000)), 0);
  ASSERT_EQ(queue_.Schedule(), 1);
  Feed(host_.lastHandle, Bytes(3000));
  queue_.OnDownloadPos(host_.lastHandle, 3, 3);
  host_.pending = 0;
  ASSERT_EQ(queue_.Schedule(), 1);  // completes the first and starts the second
  ASSERT_EQ(Job(2).state, DownloadJob::kConverting);
  host_.refuse = true;
  EXPECT_EQ(queue_.OnDownloadData(host_.lastHandle, reinterpret_cast<const uint8_t*>("a"), 1), 1);
  queue_.CancelJob(2);
  queue_.Schedule();
  queue_.AddJob(LocalJob(dir_ + "/b.tvr", 5000));
  queue_.Schedule();
  queue_.CancelAll();
  EXPECT_TRUE(host_.lockedDuring.empty()) << host_.lockedDuring.front();
}

}  // namespace
}  // namespace tavix::test
