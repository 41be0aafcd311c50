// Live data on its way from the network threads: the queue's drop mode with a stalled
// worker, only recording connections queued, recordings kept when their row fails, and
// window churn while streams run never feeding a port another window's stream.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/CRealDeque.h"
#include "platform/Log.h"
#include "tests/support/LiveCoreFixture.h"

namespace tavix {
namespace {

TEST(RealDequeTest, DropModeStartsAt30000AndEndsBelow1000) {
  CRealDeque queue;
  auto block = [](int32_t handle) {
    RealDataBlock b;
    b.handle = handle;
    b.length = 1;
    b.data = std::make_unique<uint8_t[]>(1);
    return b;
  };
  // Together with the next push this puts 30,000 blocks in the queue without drop mode. The push
  // that finds 30,000 waiting switches it on, yet its own block is still taken, hence the size of
  // 30,001.
  for (int i = 0; i < 29999; ++i) ASSERT_EQ(queue.Push(block(1)), CRealDeque::PushResult::Queued);
  EXPECT_EQ(queue.Push(block(1)), CRealDeque::PushResult::Queued);  // 29,999 queued: normal
  EXPECT_EQ(queue.Push(block(1)), CRealDeque::PushResult::QueuedEnteringDrop);
  EXPECT_EQ(queue.Size(), 30001u);
  EXPECT_EQ(queue.Push(block(1)), CRealDeque::PushResult::Dropped);
  EXPECT_EQ(queue.Size(), 30001u);
  RealDataBlock out;
  bool restored = false;
  while (queue.Size() > 1000) ASSERT_EQ(queue.Pop(out, &restored), 0);
  // Drop mode outlasts the whole way down from 30,001 to 1,000. The wide gap between the two
  // limits keeps the queue from flipping in and out of it around a single size.
  EXPECT_TRUE(queue.DropMode());
  ASSERT_EQ(queue.Pop(out, &restored), 0);  // 1,000 queued: still dropping
  EXPECT_FALSE(restored);
  EXPECT_TRUE(queue.DropMode());
  // The limit is tested against the size before the pop: the previous pop found 1,000 and changed
  // nothing, this one finds 999 and restores, leaving 998.
  ASSERT_EQ(queue.Pop(out, &restored), 0);  // 999 queued: restored
  EXPECT_TRUE(restored);
  EXPECT_FALSE(queue.DropMode());
  EXPECT_EQ(queue.Push(block(2)), CRealDeque::PushResult::Queued);

  // Emptied in drop mode, the queue takes blocks again.
  while (queue.Size() < 30001) queue.Push(block(3));
  // The loop refilled the queue past its limit, and its last push was the one that entered drop
  // mode.
  ASSERT_TRUE(queue.DropMode());
  // Clear returns the number of blocks thrown away and reports the end of drop mode through the
  // same flag as Pop.
  EXPECT_EQ(queue.Clear(&restored), 30001u);
  EXPECT_TRUE(restored);
  EXPECT_EQ(queue.Push(block(4)), CRealDeque::PushResult::Queued);
  EXPECT_EQ(queue.Pop(out), 0);
  // Getting handle 4 first shows that none of the blocks with handle 3 outlived the Clear.
  EXPECT_EQ(out.handle, 4);
  EXPECT_EQ(queue.Pop(out), -1);
}

// The real-data worker waits here before each pass until the test lets it go.
struct WorkerGate {
  // Guards the three fields below. The condition variable is signalled on arrival, after a pass
  // and on opening.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool arrived = false;  // the worker waits at the gate
  size_t passes = 0;
  // Blocks the worker until Open. The gate doesn't close again, so later passes go straight
  // through and just count and wake the waiting test.
  void Pass() {
    std::unique_lock lock(mutex);
    arrived = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    ++passes;
    changed.notify_all();
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  // Waits up to 30 seconds and returns false if the condition still fails then. The condition runs
  // with the gate's mutex held, so it may read the gate's fields but must not call the gate's
  // methods. It is checked again whenever the worker arrives or passes, which also lets it look at
  // the core's state.
  template <typename Done>
  bool WaitUntil(Done done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), done);
  }
};

class LiveRoutingTest : public test::LiveCoreFixture {
 protected:
  // The gate opens first, or the base teardown could wait for a worker that is still held there.
  // The log sink is replaced while this object still exists, because the installed sink writes to
  // its members.
  void TearDown() override {
    gate_.Open();
    platform::SetLogSink(previousSink_);
    test::LiveCoreFixture::TearDown();
  }
  void CaptureLog() {
    // Lines may come from the worker thread as well as from the test, hence the separate log
    // mutex.
    previousSink_ = platform::SetLogSink([this](platform::LogLevel, const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_ += line + "\n";
    });
  }
  std::string Log() {
    std::lock_guard lock(logMutex_);
    return log_;
  }
  // Joins the text of the files in the program folder whose names begin with "Log_". Directory
  // order isn't specified, so tests look for a phrase and don't rely on its position.
  std::string DebugLog() {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(program_)) {
      if (entry.path().filename().string().rfind("Log_", 0) == 0) text += test::ReadFile(entry.path());
    }
    return text;
  }

  WorkerGate gate_;
  platform::LogSink previousSink_;
  std::mutex logMutex_;
  std::string log_;
};

TEST_F(LiveRoutingTest, StalledWorkerDropsIntoDropModeAndCountsTheLostBlocks) {
  CoreParts parts;
  // The hook has to be in the parts before MakeCore, which takes them over by move.
  parts.realDataWorkerPass = [this] { gate_.Pass(); };
  MakeCore(36, std::move(parts));
  CaptureLog();
  const std::string path = (test::MakeTempDir("drop") / "rec.tvr").string();
  // A last argument of 1 starts the recording and 0 ends it, returning its size in KB. Without
  // this start, blocks for 777 would not be queued at all.
  ASSERT_EQ(core_->RealPlayShare().SetRecordFile(777, path, 1), 0);
  uint8_t data[16] = {};
  for (int i = 0; i < 30000; ++i) {
    data[0] = static_cast<uint8_t>(i);
    core_->RouteRealData(777, data, sizeof(data));
  }
  // The worker is held at the gate, so the size is exact and can't shrink between two checks.
  EXPECT_EQ(core_->RealDequeSize(), 30000u);
  EXPECT_FALSE(core_->RealDequeDropping());
  core_->RouteRealData(777, data, sizeof(data));
  EXPECT_TRUE(core_->RealDequeDropping());
  EXPECT_EQ(core_->RealDequeSize(), 30001u);  // the block that turned it on is kept
  // These five are the lost blocks: drop mode is on, so they are discarded and the size stays at
  // 30,001.
  for (int i = 0; i < 5; ++i) core_->RouteRealData(777, data, sizeof(data));
  core_->RouteRealData(778, data, sizeof(data));  // records nothing: never queued
  EXPECT_EQ(core_->RealDequeSize(), 30001u);
  EXPECT_NE(DebugLog().find("Realdeque is Full ,  enter full deal"), std::string::npos);

  gate_.Open();
  // Waits for the empty queue and the loss count together. The count is 5, not 6, because the
  // block for 778 belonged to no recording.
  ASSERT_TRUE(gate_.WaitUntil([&] { return core_->RealDequeSize() == 0 && core_->LostRecordBlocks() == 5; }));
  EXPECT_FALSE(core_->RealDequeDropping());
  const std::string debug = DebugLog();
  EXPECT_NE(debug.find("Realdeque will empty, state restore"), std::string::npos);
  EXPECT_NE(debug.find("recordings lost 5 blocks while the queue was full"), std::string::npos);
  EXPECT_NE(Log().find("recording lost 5 blocks of its stream: " + path), std::string::npos);
  // 30,001 blocks of 16 bytes are 480,016 bytes, which integer division turns into 468 KB. The
  // exact file size below shows that no queued block was left out.
  EXPECT_EQ(core_->RealPlayShare().SetRecordFile(777, path, 0), 30001 * 16 / 1024);
  EXPECT_EQ(std::filesystem::file_size(path), 30001u * 16u);
}

TEST_F(LiveRoutingTest, ConnectionsWithoutRecordingsAreNotQueued) {
  CoreParts parts;
  parts.realDataWorkerPass = [this] { gate_.Pass(); };
  MakeCore(36, std::move(parts));
  uint8_t data[8] = {};
  // Connection 5 has no recording yet, so none of the hundred blocks is queued. The same call
  // queues its block once SetRecordFile has been made.
  for (int i = 0; i < 100; ++i) core_->RouteRealData(5, data, sizeof(data));
  EXPECT_EQ(core_->RealDequeSize(), 0u);
  const std::string path = (test::MakeTempDir("queued") / "rec.tvr").string();
  ASSERT_EQ(core_->RealPlayShare().SetRecordFile(5, path, 1), 0);
  core_->RouteRealData(5, data, sizeof(data));
  EXPECT_EQ(core_->RealDequeSize(), 1u);
  core_->ClearRealDeque();
  EXPECT_EQ(core_->RealDequeSize(), 0u);
  EXPECT_EQ(core_->RealPlayShare().SetRecordFile(5, path, 0), 0);
}

TEST_F(LiveRoutingTest, RecordingIsKeptWhenItsRowOrItsStopFails) {
  MakeCore();
  CaptureLog();
  const std::filesystem::path dir = test::MakeTempDir("kept");
  SubWndInfo picture;
  picture.deviceId = 1001;
  picture.channel = 2;
  picture.kind = kPictureLive;
  picture.realPlayHandle = 31;
  std::snprintf(picture.recordName, sizeof(picture.recordName), "Record");
  const std::string path = (dir / "a.tvr").string();
  std::snprintf(picture.recordPath, sizeof(picture.recordPath), "%s", path.c_str());
  ASSERT_EQ(core_->RealPlayShare().SetRecordFile(31, path, 1), 0);
  const std::vector<uint8_t> data(5000, 7);
  // Writes straight to the recording, past the queue, so the file's size doesn't depend on the
  // worker.
  core_->RealPlayShare().WriteRecordData(31, data.data(), static_cast<int32_t>(data.size()));
  core_->RecordList().Open(dir.string());  // a folder: no database, every insert fails
  // 5,000 bytes are 4 whole KB. The failed insert doesn't alter the result; it shows only in the
  // log.
  EXPECT_EQ(core_->FinishPictureRecording(picture, 2), 4);
  EXPECT_EQ(std::filesystem::file_size(path), 5000u);
  EXPECT_NE(Log().find("recording kept without its index row: " + path), std::string::npos);

  // A stop the stream sharing does not know keeps the file as well.
  const std::string other = (dir / "b.tvr").string();
  // Creates the file by hand, without SetRecordFile, and the recording of handle 31 ended with the
  // finish above. The next stop therefore finds nothing to end and returns -1.
  ASSERT_TRUE(test::WriteFile(other, "12345"));
  std::snprintf(picture.recordPath, sizeof(picture.recordPath), "%s", other.c_str());
  EXPECT_EQ(core_->FinishPictureRecording(picture, 2), -1);
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_NE(Log().find("no such recording; the file is kept: " + other), std::string::npos);
}

TEST_F(LiveRoutingTest, ReloadAndShutdownDropTheQueuedBlocksAndStopTheWorker) {
  CoreParts parts;
  parts.realDataWorkerPass = [this] { gate_.Pass(); };
  MakeCore(36, std::move(parts));
  const std::string path = (test::MakeTempDir("shutdown") / "rec.tvr").string();
  ASSERT_EQ(core_->RealPlayShare().SetRecordFile(9, path, 1), 0);
  uint8_t data[8] = {};
  for (int i = 0; i < 10; ++i) core_->RouteRealData(9, data, sizeof(data));
  EXPECT_EQ(core_->RealDequeSize(), 10u);
  // A reload empties the queue but leaves the recording of handle 9 running, so the blocks routed
  // next are for a live recording again.
  EXPECT_EQ(core_->LoadUserConfig(), 0);
  EXPECT_EQ(core_->RealDequeSize(), 0u);
  for (int i = 0; i < 10; ++i) core_->RouteRealData(9, data, sizeof(data));
  // Makes sure the worker really stands at the gate, so that Shutdown meets a stalled worker and
  // not one that hasn't started its pass.
  ASSERT_TRUE(gate_.WaitUntil([&] { return gate_.arrived; }));
  EXPECT_EQ(core_->Shutdown(), 0);  // waits for the stalled worker only a bounded time
  EXPECT_EQ(core_->RealDequeSize(), 0u);
  // The stalled worker ends as soon as it may pass; nothing it had not taken is written.
  gate_.Open();
  core_->RouteRealData(9, data, sizeof(data));
  EXPECT_EQ(core_->RealPlayShare().SetRecordFile(9, path, 0), 0);
  // Neither the ten cleared blocks, nor the ten dropped by the shutdown, nor the late one after it
  // reached the file.
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(LiveRoutingTest, StreamEventsNameTheDeviceAndChannel) {
  MakeCore();
  devsim::DeviceServer& dev = StartDevice(4);
  const int32_t login = AddLoggedIn(dev, 1003);
  ASSERT_EQ(core_->OpenVideo(1003, 2, 0, Surface(0), nullptr, 0), 0);
  const int32_t handle = Window(0).pictures[0].realPlayHandle;
  // Takes away the messages that opening the window caused, so that the final comparison sees the
  // stream events alone.
  Delivered();
  CClientCore::OnStreamEvent(1, 0, handle, login, 0);
  CClientCore::OnStreamEvent(2, 0, handle, login, 0);
  CClientCore::OnStreamEvent(1, 0, handle + 1000, login, 0);  // not a connection
  CClientCore::OnStreamEvent(5, 0, handle, login, 0);
  CClientCore::OnStreamEvent(3, 0, handle, login, 0);  // no playback has it
  CClientCore::OnStreamEvent(4, 0, handle, login, 0);  // no download
  // Six events give two messages. The first value is device id times 10,000 plus channel: 1003 and
  // 2 make 10030002. Event 2 names the device with channel part 0, 10030000.
  EXPECT_EQ(Delivered(), (std::vector<test::Message>{{platform::WM_STREAM_EVENT, 10030002, 1},
                                                      {platform::WM_STREAM_EVENT, 10030000, 2}}));
}

// ---- window churn over fake libraries ----

// A network library whose live streams are fed by test threads; a stopped stream's
// callback is never entered again once the stop has returned.
struct ChurnSdk {
  std::mutex mutex;
  std::condition_variable idle;
  int32_t next = 100;
  std::map<int32_t, std::pair<NetSdkRealDataCallback, intptr_t>> active;  // guarded by mutex
  std::map<int32_t, int> running;                                          // guarded by mutex
  static ChurnSdk& Get() {
    static ChurnSdk sdk;
    return sdk;
  }
  // Copies the callback under the lock but calls it without, so several streams can deliver at
  // once and a callback isn't run inside the mutex.
  void Feed(int32_t handle) {
    std::pair<NetSdkRealDataCallback, intptr_t> target{nullptr, 0};
    {
      std::lock_guard lock(mutex);
      auto found = active.find(handle);
      if (found == active.end() || found->second.first == nullptr) return;
      target = found->second;
      // Counted under the same lock that found the stream active. With a gap between the two, a
      // stop could return while this callback was still about to run.
      ++running[handle];
    }
    uint8_t data[8] = {};
    // The handle travels in the first four bytes of the data. ChurnPlay's InputData reads it back
    // and so knows which stream reached a port.
    std::memcpy(data, &handle, sizeof(handle));
    target.first(handle, 1, data, sizeof(data), target.second);
    std::lock_guard lock(mutex);
    --running[handle];
    idle.notify_all();
  }
  // A snapshot: a stream may be stopped before its turn, in which case Feed finds it missing and
  // returns.
  std::vector<int32_t> Handles() {
    std::lock_guard lock(mutex);
    std::vector<int32_t> out;
    for (const auto& [h, t] : active) out.push_back(h);
    return out;
  }
};

const NetSdkApi& ChurnNetSdk() {
  static const NetSdkApi api = [] {
    NetSdkApi a;
    a.StartRealPlay = [](int32_t, int32_t, intptr_t, int32_t) {
      std::lock_guard lock(ChurnSdk::Get().mutex);
      const int32_t handle = ChurnSdk::Get().next++;
      // Without a callback until SetRealDataCallback sets one; Feed skips the stream until then.
      ChurnSdk::Get().active[handle] = {nullptr, 0};
      return handle;
    };
    a.SetRealDataCallback = [](int32_t handle, NetSdkRealDataCallback callback, intptr_t user) {
      std::lock_guard lock(ChurnSdk::Get().mutex);
      auto found = ChurnSdk::Get().active.find(handle);
      if (found == ChurnSdk::Get().active.end()) return int32_t{0};
      found->second = {callback, user};
      return int32_t{1};
    };
    a.StopRealPlay = [](int32_t handle) {
      ChurnSdk& sdk = ChurnSdk::Get();
      std::unique_lock lock(sdk.mutex);
      // Erased before the wait, so no new delivery can begin. The wait releases the mutex, which
      // lets running deliveries finish and wake it. A stop from within the stream's own callback
      // would wait for itself.
      sdk.active.erase(handle);
      sdk.idle.wait(lock, [&] { return sdk.running[handle] == 0; });
      return int32_t{1};
    };
    return a;
  }();
  return api;
}

// A play library that checks what reaches each port: nothing after its close, and one
// stream per opening of a port.
struct ChurnPlay {
  std::mutex mutex;
  std::map<int32_t, bool> open;
  // Counts the openings and source flushes of a port. Together with the port number it tells one
  // use of a port from the next.
  std::map<int32_t, int> epoch;
  std::map<std::pair<int32_t, int>, int32_t> firstStream;  // (port, epoch) -> handle
  // Deliveries happen on feeder threads, so faults are collected here and reported by the test
  // after the threads have ended.
  std::vector<std::string> faults;
  static ChurnPlay& Get() {
    static ChurnPlay play;
    return play;
  }
};

const PlaySdkApi& ChurnPlaySdk() {
  static const PlaySdkApi api = [] {
    PlaySdkApi a;
    a.SetStreamMode = [](int32_t, int32_t) { return int32_t{1}; };
    a.OpenStream = [](int32_t port, const uint8_t*, uint32_t, uint32_t) {
      std::lock_guard lock(ChurnPlay::Get().mutex);
      ChurnPlay::Get().open[port] = true;
      ++ChurnPlay::Get().epoch[port];
      return int32_t{1};
    };
    a.CloseStream = [](int32_t port) {
      std::lock_guard lock(ChurnPlay::Get().mutex);
      ChurnPlay::Get().open[port] = false;
      return int32_t{1};
    };
    a.FlushSource = [](int32_t port) {  // a kept port starts over with its next stream
      std::lock_guard lock(ChurnPlay::Get().mutex);
      ++ChurnPlay::Get().epoch[port];
      return int32_t{1};
    };
    a.FlushBuffers = [](int32_t, int32_t) { return int32_t{1}; };
    a.Play = [](int32_t, intptr_t) { return int32_t{1}; };
    a.Stop = [](int32_t) { return int32_t{1}; };
    a.SetDrawCallback = [](int32_t, PlaySdkDrawCallback, intptr_t) { return int32_t{1}; };
    a.StopSound = [](int32_t) { return int32_t{1}; };
    a.SetDisplayRegion = [](int32_t, int32_t, const PlaySdkRect*, intptr_t, int32_t) { return int32_t{1}; };
    a.InputData = [](int32_t port, const uint8_t* data, uint32_t size) {
      int32_t handle = 0;
      if (size >= sizeof(handle)) std::memcpy(&handle, data, sizeof(handle));
      ChurnPlay& play = ChurnPlay::Get();
      std::lock_guard lock(play.mutex);
      // A port that was not opened yet also counts as closed, because the map creates its entry as
      // false.
      if (!play.open[port]) {
        play.faults.push_back("stream " + std::to_string(handle) + " fed closed port " + std::to_string(port));
        return int32_t{0};
      }
      // Emplace keeps an existing entry, so the first stream of an epoch sets the expected handle.
      // If port 3 first gets stream 140 and then 141 in the same epoch, the fault reads "port 3
      // fed stream 141 after 140".
      auto [entry, added] = play.firstStream.emplace(std::make_pair(port, play.epoch[port]), handle);
      if (!added && entry->second != handle) {
        play.faults.push_back("port " + std::to_string(port) + " fed stream " + std::to_string(handle) + " after " +
                              std::to_string(entry->second));
      }
      return int32_t{1};
    };
    return a;
  }();
  return api;
}

TEST_F(LiveRoutingTest, WindowChurnNeverFeedsAPortAnotherStream) {
  CoreParts parts;
  parts.netSdk = &ChurnNetSdk();
  parts.playSdk = &ChurnPlaySdk();
  MakeCore(36, std::move(parts));
  DeviceInfo d;
  d.id = 1001;
  // Login state and handle are set by hand, so the core treats the device as online without any
  // server.
  d.loggedIn = 1;
  d.loginHandle = 5;
  d.channelCount = 32;
  ASSERT_EQ(core_->Devices().AddDevice(d), 0);
  for (int w = 0; w < 32; ++w) ASSERT_EQ(core_->OpenVideo(1001, w, w, 0x100 + w, nullptr, 0), 0);

  std::atomic<bool> stop{false};
  std::vector<std::thread> feeders;
  // Four threads walk the same handles, so one stream can be delivering on several at once. That
  // is why running holds counts and not flags.
  for (int t = 0; t < 4; ++t) {
    feeders.emplace_back([&stop] {
      while (!stop.load()) {
        for (int32_t handle : ChurnSdk::Get().Handles()) ChurnSdk::Get().Feed(handle);
      }
    });
  }
  // What each opening of a port was given.
  std::map<std::pair<int32_t, int>, int32_t> assigned;
  for (int i = 0; i < 600; ++i) {
    // 5 has no common factor with 32, so 32 rounds in a row visit each window once. The channels
    // step by 7 in the same way, which keeps changing the pairing: round 1 opens channel 7 in
    // window 5.
    const int w = (i * 5) % 32;
    ASSERT_EQ(core_->CloseVideo(w, -1, i % 3 == 0 ? 1 : 0), 0);
    ASSERT_EQ(core_->OpenVideo(1001, (i * 7) % 32, w, 0x100 + w, nullptr, 0), 0);
    const SubWndInfo picture = Window(w).pictures[0];
    std::lock_guard lock(ChurnPlay::Get().mutex);
    // The epoch is read under the play library's lock, right after the window was opened and
    // before the next round reuses the port.
    assigned[{picture.port, ChurnPlay::Get().epoch[picture.port]}] = picture.realPlayHandle;
  }
  stop.store(true);
  // The feeders use the local stop flag and add to the results, so they have to end before either
  // is read or goes away.
  for (std::thread& t : feeders) t.join();

  std::lock_guard lock(ChurnPlay::Get().mutex);
  const std::vector<std::string>& faults = ChurnPlay::Get().faults;
  EXPECT_EQ(faults.size(), 0u);
  // Prints three faults at most, so one mistake repeated thousands of times doesn't flood the
  // output.
  for (size_t i = 0; i < faults.size() && i < 3; ++i) ADD_FAILURE() << faults[i];
  // Each opening's first stream was the one its window was given.
  size_t matched = 0;
  size_t mismatched = 0;
  for (const auto& [key, handle] : ChurnPlay::Get().firstStream) {
    auto found = assigned.find(key);
    if (found == assigned.end()) continue;  // an opening from before the churn
    (handle == found->second ? matched : mismatched) += 1;
  }
  // Guards against a test that passes without data. Not all 600 openings need to match, since a
  // window can close before a feeder has reached its stream.
  EXPECT_GT(matched, 100u);
  EXPECT_EQ(mismatched, 0u);
}

}  // namespace
}  // namespace tavix
