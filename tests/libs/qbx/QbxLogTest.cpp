// The board layer's log file: levels, the size rule and the kept backups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The log is internal to the library: its source is compiled in here, on a folder of its own.
#include "libs/qbx/QbxLog.cpp"  // NOLINT

namespace tavix::qbx::test {
namespace {

namespace fs = std::filesystem;

class QbxLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("qbx-log-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "log");
  }
  void TearDown() override {
    LogClose();
    LogSetMask(kLogDefaultMask);
    fs::remove_all(folder);
  }
  std::string Text() {
    std::ifstream in(folder / "log" / "qbxlog.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<fs::path> Backups() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder / "log"))
      if (e.path().extension() == ".bak") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path folder;
};

TEST_F(QbxLogFile, OnlyLevelsOfTheMaskReachTheFile) {
  LogOpen(folder.string());
  struct Case {
    uint32_t level;
    bool written;
  } cases[] = {{256, false}, {512, false}, {768, false}, {1024, false}, {2048, true}, {2560, true}, {4096, true}};
  for (const auto& c : cases) LogWrite(c.level, "level %u\n", c.level);
  std::string text = Text();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(text.find("> level " + std::to_string(c.level) + "\n") != std::string::npos, c.written);
  }
  // Lines start with the local time to the millisecond.
  EXPECT_EQ(text[4], '-');
  EXPECT_EQ(text.find("> level 2048"), 23u);
  LogSetMask(0xFFFFFFFF);
  LogWrite(512, "now %s\n", "written");
  EXPECT_NE(Text().find("now written"), std::string::npos);
  // A line longer than the buffer is cut, not overrun.
  std::string longText(9000, 'x');
  LogWrite(4096, "%s\n", longText.c_str());
  EXPECT_LT(Text().size(), 4096u * 2 + 200);
}

TEST_F(QbxLogFile, AFullFileRollsOverAndFiveBackupsStay) {
  {
    std::ofstream out(folder / "log" / "qbxlog.txt", std::ios::binary);
    out << std::string(523264, 'a');
  }
  for (int i = 0; i < 7; ++i) std::ofstream(folder / "log" / ("2020-01-01-00-00-00-00" + std::to_string(i) + ".bak")) << i;
  std::ofstream(folder / "log" / "notes.bak") << "not ours";
  LogOpen(folder.string());
  EXPECT_EQ(fs::file_size(folder / "log" / "qbxlog.txt"), 523264u);  // exactly the limit: kept
  LogWrite(2048, "the line that crosses\n");
  auto backups = Backups();
  // The new backup, the four newest old ones, and the file that is not a backup of ours.
  ASSERT_EQ(backups.size(), 6u);
  EXPECT_EQ(backups.back().filename(), "notes.bak");
  EXPECT_EQ(backups.front().filename(), "2020-01-01-00-00-00-003.bak");
  fs::path newest = backups[backups.size() - 2];
  EXPECT_GT(fs::file_size(newest), 523264u);
  EXPECT_EQ(fs::file_size(folder / "log" / "qbxlog.txt"), 0u);
  LogWrite(2048, "after\n");
  EXPECT_NE(Text().find("after"), std::string::npos);
}

TEST_F(QbxLogFile, AnUnopenableLogMakesWritesNoOps) {
  fs::remove_all(folder / "log");
  std::ofstream(folder / "log") << "a file where the folder should be";
  LogOpen(folder.string());
  LogWrite(4096, "nowhere\n");
  EXPECT_TRUE(fs::is_regular_file(folder / "log"));
}

}  // namespace
}  // namespace tavix::qbx::test
