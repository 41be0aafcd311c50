/*
 * Runs the board layer against a simulated board. A test calls UseBoard to shut the layer down and
 * load a board text, then Start to open and start DSPs, and steps the clock itself. The log
 * helpers read from a position taken with TmSim_LogNext before the calls under test.
 */
#pragma once
// The board layer over the software board: a board file per test, the stepped clock, and
// helpers that read the board's message log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libs/qbx/QbxTest.h"
#include "sdk/trimedia/TmSim.h"

namespace tavix::qbx::test {

// The array of five is four characters and the closing zero, so a code of another length does not
// compile.
constexpr uint32_t Code(const char (&s)[5]) { return TM_FOURCC(s[0], s[1], s[2], s[3]); }
constexpr const char* kOneBoard = "[Board]\nBoards=1\nType=1\n";

inline std::string WriteBoardFile(const std::string& text) {
  // The process id keeps test processes running side by side from overwriting each other's file.
  auto path = std::filesystem::temp_directory_path() / ("qbx-board-" + std::to_string(::getpid()) + ".ini");
  std::ofstream(path) << text;
  return path.string();
}

inline std::string ImagePath(const char* name) { return (std::filesystem::path(TmSim_ImageFolder()) / name).string(); }

class QbxLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    TmSim_ClearFaults();
    TmSim_UseSteppedClock(1);
    image0 = ImagePath(TMMAN_IMAGE_TYPE0);
    image1 = ImagePath(TMMAN_IMAGE_TYPE1);
  }
  void TearDown() override {
    // The layer is shut down before the board beneath it is replaced by an empty one.
    QbxTest_Shutdown();
    TmSim_ClearFaults();
    TmSim_LoadBoardFile(WriteBoardFile("[Board]\nBoards=0\n").c_str());
    TmSim_UseSteppedClock(0);
  }
  uint32_t UseBoard(const std::string& text) {
    QbxTest_Shutdown();
    return TmSim_LoadBoardFile(WriteBoardFile(text).c_str());
  }
  int Start(int dsp = 0) {
    // A failed open is returned as it is, and no start is tried.
    if (int rc = QbxOpen(dsp)) return rc;
    const char* paths[2] = {image0.c_str(), image1.c_str()};
    return QbxStart2(dsp, paths);
  }
  // Host-to-DSP requests of `dsp` (0-based) logged since `from`, as (service, operation).
  std::vector<std::pair<uint32_t, uint32_t>> Requests(uint64_t from, uint32_t dsp = 0) {
    std::vector<TmSimMessage> log(4096);
    uint32_t n = TmSim_ReadLog(from, log.data(), static_cast<uint32_t>(log.size()));
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < n; ++i)
      if (log[i].direction == TmLogToDsp && log[i].dspIndex == dsp) out.emplace_back(log[i].words[0], log[i].words[1]);
    return out;
  }
  std::vector<TmSimMessage> Log(uint64_t from) {
    std::vector<TmSimMessage> log(4096);
    // Cut to the number of messages read, at most 4096.
    log.resize(TmSim_ReadLog(from, log.data(), static_cast<uint32_t>(log.size())));
    return log;
  }
  std::string LogText() {
    std::ifstream in(QbxTest_LogPath());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string image0, image1;
};

}  // namespace tavix::qbx::test
