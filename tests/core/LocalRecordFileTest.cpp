// Local recording files: block collection, the overlap of consecutive files, and the
// table of files written from each real-play handle.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/CLocalRecordFile.h"
#include "platform/Log.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// The tests at 700,000 and 400,000 bytes spell out results worked for a block of 307,200 bytes
// (300 KB), such as 392,800 and 383, so a change of the block size means recalculating those
// literals.
constexpr int32_t kBlock = CLocalRecordFile::kBlockSize;

// The fixed seed gives the same bytes on each call, and a shorter stream is a prefix of a longer
// one. Pseudo-random content matters: a block that is lost, repeated or shifted changes the
// comparison, which a constant fill would hide.
std::string Stream(size_t size) {
  std::string bytes(size, '\0');
  std::mt19937 random(12345);
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

const uint8_t* Bytes(const std::string& text, size_t offset = 0) {
  return reinterpret_cast<const uint8_t*>(text.data()) + offset;
}

// Hands `data` to the writer in calls of the given sizes, the last size repeated.
void Feed(CLocalRecordFile& file, const std::string& data, size_t from, size_t to, const std::vector<int32_t>& sizes) {
  size_t i = 0;
  while (from < to) {
    // Once the list is used up its last size repeats, and the final call is cut to what remains.
    // `sizes` must not be empty and must hold positive values: a zero would keep the loop from
    // advancing.
    const auto size = std::min<size_t>(static_cast<size_t>(sizes[std::min(i, sizes.size() - 1)]), to - from);
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    ASSERT_EQ(file.Write(Bytes(data, from), static_cast<int32_t>(size)), 0);
    from += size;
    ++i;
  }
}

class LocalRecordFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  std::string Read(const std::string& name) const { return test::ReadFile(dir_ / name); }

  std::filesystem::path dir_ = test::MakeTempDir("records");
};

TEST_F(LocalRecordFileTest, AnyCallSizeLandsWholeAndInOrder) {
  const std::string data = Stream(1000000);
  // The sizes exercise block boundaries. In the fifth pattern 1 + (kBlock - 1) completes a block
  // exactly, the next call fills two more and leaves 5 bytes over, and calls of 7 follow until the
  // last one is cut to 2.
  const std::vector<std::vector<int32_t>> patterns = {
      {1000000}, {700000, 1}, {100000}, {kBlock, kBlock}, {1, kBlock - 1, 2 * kBlock + 5, 7}, {4 * kBlock}};
  for (const auto& sizes : patterns) {
    SCOPED_TRACE(sizes.front());
    CLocalRecordFile file;
    ASSERT_EQ(file.Open(PathOf("a.tvr")), 0);
    Feed(file, data, 0, data.size(), sizes);
    EXPECT_EQ(file.BytesCounted(), 1000000);
    // What is left in the unfinished block: 1,000,000 - 3 * 307,200 = 78,400, whatever the call
    // sizes were.
    EXPECT_EQ(file.BlockCount(), 1000000 % kBlock);
    // The file is compared only after Close, because the unfinished block is still being collected
    // until then.
    ASSERT_EQ(file.Close(), 0);
    EXPECT_TRUE(Read("a.tvr") == data);
  }
}

TEST_F(LocalRecordFileTest, WriteRefusesWithoutDataOrFile) {
  CLocalRecordFile file;
  const uint8_t byte = 1;
  EXPECT_EQ(file.Write(&byte, 1), -1);
  ASSERT_EQ(file.Open(PathOf("b.tvr")), 0);
  EXPECT_EQ(file.Write(nullptr, 5), -1);
  EXPECT_EQ(file.Write(&byte, -3), -1);
  EXPECT_EQ(file.BytesCounted(), 0);
  // The folder of the path has to exist already; Open reports failure instead of creating it.
  EXPECT_EQ(file.Open((dir_ / "missing" / "c.tvr").string()), -1);
}

// Each new file begins with the last 307,200 + r bytes of the previous one, r being the
// previous file's size mod 307,200, and then goes on with the stream.
TEST_F(LocalRecordFileTest, ConsecutiveFilesOverlapByTheLastBlockAndTheRest) {
  const std::string data = Stream(3000000);
  // These points cover a switch before the first block is complete (100,000), later ones in the
  // middle of a block, and one a single byte after another. At 1,650,001 the previous file holds
  // just 421,201 bytes, which is exactly the overlap, so it is carried over whole.
  const std::vector<size_t> switchAt = {100000, 700000, 1000000, 1650000, 1650001, 2614400};
  const std::vector<std::vector<int32_t>> patterns = {{4000}, {kBlock + 3}, {65536, 1, 900000}};
  for (const auto& sizes : patterns) {
    SCOPED_TRACE(sizes.front());
    CLocalRecordFile file;
    std::vector<std::string> names = {"f0.tvr"};
    ASSERT_EQ(file.Open(PathOf(names[0])), 0);
    size_t at = 0;
    for (size_t next : switchAt) {
      Feed(file, data, at, next, sizes);
      at = next;
      names.push_back("f" + std::to_string(names.size()) + ".tvr");
      ASSERT_EQ(file.Reopen(PathOf(names.back())), 0);
    }
    Feed(file, data, at, data.size(), sizes);
    file.Close();

    // The first file: the stream up to the first switch; every file ends where the stream
    // stood at its switch.
    EXPECT_TRUE(Read(names[0]) == data.substr(0, switchAt[0]));
    for (size_t k = 1; k < names.size(); ++k) {
      SCOPED_TRACE(names[k]);
      const std::string previous = Read(names[k - 1]);
      const std::string current = Read(names[k]);
      // File k ends at the switch that closed it; the last file has no such switch and ends with
      // the stream.
      const size_t end = k < switchAt.size() ? switchAt[k] : data.size();
      // This fixes where the file ends and that it has no gaps. Together with the overlap check
      // below, it also fixes where the file begins.
      ASSERT_TRUE(data.substr(0, end).ends_with(current));
      if (switchAt[k - 1] < static_cast<size_t>(kBlock)) {
        EXPECT_EQ(current.size(), end);  // no complete block yet: from the stream's start
        continue;
      }
      // Example: the file closed at 1,000,000 began at 307,200 and holds 692,800 bytes. The rest
      // is 692,800 mod 307,200 = 78,400, so the next file repeats 385,600 bytes and begins at
      // 614,400.
      const size_t overlap = kBlock + previous.size() % kBlock;
      ASSERT_GE(current.size(), overlap);
      EXPECT_TRUE(current.substr(0, overlap) == previous.substr(previous.size() - overlap));
    }
  }
}

// 700,000 mod 307,200 is 85,600, and with one full block that makes 392,800 carried bytes. The new
// file therefore begins at stream offset 307,200.
TEST_F(LocalRecordFileTest, ASwitchAfter700000BytesCarries392800) {
  const std::string data = Stream(700000);
  CRealPlayRecordings table;
  ASSERT_EQ(table.SetRecordFile(4, PathOf("old.tvr"), 1), 0);
  ASSERT_EQ(table.WriteRecordData(4, Bytes(data), 700000), 0);
  int32_t sizeKb = -5;
  ASSERT_EQ(table.SwitchRecordFile(4, PathOf("old.tvr"), PathOf("new.tvr"), &sizeKb), 0);
  // Sizes are reported in whole KB, rounded down: 700,000 / 1024 gives 683.
  EXPECT_EQ(sizeKb, 683);
  EXPECT_TRUE(Read("old.tvr") == data);
  // The carried bytes count towards the new file's size before any new data arrives: 392,800 /
  // 1024 gives 383.
  EXPECT_EQ(table.GetRecordFileSize(4, PathOf("new.tvr")), 383);
  EXPECT_EQ(table.SetRecordFile(4, PathOf("new.tvr"), 0), 383);
  EXPECT_TRUE(Read("new.tvr") == data.substr(307200));
}

TEST_F(LocalRecordFileTest, TableKeepsOneFilePerPathAndHandle) {
  const std::string data = Stream(100000);
  CRealPlayRecordings table;
  ASSERT_EQ(table.SetRecordFile(1, PathOf("a.tvr"), 1), 0);
  ASSERT_EQ(table.SetRecordFile(1, PathOf("b.tvr"), 1), 0);
  EXPECT_EQ(table.SetRecordFile(1, PathOf("a.tvr"), 1), -1);
  EXPECT_EQ(table.SetRecordFile(2, (dir_ / "no" / "c.tvr").string(), 1), -1);
  // A start that fails to open its file leaves no entry behind for the handle.
  EXPECT_FALSE(table.HasRecordings(2));
  EXPECT_EQ(table.WriteRecordData(3, Bytes(data), 100), 0);  // nobody records handle 3
  ASSERT_EQ(table.WriteRecordData(1, Bytes(data), 100000), 0);
  EXPECT_EQ(table.GetRecordFileSize(1, PathOf("a.tvr")), 97);
  // A stop returns the finished file's size in KB, so a positive result is success here and -1
  // means no such recording.
  EXPECT_EQ(table.SetRecordFile(1, PathOf("a.tvr"), 0), 97);
  EXPECT_TRUE(table.HasRecordings(1));
  EXPECT_EQ(table.SetRecordFile(1, PathOf("a.tvr"), 0), -1);
  EXPECT_EQ(table.GetRecordFileSize(1, PathOf("a.tvr")), -1);
  EXPECT_EQ(table.SetRecordFile(1, PathOf("b.tvr"), 0), 97);
  EXPECT_FALSE(table.HasRecordings(1));
  EXPECT_TRUE(Read("a.tvr") == data);
  EXPECT_TRUE(Read("b.tvr") == data);
  EXPECT_EQ(table.SetRecordFile(1, PathOf("b.tvr"), 0), -1);
}

TEST_F(LocalRecordFileTest, FailedSwitchesEndTheRecordingWithItsDataKept) {
  const std::string data = Stream(50000);
  CRealPlayRecordings table;
  int32_t sizeKb = -5;
  EXPECT_EQ(table.SwitchRecordFile(9, PathOf("a.tvr"), PathOf("b.tvr"), &sizeKb), -1);
  // For a handle with no recordings the size output is left untouched; when the handle records but
  // not to the given old path, it is set to 0, as checked below.
  EXPECT_EQ(sizeKb, -5);
  ASSERT_EQ(table.SetRecordFile(9, PathOf("a.tvr"), 1), 0);
  EXPECT_EQ(table.SwitchRecordFile(9, PathOf("x.tvr"), PathOf("b.tvr"), &sizeKb), -1);
  EXPECT_EQ(sizeKb, 0);

  ASSERT_EQ(table.WriteRecordData(9, Bytes(data), 50000), 0);
  const std::string bad = (dir_ / "no" / "b.tvr").string();
  // The old file is finished before the failure is reported, so its size still comes back (50,000
  // / 1024 gives 48) and neither path remains in the table.
  EXPECT_EQ(table.SwitchRecordFile(9, PathOf("a.tvr"), bad, &sizeKb), -1);
  EXPECT_EQ(sizeKb, 48);
  EXPECT_EQ(table.SetRecordFile(9, PathOf("a.tvr"), 0), -1);
  EXPECT_EQ(table.SetRecordFile(9, bad, 0), -1);
  EXPECT_FALSE(table.HasRecordings(9));
  EXPECT_TRUE(Read("a.tvr") == data);
}

// A switch onto a file that the handle is still writing (or onto the file just finished)
// must not truncate it.
TEST_F(LocalRecordFileTest, SwitchOntoAFileInUseLeavesItWhole) {
  const std::string data = Stream(400000);
  CRealPlayRecordings table;
  ASSERT_EQ(table.SetRecordFile(5, PathOf("manual.tvr"), 1), 0);
  ASSERT_EQ(table.SetRecordFile(5, PathOf("alarm.tvr"), 1), 0);
  ASSERT_EQ(table.WriteRecordData(5, Bytes(data), 400000), 0);
  int32_t sizeKb = 0;
  EXPECT_EQ(table.SwitchRecordFile(5, PathOf("alarm.tvr"), PathOf("manual.tvr"), &sizeKb), -1);
  EXPECT_EQ(sizeKb, 390);
  EXPECT_TRUE(Read("alarm.tvr") == data);
  // Still 390 KB: the refused switch carried nothing from the alarm file into this one, and the
  // recording went on under its own entry.
  EXPECT_EQ(table.SetRecordFile(5, PathOf("manual.tvr"), 0), 390);
  EXPECT_TRUE(Read("manual.tvr") == data);

  ASSERT_EQ(table.SetRecordFile(6, PathOf("same.tvr"), 1), 0);
  ASSERT_EQ(table.WriteRecordData(6, Bytes(data), 400000), 0);
  // With both paths equal the recording is finished and not restarted, so the handle has no entry
  // left.
  EXPECT_EQ(table.SwitchRecordFile(6, PathOf("same.tvr"), PathOf("same.tvr"), &sizeKb), -1);
  EXPECT_FALSE(table.HasRecordings(6));
  EXPECT_TRUE(Read("same.tvr") == data);
}

TEST_F(LocalRecordFileTest, TheFirstWriteFailureOfAFileIsLoggedWithItsPath) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::mutex mutex;
  std::vector<std::string> lines;
  auto previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  const std::string data = Stream(2 * kBlock);
  CLocalRecordFile file;
  ASSERT_EQ(file.Open("/dev/full"), 0);
  // Opening /dev/full works and only writing to it fails. These 1,000 bytes do not fill a block,
  // so nothing reaches the device yet and the call succeeds.
  EXPECT_EQ(file.Write(Bytes(data), 1000), 0);
  // 1,000 + 307,200 bytes pass the block boundary, which forces the first real write and its
  // failure.
  EXPECT_EQ(file.Write(Bytes(data, 1000), kBlock), -1);
  EXPECT_EQ(file.BlockCount(), 1000);  // the earlier bytes stay, this call's are dropped
  EXPECT_EQ(file.BytesCounted(), 1000);
  // The repeated failure is returned to the caller again but adds no second log line.
  EXPECT_EQ(file.Write(Bytes(data, 1000), kBlock), -1);
  file.Close();
  // The sink refers to this test's local mutex and list, so the previous one goes back before they
  // are destroyed.
  platform::SetLogSink(previous);
  std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/dev/full"), std::string::npos);
}

TEST_F(LocalRecordFileTest, LostBlocksAreCountedPerFileAndLoggedWithTheirPaths) {
  std::mutex mutex;
  std::vector<std::string> lines;
  auto previous = platform::SetLogSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  CRealPlayRecordings table;
  ASSERT_EQ(table.SetRecordFile(1, PathOf("a.tvr"), 1), 0);
  ASSERT_EQ(table.SetRecordFile(1, PathOf("b.tvr"), 1), 0);
  ASSERT_EQ(table.SetRecordFile(2, PathOf("c.tvr"), 1), 0);
  for (int i = 0; i < 3; ++i) table.NoteLostBlock(1);
  table.NoteLostBlock(7);  // nobody records handle 7
  // A loss on a handle counts for every file recorded from it: three blocks times two files gives
  // 6, and handle 7 adds nothing. Reporting also resets the counts, so the next call returns 0.
  EXPECT_EQ(table.ReportLostBlocks(), 6);
  EXPECT_EQ(table.ReportLostBlocks(), 0);
  table.NoteLostBlock(2);
  EXPECT_EQ(table.SetRecordFile(2, PathOf("c.tvr"), 0), 0);  // a stop reports what its file lost
  platform::SetLogSink(previous);
  std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("3 blocks"), std::string::npos);
  EXPECT_NE(lines[0].find(PathOf("a.tvr")), std::string::npos);
  EXPECT_NE(lines[1].find(PathOf("b.tvr")), std::string::npos);
  EXPECT_NE(lines[2].find("1 blocks"), std::string::npos);
  EXPECT_NE(lines[2].find(PathOf("c.tvr")), std::string::npos);
}

// The network data threads ask whether a handle records and note lost blocks while the
// worker may be stuck in a file write: neither waits for it.
TEST_F(LocalRecordFileTest, QueriesFromDataThreadsDoNotWaitForFileWriting) {
  const std::string fifo = PathOf("slow.pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reading end is opened first because opening a FIFO for writing blocks until a reader
  // exists. O_NONBLOCK lets this open return without a writer.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int pipeSize = ::fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(pipeSize, 0);
  // A pipe that could take a whole block would never stall the worker, and the test would prove
  // nothing.
  ASSERT_LT(pipeSize, kBlock);
  CRealPlayRecordings table;
  ASSERT_EQ(table.SetRecordFile(3, fifo, 1), 0);
  const std::string data = Stream(kBlock);
  // Exactly one block, so this single call triggers the file write that gets stuck.
  std::thread worker([&] { table.WriteRecordData(3, Bytes(data), kBlock); });

  // The worker holds the recording lock once the pipe is full.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int queued = 0;
  while ((::ioctl(reader, FIONREAD, &queued) != 0 || queued < pipeSize) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(queued, pipeSize);
  // The queries run on their own thread so that a blocked one shows up as a timeout and not as a
  // hung test.
  auto answer = std::async(std::launch::async, [&] {
    table.NoteLostBlock(3);
    return table.HasRecordings(3) && !table.HasRecordings(4);
  });
  // The result is only stored here. The pipe has to be drained and the worker joined first, since
  // leaving the test with a joinable std::thread would end the process.
  const bool answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;

  std::string drained;
  char buffer[65536];
  while (drained.size() < data.size()) {
    const ssize_t got = ::read(reader, buffer, sizeof(buffer));
    if (got > 0) drained.append(buffer, static_cast<size_t>(got));
    // Nothing to read at the moment: the non-blocking read returns at once, so the loop yields and
    // tries again until the whole block has arrived.
    if (got <= 0) std::this_thread::yield();
  }
  worker.join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(answer.get());
  EXPECT_TRUE(drained == data);
  EXPECT_EQ(table.SetRecordFile(3, fifo, 0), kBlock / 1024);
  ::close(reader);
}

}  // namespace
}  // namespace tavix
