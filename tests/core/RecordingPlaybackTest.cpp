// Recording files made from a live stream play in a port of the pool from their first
// byte: a file that starts inside a frame decodes from its first whole key frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CLocalRecordFile.h"
#include "core/CPlayPortPool.h"
#include "sdk/playsdk/VideoSurface.h"
#include "sim/devsim/SyntheticVideo.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// Encodes one synthetic video stream, records it into a chain of files and plays each file alone
// through a pool port. Encode supplies the bytes with the offset, number and key flag of each
// frame, and the test uses them to locate each file in the stream and predict its first picture.
// FirstPictures collects the frame numbers that arrive, with a mutex and condition variable
// between the delivering and the waiting side.
class FirstPictures : public playsdk::VideoSurface {
 public:
  // The picture is taken before the lock, so the mutex covers only the list. An empty result adds
  // no number but still wakes the waiter, which checks its count again.
  void FrameReady(int32_t port) override {
    auto picture = playsdk::TakeFrame(port);
    std::lock_guard lock(mutex_);
    if (picture) numbers_.push_back(picture->frameNumber);
    changed_.notify_all();
  }
  // Gives up with false after 20 seconds, so a file that never decodes fails the test instead of
  // hanging it.
  bool WaitFor(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return numbers_.size() >= count; });
  }
  std::vector<uint32_t> Numbers() {
    std::lock_guard lock(mutex_);
    return numbers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint32_t> numbers_;
};

std::atomic<int> g_drawn{0};
void CountDrawn(int32_t, PlaySdkDrawContext*, intptr_t user) {
  if (user == 42) g_drawn.fetch_add(1);
}

// The three vectors run in parallel: frame i starts at offsets[i] and ends at offsets[i + 1], or
// at the end of bytes for the last frame.
struct EncodedStream {
  std::string bytes;
  std::vector<size_t> offsets;
  std::vector<uint32_t> numbers;
  std::vector<bool> keys;
};

// Returns an empty stream when the encoder can't be created or a frame fails; the caller checks
// bytes to tell.
EncodedStream Encode(int frames) {
  EncodedStream stream;
  devsim::SyntheticVideoOptions options;
  options.deviceName = "rec";
  options.width = 352;
  options.height = 288;
  options.gop = 12;
  options.bitRateKbps = 2500;
  auto video = devsim::SyntheticVideo::Create(options);
  if (!video) return stream;
  for (int i = 0; i < frames; ++i) {
    devsim::SyntheticFrame frame;
    if (!video->Encode(1781518830000 + i * 40, &frame)) return {};
    // Must come before the append, while the size of bytes is still the position of this frame's
    // first byte.
    stream.offsets.push_back(stream.bytes.size());
    stream.numbers.push_back(frame.frameNumber);
    stream.keys.push_back(frame.key);
    stream.bytes.append(reinterpret_cast<const char*>(frame.bytes.data()), frame.bytes.size());
  }
  return stream;
}

TEST(RecordingPlaybackTest, EveryRolledOverFileDecodesFromItsFirstByte) {
  const EncodedStream stream = Encode(480);
  ASSERT_FALSE(stream.bytes.empty()) << "no H.264 encoder";
  ASSERT_GT(stream.bytes.size(), 1500000u);
  const std::filesystem::path dir = test::MakeTempDir("decode");

  // Frame by frame into the recording, moved to the next file after every ~600 KB.
  CRealPlayRecordings table;
  std::vector<std::string> paths = {(dir / "r0.tvr").string()};
  std::vector<size_t> ends;
  ASSERT_EQ(table.SetRecordFile(1, paths[0], 1), 0);
  size_t sinceSwitch = 0;
  for (size_t i = 0; i < stream.offsets.size(); ++i) {
    const size_t end = i + 1 < stream.offsets.size() ? stream.offsets[i + 1] : stream.bytes.size();
    const auto* data = reinterpret_cast<const uint8_t*>(stream.bytes.data()) + stream.offsets[i];
    ASSERT_EQ(table.WriteRecordData(1, data, static_cast<int32_t>(end - stream.offsets[i])), 0);
    sinceSwitch += end - stream.offsets[i];
    // The second condition avoids switching after the last frame, which would open a file with no
    // data to follow.
    if (sinceSwitch > 600000 && end < stream.bytes.size()) {
      paths.push_back((dir / ("r" + std::to_string(paths.size()) + ".tvr")).string());
      int32_t sizeKb = 0;
      ASSERT_EQ(table.SwitchRecordFile(1, paths[paths.size() - 2], paths.back(), &sizeKb), 0);
      ends.push_back(end);
      sinceSwitch = 0;
    }
  }
  ASSERT_GT(table.SetRecordFile(1, paths.back(), 0), 0);
  ends.push_back(stream.bytes.size());
  ASSERT_GE(paths.size(), 3u);

  CPlayPortPool pool;
  pool.SetDrawCallback(&CountDrawn, 42);
  size_t startsInsideAFrame = 0;
  for (size_t k = 0; k < paths.size(); ++k) {
    SCOPED_TRACE(paths[k]);
    const std::string file = test::ReadFile(paths[k]);
    ASSERT_GE(ends[k], file.size());
    // A file's start is worked back from its end, because it need not begin where the previous one
    // stopped. A file of 685600 bytes ending at 1300000 starts at 614400, which is two blocks of
    // 307200.
    const size_t start = ends[k] - file.size();
    ASSERT_TRUE(stream.bytes.compare(start, file.size(), file) == 0);
    if (k > 0) {
      EXPECT_EQ(start % 307200, 0u);  // a block start, inside a frame as a rule
    }
    if (std::find(stream.offsets.begin(), stream.offsets.end(), start) == stream.offsets.end()) ++startsInsideAFrame;
    // Index of the frame expected first: frames that begin before the file does are cut, and the
    // ones after them are skipped up to a key frame.
    size_t first = 0;
    while (stream.offsets[first] < start || !stream.keys[first]) ++first;

    FirstPictures surface;
    const intptr_t window = 0x7100 + static_cast<intptr_t>(k);
    ASSERT_TRUE(playsdk::RegisterSurface(window, &surface));
    const int32_t port = pool.OpenStreamPort(window, 0);
    ASSERT_EQ(port, 0);  // each file's port is closed before the next opens
    // At most 800000 bytes are fed, in 25 pieces, the last of 13568 bytes.
    const size_t feed = std::min<size_t>(file.size(), 800000);
    for (size_t at = 0; at < feed; at += 32768) {
      const auto size = static_cast<int32_t>(std::min<size_t>(32768, feed - at));
      ASSERT_NE(pool.InputData(port, reinterpret_cast<const uint8_t*>(file.data()) + at, size), 0);
    }
    // The result is kept and asserted only after the cleanup, since a failed assertion returns at
    // once and would leave the local surface registered.
    const bool shown = surface.WaitFor(1);
    EXPECT_EQ(pool.ClosePort(port), 0);
    playsdk::UnregisterSurface(window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(surface.Numbers().front(), stream.numbers[first]);
  }
  EXPECT_GE(startsInsideAFrame, 2u);
  EXPECT_GE(g_drawn.load(), static_cast<int>(paths.size()));  // the pool's draw callback ran on every port
}

}  // namespace
}  // namespace tavix
