// The library frame: card shapes, initialisation and release, the version, the refusal of
// a second process and the exports that are not supported.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "tests/libs/cardlink/CardLinkRig.h"

// Tests the card library from start-up to release through its exported JQ_ calls. A board
// description given to UseBoard decides how many DSPs and channels JQ_InitDecDevice reports, and
// that call has to succeed before the version can be read. The last two tests work as a pair: one
// starts this same executable again with a filter and an extra environment variable, and the other
// runs in that child and answers through its exit code.
extern char** environ;

namespace tavix::cardlink::test {
namespace {

// Progress is a plain function and cannot capture test state, so its calls collect here. The
// vector outlives a case, which is why each case clears it before initialising.
std::vector<std::array<int, 3>> g_progress;
void Progress(int dsp, int count, int user) { g_progress.push_back({dsp, count, user}); }

TEST_F(CardLink, CardShapesOnATable) {
  struct Case {
    const char* board;
    int channels, displays, dsps, boards;
    // Compared with boardInfo[0] of the last board, which is board 0 in the one-board rows and
    // board 1 in the two-board row.
    int secondKind;
    int playPerDsp;
  } cases[] = {
      {"[Board]\nBoards=1\nType=1\n", 16, 4, 4, 1, 1, 4},
      {"[Board]\nBoards=2\nType=1\n", 32, 8, 8, 2, 1, 4},
      {"[Board]\nBoards=1\nType=0\n", 4, 4, 4, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    g_progress.clear();
    UseBoard(c.board);
    ASSERT_EQ(JQ_SetDECProgressCB(Progress, 77), 0);
    int count = 0;
    ASSERT_EQ(JQ_InitDecDevice(&count), 0);
    EXPECT_EQ(count, c.channels);
    EXPECT_EQ(JQ_GetDspCount(), c.dsps);
    EXPECT_EQ(JQ_GetBoardCount(), c.boards);
    EXPECT_EQ(JQ_GetDisplayChannelCount(), c.displays);
    ASSERT_EQ(g_progress.size(), static_cast<size_t>(c.dsps));
    // One report arrives per DSP in ascending order. The total counts the DSPs of both boards, so
    // the last report of the two-board row is {7, 8, 77}.
    for (int d = 0; d < c.dsps; ++d) EXPECT_EQ(g_progress[static_cast<size_t>(d)], (std::array<int, 3>{d, c.dsps, 77}));

    JqDspDetail d{};
    // A non-zero marker, because a zeroed field could not show whether the call had written to it.
    d.unused = 1234;
    ASSERT_EQ(JQ_GetDspDetail(2, &d), 0);
    EXPECT_EQ(d.zero, 0);
    EXPECT_EQ(d.unused, 1234) << "not written";
    EXPECT_EQ(d.playChannels, c.playPerDsp);
    // DSP 2 is the third, so its first decode channel is 8 with four channels per DSP and 2 with
    // one.
    EXPECT_EQ(d.firstDecodeChannel, 2 * c.playPerDsp);
    EXPECT_EQ(d.displayChannels, 1);
    EXPECT_EQ(d.firstDisplayChannel, 2);

    JqBoardDetail b{};
    ASSERT_EQ(JQ_GetBoardDetail(c.boards - 1, &b), 0);
    EXPECT_EQ(b.boardInfo[0], c.secondKind);
    EXPECT_EQ(b.boardInfo[5], 4);
    // Numbering runs on across boards. With two Type=1 boards, board 1 starts at DSP 4, decode
    // channel 16 and display channel 4.
    EXPECT_EQ(b.firstDsp, 4 * (c.boards - 1));
    EXPECT_EQ(b.playChannels, 4 * c.playPerDsp);
    EXPECT_EQ(b.firstDecodeChannel, 4 * c.playPerDsp * (c.boards - 1));
    EXPECT_EQ(b.displayChannels, 4);
    EXPECT_EQ(b.firstDisplayChannel, 4 * (c.boards - 1));
    EXPECT_EQ(JQ_GetBoardDetail(c.boards, &b), JQ_ERR_ARGUMENT);
    EXPECT_EQ(JQ_GetBoardDetail(0, nullptr), JQ_ERR_ARGUMENT);

    int handle = 0;
    EXPECT_EQ(JQ_ChannelOpen(0, &handle), 0);
    // A handle is the channel index plus one: sixteen channels give handles 1 to 16.
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(JQ_ChannelOpen(c.channels - 1, &handle), 0);
    EXPECT_EQ(handle, c.channels);
    EXPECT_EQ(JQ_ChannelOpen(c.channels, &handle), JQ_ERR_ARGUMENT);
    EXPECT_EQ(JQ_ChannelOpen(-1, &handle), JQ_ERR_ARGUMENT);
    EXPECT_EQ(JQ_ChannelOpen(0, nullptr), JQ_ERR_ARGUMENT);
    // Without the release, the next case's initialisation would do nothing and keep this card
    // shape.
    ASSERT_EQ(JQ_ReleaseDecDevice(), 0);
  }
}

TEST_F(CardLink, InitialiseOnceReleaseAndAgain) {
  UseBoard(kFourDsps);
  JqVersion v{};
  EXPECT_EQ(JQ_GetVersion(&v), JQ_ERR_NOT_INITIALISED);
  int count = 0;
  ASSERT_EQ(JQ_InitDecDevice(&count), 0);
  ASSERT_EQ(JQ_GetVersion(&v), 0);
  EXPECT_EQ(v.library, 0x30009);
  EXPECT_EQ(v.zero, 0);
  // The major number sits in the high 16 bits and the minor in the low ones, here 0x20011.
  EXPECT_EQ(v.dspVersion, (2 << 16) | 17) << "the DSP program's version";
  // Marks the simulator's log, so that Requests returns only what the second initialisation sent
  // to the card.
  const uint64_t mark = TmSim_LogNext();
  int again = 0;
  EXPECT_EQ(JQ_InitDecDevice(&again), 0);
  EXPECT_EQ(again, 0) << "a second initialisation does nothing, not even write the count";
  EXPECT_TRUE(Requests(mark).empty());
  EXPECT_EQ(JQ_ReleaseDecDevice(), 0);
  // Releasing a card that is already released succeeds as well.
  EXPECT_EQ(JQ_ReleaseDecDevice(), 0);
  int handle = 0;
  EXPECT_EQ(JQ_ChannelOpen(0, &handle), JQ_ERR_ARGUMENT) << "no channels after the release";
  EXPECT_EQ(JQ_OpenStream(1, 0, 0), JQ_ERR_ARGUMENT);
  ASSERT_EQ(JQ_InitDecDevice(&count), 0);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(JQ_SetDECProgressCB(nullptr, 0), JQ_ERR_ARGUMENT);
}

TEST_F(CardLink, FailedInitialisationLeavesNothingAndCanBeRetried) {
  struct Case {
    const char* what;
    // A negative value selects the timer failure instead of a DSP fault.
    int dsp;
    TmFault fault;
    int expected;
  } cases[] = {
      {"image refused on the third DSP", 2, TmFaultLoadRefused, 4},
      {"timer", -1, TmFault(0), JQ_ERR_REFUSED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseBoard(kFourDsps);
    if (c.dsp >= 0) TmSim_SetFault(static_cast<uint32_t>(c.dsp), c.fault, -1);
    else CardLinkTest_FailTimer(1);
    int count = -1;
    EXPECT_EQ(JQ_InitDecDevice(&count), c.expected);
    // The count keeps its -1, so a caller must look at the return code before using it.
    EXPECT_EQ(count, -1);
    EXPECT_EQ(JQ_GetDisplayChannelCount(), 0) << "what was built is freed";
    TmSim_ClearFaults();
    ASSERT_EQ(JQ_InitDecDevice(&count), 0) << "a retry initialises";
    EXPECT_EQ(count, 16);
    JQ_ReleaseDecDevice();
  }
  // A card without boards is an error, not a successful start with zero channels.
  UseBoard("[Board]\nBoards=0\n");
  int count = -1;
  EXPECT_EQ(JQ_InitDecDevice(&count), JQ_ERR_NO_DSP);
  EXPECT_EQ(JQ_GetDspCount(), 0);
}

TEST_F(CardLink, NotSupportedExports) {
  EXPECT_EQ(JQ_SetVideoOutStandard(1, 2), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_SetDspDeadlockMsg(1, 2), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_GetChannelNum(1, 2, 3, 4), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_ResetDsp(1), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_OpenStreamEx(1, 2, 3), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_CloseStreamEx(1), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_InputVideoData(1, 2, 3), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_InputAudioData(1, 2, 3), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_SetFileRef(1, 2, 3), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_ImportFileRef(1, 2, 3), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_ExportFileRef(1, 2, 3), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_SetDisplayVideoCapture(1, 2, 3, 4, 5, 6), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_SetDecoderPostProcess(1, 2), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_RegisterDisplayVideoCaptureCallback(1, 2), JQ_ERR_UNSUPPORTED);
}

// The second process: every export is refused, the not-supported ones included.
TEST(CardLinkSecondProcess, EveryExportIsRefused) {
  const char* home = std::getenv("CARDLINK_TEST_FIRST_HOME");
  if (!home) GTEST_SKIP() << "runs as the second process of CardLink.SecondProcessIsRefused";
  // Both processes must share one home directory, because the lock file they compete for lies in
  // it. This has to happen before the first JQ_ call.
  setenv("TAVIX_HOME", home, 1);
  int count = 0;
  JqVersion v{};
  JqDspDetail d{};
  JqBoardDetail b{};
  int rc = 0;
  const int results[] = {
      JQ_InitDecDevice(&count), JQ_ReleaseDecDevice(), JQ_GetDspCount(), JQ_GetDspDetail(0, &d),
      JQ_GetBoardCount(), JQ_GetBoardDetail(0, &b), JQ_GetVersion(&v), JQ_ChannelOpen(0, &count),
      JQ_OpenStream(1, 0, 0), JQ_InputData(1, nullptr, 0), JQ_GetDisplayChannelCount(),
      JQ_SetVideoOutStandard(0, 0), JQ_ResetDsp(0), JQ_ConvertToBmpFile(nullptr, 0, 0, 0, "x", 0),
      JQ_InitDirectDraw3(5, 1, 0), JQ_GetPictureSize(1, &count, &count)};
  for (int r : results) {
    EXPECT_EQ(r, JQ_ERR_REFUSED);
    if (r != JQ_ERR_REFUSED) rc = 1;
  }
  EXPECT_EQ(CardLinkTest_Refused(), 1);
  // Exiting here bypasses the test runner's own result, so the parent sees 0 only if these calls
  // were refused, and 3 otherwise.
  std::exit(rc == 0 && CardLinkTest_Refused() == 1 ? 0 : 3);
}

TEST_F(CardLink, SecondProcessIsRefused) {
  ASSERT_EQ(CardLinkTest_Refused(), 0) << "this process holds the card";
  // Resolves to the running test binary, so the child has the same tests and library whatever the
  // working directory is.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=CardLinkSecondProcess.EveryExportIsRefused";
  const std::string home = std::string("CARDLINK_TEST_FIRST_HOME=") + std::getenv("TAVIX_HOME");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(home);
  std::vector<char*> envp;
  // Pointers are taken only after the last string is added. Growing env could move the strings and
  // leave earlier pointers dangling.
  for (auto& s : env) envp.push_back(s.data());
  // posix_spawn finds the end of the environment by this null pointer.
  envp.push_back(nullptr);
  std::string arg0 = self;
  std::string arg1 = filter;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit status has a meaning only after a normal exit, so a child killed by a signal must
  // stop the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process was not refused everywhere";
  // The lock file is the owner's only.
  struct stat st {};
  ASSERT_EQ(::stat((std::string(std::getenv("TAVIX_HOME")) + "/cardlink.dll.lock").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // This process is still served.
  EXPECT_EQ(JQ_SetVideoOutStandard(0, 0), JQ_ERR_UNSUPPORTED);
}

}  // namespace
}  // namespace tavix::cardlink::test
