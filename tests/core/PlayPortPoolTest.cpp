// The play-port pool against a recording play library: which ports it hands out, what it
// asks the library in which order, and what it refuses without asking.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CPlayPortPool.h"

namespace tavix {
namespace {

// What the fake library was asked, one text per call, and what it answers.
struct FakePlay {
  // In call order, which the tests compare; TakeCalls empties it.
  std::vector<std::string> calls;
  // For the results below, 1 is the library's yes and 0 its refusal; a test sets one to 0 to make
  // that call fail.
  int32_t openResult = 1;
  int32_t playResult = 1;
  int32_t closeResult = 1;
  int32_t pictureSizeResult = 1;
  int32_t pictureWidth = 704;
  int32_t pictureHeight = 576;
  int32_t regionResult = 1;
  int32_t queryResult = 1;
  // Six 32-bit values, 24 bytes, which QueryInfo copies out for every kind. The pool takes the
  // frame rate from the third (17) and the play time from the last three (8, 9, 10).
  int32_t answer[6] = {2026, 12, 17, 8, 9, 10};
  uint32_t pending = 0;
  uint32_t buffered = 0;
  PlaySdkRect lastRect{};
};

// The library functions below capture nothing, so they reach the running test's fake through this
// pointer. It is set in SetUp and cleared in TearDown.
FakePlay* g_fake = nullptr;

// Writes a call without spaces, for example Text("Play", {0, 77}) gives "Play(0,77)". The expected
// lists in the tests depend on this exact form.
std::string Text(const char* name, std::initializer_list<long long> args) {
  std::string text = name;
  text += '(';
  bool first = true;
  for (long long arg : args) {
    if (!first) text += ',';
    text += std::to_string(arg);
    first = false;
  }
  return text + ')';
}

void Note(const char* name, std::initializer_list<long long> args) { g_fake->calls.push_back(Text(name, args)); }

// Each entry notes its call first and then answers, using the comma operator where one expression
// does both. Data pointers and callbacks are left out of the text because their values vary from
// run to run. SetDrawFilter gets no entry here; the test that needs it adds one.
PlaySdkApi FakeApi() {
  PlaySdkApi api;
  api.SetStreamMode = [](int32_t p, int32_t m) -> int32_t { return Note("SetStreamMode", {p, m}), 1; };
  // Of the two sizes only the last one is noted, as it differs between stream and file ports.
  api.OpenStream = [](int32_t p, const uint8_t*, uint32_t, uint32_t size) -> int32_t {
    return Note("OpenStream", {p, size}), g_fake->openResult;
  };
  api.CloseStream = [](int32_t p) -> int32_t { return Note("CloseStream", {p}), g_fake->closeResult; };
  api.InputData = [](int32_t p, const uint8_t*, uint32_t n) -> int32_t { return Note("InputData", {p, n}), 1; };
  api.SetDrawCallback = [](int32_t p, PlaySdkDrawCallback, intptr_t u) -> int32_t {
    return Note("SetDrawCallback", {p, u}), 1;
  };
  api.Play = [](int32_t p, intptr_t w) -> int32_t { return Note("Play", {p, w}), g_fake->playResult; };
  api.Stop = [](int32_t p) -> int32_t { return Note("Stop", {p}), 1; };
  api.Pause = [](int32_t p, int32_t v) -> int32_t { return Note("Pause", {p, v}), 1; };
  api.Fast = [](int32_t p) -> int32_t { return Note("Fast", {p}), 1; };
  api.Slow = [](int32_t p) -> int32_t { return Note("Slow", {p}), 1; };
  api.FlushSource = [](int32_t p) -> int32_t { return Note("FlushSource", {p}), 1; };
  api.FlushBuffers = [](int32_t p, int32_t k) -> int32_t { return Note("FlushBuffers", {p, k}), 1; };
  api.GetPendingData = [](int32_t p) -> uint32_t { return Note("GetPendingData", {p}), g_fake->pending; };
  api.GetBufferedCount = [](int32_t p, int32_t k) -> uint32_t {
    return Note("GetBufferedCount", {p, k}), g_fake->buffered;
  };
  // The rectangle is written into the text, so a test can read the scaled coordinates there. It is
  // dereferenced, so the pool has to pass one even when it only clears a region.
  api.SetDisplayRegion = [](int32_t p, int32_t r, const PlaySdkRect* rect, intptr_t w, int32_t e) -> int32_t {
    g_fake->lastRect = *rect;
    return Note("SetDisplayRegion", {p, r, rect->left, rect->top, rect->right, rect->bottom, w, e}),
           g_fake->regionResult;
  };
  // The size is filled in even when the answer is a refusal, so the pool has to go by the result
  // and not by the numbers.
  api.GetPictureSize = [](int32_t p, int32_t* w, int32_t* h) -> int32_t {
    Note("GetPictureSize", {p});
    *w = g_fake->pictureWidth;
    *h = g_fake->pictureHeight;
    return g_fake->pictureSizeResult;
  };
  api.SetColour = [](int32_t p, int32_t r, int32_t b, int32_t c, int32_t s, int32_t h) -> int32_t {
    return Note("SetColour", {p, r, b, c, s, h}), 1;
  };
  // Answers 0 although it fills in the values, to show that the pool does not hand this result on.
  api.GetColour = [](int32_t p, int32_t r, int32_t* b, int32_t* c, int32_t* s, int32_t* h) -> int32_t {
    Note("GetColour", {p, r});
    *b = 1, *c = 2, *s = 3, *h = 4;
    return 0;
  };
  api.SetPictureQuality = [](int32_t p, int32_t v) -> int32_t { return Note("SetPictureQuality", {p, v}), 1; };
  api.SetFluency = [](int32_t p, int32_t v) -> int32_t { return Note("SetFluency", {p, v}), 1; };
  api.PlaySound = [](int32_t p) -> int32_t { return Note("PlaySound", {p}), 1; };
  api.StopSound = [](int32_t p) -> int32_t { return Note("StopSound", {p}), 1; };
  // Text takes numbers only, so calls with a path build their text by hand. The answers 7 and 8
  // tell which of the two snapshot functions was used.
  api.Snapshot = [](int32_t p, const char* path) -> int32_t {
    g_fake->calls.push_back("Snapshot(" + std::to_string(p) + "," + path + ")");
    return 7;
  };
  api.SnapshotAs = [](int32_t p, const char* path, int32_t f) -> int32_t {
    g_fake->calls.push_back("SnapshotAs(" + std::to_string(p) + "," + path + "," + std::to_string(f) + ")");
    return 8;
  };
  api.StartFileWrite = [](int32_t p, const char* path, int32_t f) -> int32_t {
    g_fake->calls.push_back("StartFileWrite(" + std::to_string(p) + "," + path + "," + std::to_string(f) + ")");
    return 1;
  };
  api.StopFileWrite = [](int32_t p) -> int32_t { return Note("StopFileWrite", {p}), 1; };
  // Copies all 24 bytes whatever size is passed, so the buffer must hold six 32-bit values. The
  // noted size shows that the pool asks with 24.
  api.QueryInfo = [](int32_t p, int32_t kind, void* buffer, int32_t size, int32_t*) -> int32_t {
    Note("QueryInfo", {p, kind, size});
    std::memcpy(buffer, g_fake->answer, sizeof(g_fake->answer));
    return g_fake->queryResult;
  };
  api.Ordinal38 = [](int32_t p) -> int32_t { return Note("Ordinal38", {p}), 0; };
  return api;
}

// Only its address is needed; the fake never calls it.
void DrawNothing(int32_t, PlaySdkDrawContext*, intptr_t) {}

class PlayPortPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because every noted call goes through this pointer.
    g_fake = &fake_;
    pool_.SetPlaySdkApi(&api_);
    pool_.SetDrawCallback(&DrawNothing, 0);
  }
  // No library call may follow this, since Note writes through g_fake.
  void TearDown() override { g_fake = nullptr; }
  // Returns the calls since the last take and leaves the list empty, so each comparison covers
  // only the steps between two takes.
  std::vector<std::string> TakeCalls() { return std::exchange(fake_.calls, {}); }

  FakePlay fake_;
  // The pool is given this table's address, so the table is declared before pool_ and outlives it.
  // An entry set after SetUp still reaches the pool.
  PlaySdkApi api_ = FakeApi();
  CPlayPortPool pool_;
};

// There are 500 ports, 0 to 499. Without the reserved 99 and 100, 498 can be handed out, always
// the lowest free one.
TEST_F(PlayPortPoolTest, StreamModeSkipsTheReservedPortsAndEndsOnTheFilePorts) {
  EXPECT_EQ(pool_.ClosePort(99), 0);  // closing a reserved port does not free it
  EXPECT_EQ(pool_.ClosePort(100), 0);
  std::vector<int32_t> got;
  for (int i = 0; i < 498; ++i) got.push_back(pool_.OpenStreamPort(0, 0));
  for (int i = 0; i < 99; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i);
  // From here on the port is the index plus 2, because both reserved ports were skipped: 482 gives
  // 484 and 497 gives 499.
  EXPECT_EQ(got[99], 101);
  EXPECT_EQ(got[482], 484);  // 0..483 taken without 99 and 100: the file ports come next
  EXPECT_EQ(got[497], 499);
  EXPECT_EQ(pool_.OpenStreamPort(0, 0), -1);
  // Stream mode has used up the file ports too, so file mode finds nothing either.
  EXPECT_EQ(pool_.OpenStreamPort(0, 1), -1);
  EXPECT_FALSE(pool_.IsPortInUse(-1));
}

TEST_F(PlayPortPoolTest, FileModeTakesOnlyTheTopSixteenPorts) {
  for (int32_t expected = 484; expected < 500; ++expected) EXPECT_EQ(pool_.OpenStreamPort(0, 1), expected);
  EXPECT_EQ(pool_.OpenStreamPort(0, 1), -1);
  // Full file ports do not hinder stream mode, which starts from 0.
  EXPECT_EQ(pool_.OpenStreamPort(0, 0), 0);
  ASSERT_EQ(pool_.ClosePort(490), 0);
  // 490 is the only free one among 484 to 499, so it must come back.
  EXPECT_EQ(pool_.OpenStreamPort(0, 1), 490);
}

TEST_F(PlayPortPoolTest, OpeningAsksTheLibraryInOrderAndRefusalsFreeThePort) {
  EXPECT_EQ(pool_.OpenStreamPort(77, 0), 0);
  EXPECT_EQ(pool_.OpenStreamPort(0, 1), 484);
  EXPECT_EQ(pool_.OpenStreamPort(0, 0), 1);  // no window: no draw callback
  // The mode is set before the stream is opened, and the draw callback before playing starts. The
  // stream ports ask for 921600 bytes and the file port for 102400.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "SetStreamMode(0,0)", "OpenStream(0,921600)", "SetDrawCallback(0,0)", "Play(0,77)",
                             "SetStreamMode(484,1)", "OpenStream(484,102400)", "Play(484,0)",
                             "SetStreamMode(1,0)", "OpenStream(1,921600)", "Play(1,0)"}));
  // Ports 0 and 1 are taken, so the refused attempts below use port 2.
  fake_.openResult = 0;
  EXPECT_EQ(pool_.OpenStreamPort(5, 0), -1);
  EXPECT_FALSE(pool_.IsPortInUse(2));
  fake_.openResult = 1;
  fake_.playResult = 0;
  TakeCalls();
  EXPECT_EQ(pool_.OpenStreamPort(5, 0), -1);
  // The stream was already open when playing was refused, so it has to be closed before the port
  // is given back.
  EXPECT_EQ(TakeCalls().back(), "CloseStream(2)");
  EXPECT_FALSE(pool_.IsPortInUse(2));
  fake_.playResult = 1;
  // Getting port 2 again proves that neither refusal kept it.
  EXPECT_EQ(pool_.OpenStreamPort(5, 0), 2);
}

// Serves as a recognisable address: the fake compares the filter it receives with this function.
int32_t DrawsNowhere(int32_t, intptr_t) { return 0; }

TEST_F(PlayPortPoolTest, AStreamPortWithAWindowGetsTheDrawFilterAfterTheCallback) {
  // The last number in the text is 1 when the pool passed on the very filter it was given.
  api_.SetDrawFilter = [](int32_t p, PlaySdkDrawFilter f, intptr_t u) -> int32_t {
    return Note("SetDrawFilter", {p, u, f == &DrawsNowhere ? 1 : 0}), 1;
  };
  // The user value 9 goes to both the callback and the filter, as the calls below show.
  pool_.SetDrawCallback(&DrawNothing, 9, &DrawsNowhere);
  EXPECT_EQ(pool_.OpenStreamPort(77, 0), 0);
  EXPECT_EQ(pool_.OpenStreamPort(0, 0), 1);  // no window: neither
  EXPECT_EQ(pool_.OpenStreamPort(78, 1), 484);  // a file port: neither
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "SetStreamMode(0,0)", "OpenStream(0,921600)", "SetDrawCallback(0,9)",
                             "SetDrawFilter(0,9,1)", "Play(0,77)", "SetStreamMode(1,0)", "OpenStream(1,921600)",
                             "Play(1,0)", "SetStreamMode(484,1)", "OpenStream(484,102400)", "Play(484,78)"}));
}

TEST_F(PlayPortPoolTest, PortChangesCountTheOpensAndClosesThatHappened) {
  EXPECT_EQ(pool_.PortChanges(), 0u);
  const int32_t live = pool_.OpenStreamPort(5, 0);
  const int32_t file = pool_.OpenStreamPort(0, 1);
  fake_.openResult = 0;
  EXPECT_EQ(pool_.OpenStreamPort(5, 0), -1);
  fake_.openResult = 1;
  fake_.playResult = 0;
  EXPECT_EQ(pool_.OpenStreamPort(5, 0), -1);  // opened, refused to play and closed again
  // Two opens succeeded. The refused open and the refused play add nothing, not even for the close
  // that follows the latter.
  EXPECT_EQ(pool_.PortChanges(), 2u);
  ASSERT_EQ(pool_.ClosePort(live), 0);
  ASSERT_EQ(pool_.ClosePort(file), 0);
  EXPECT_EQ(pool_.PortChanges(), 4u);
  // The close still reports success to the caller, but the count stays at 4 because the library
  // closed nothing.
  fake_.closeResult = 0;  // nothing open there
  ASSERT_EQ(pool_.ClosePort(7), 0);
  EXPECT_EQ(pool_.PortChanges(), 4u);
}

TEST_F(PlayPortPoolTest, CloseAllClosesWhatIsOpenAndNotTheReservedPorts) {
  const int32_t live = pool_.OpenStreamPort(5, 0);
  const int32_t file = pool_.OpenStreamPort(0, 1);
  const int32_t closed = pool_.OpenStreamPort(6, 0);
  // This port is already closed, so CloseAll must count 2 and not 3.
  ASSERT_EQ(pool_.ClosePort(closed), 0);
  TakeCalls();
  EXPECT_EQ(pool_.CloseAll(), 2);
  std::vector<std::string> closes;
  // Closing a port also makes other calls, so only texts that begin with "CloseStream(" are kept;
  // rfind with position 0 tests just the beginning.
  for (const std::string& call : TakeCalls()) {
    if (call.rfind("CloseStream(", 0) == 0) closes.push_back(call);
  }
  EXPECT_EQ(closes, (std::vector<std::string>{"CloseStream(" + std::to_string(live) + ")",
                                              "CloseStream(" + std::to_string(file) + ")"}));
  EXPECT_FALSE(pool_.IsPortInUse(live));
  EXPECT_FALSE(pool_.IsPortInUse(file));
  EXPECT_TRUE(pool_.IsPortInUse(99));
  // Nothing is left open, and the reserved ports are not counted although they are in use.
  EXPECT_EQ(pool_.CloseAll(), 0);
}

TEST_F(PlayPortPoolTest, OneSoundPortAtATime) {
  // The port was never opened: sound needs a port number in range, not an open port.
  ASSERT_EQ(pool_.PlaySound(5), 0);
  TakeCalls();
  ASSERT_EQ(pool_.PlaySound(7), 0);
  // The old port is silenced before the new one sounds, so two never play together.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StopSound(5)", "PlaySound(7)"}));
  EXPECT_EQ(pool_.SoundPort(), 7);
  EXPECT_EQ(pool_.StopSound(5), 0);  // not the sound port: nothing
  EXPECT_TRUE(TakeCalls().empty());
  ASSERT_EQ(pool_.ClosePort(7), 0);
  // The order of a close: sound off, display region cleared with an empty rectangle, playing
  // stopped, stream closed. Sound is stopped here because 7 was the sound port.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StopSound(7)", "SetDisplayRegion(7,0,1,1,1,1,0,0)", "Stop(7)",
                                                   "CloseStream(7)"}));
  EXPECT_EQ(pool_.SoundPort(), -1);
  // With no sound port the stored value is -1 too, so -1 matches it and the library is asked. This
  // is why the range test at the end leaves out this one case.
  EXPECT_EQ(pool_.StopSound(-1), 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StopSound(-1)"}));
  EXPECT_EQ(pool_.SoundPort(), -1);
}

// The zoom is given in the coordinates of the reference rectangle and scaled to the 704 by 576
// picture. The factors are 704 / 400 = 1.76 and 576 / 300 = 1.92, so 100 and 300 become 176 and
// 528, and 50 and 150 become 96 and 288.
TEST_F(PlayPortPoolTest, ZoomRectangleIsScaledToThePicture) {
  const PlaySdkRect zoom{100, 50, 300, 150};
  const PlaySdkRect reference{0, 0, 400, 300};
  EXPECT_EQ(pool_.SetDisplayRegion(3, 2, zoom, reference, 9, 1), 0);
  EXPECT_EQ(TakeCalls().back(), "SetDisplayRegion(3,2,176,96,528,288,9,1)");
  EXPECT_EQ(pool_.SetDisplayRegion(3, 2, zoom, reference, 9, 0), 0);  // not enabled: as given
  EXPECT_EQ(TakeCalls().back(), "SetDisplayRegion(3,2,100,50,300,150,9,0)");

  // A reference of width 0 (10 to 10) gives no scale, so the call is refused after the picture
  // size was read and before a region is set.
  EXPECT_EQ(pool_.SetDisplayRegion(3, 2, zoom, PlaySdkRect{10, 0, 10, 300}, 9, 1), -1);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"GetPictureSize(3)"}));
  fake_.regionResult = 0;
  EXPECT_EQ(pool_.SetDisplayRegion(3, 2, zoom, reference, 9, 1), -1);
  fake_.pictureSizeResult = 0;
  TakeCalls();
  // The picture size is asked for even when the region is not enabled and no scaling follows, so
  // its failure refuses this call as well.
  EXPECT_EQ(pool_.SetDisplayRegion(3, 2, zoom, reference, 9, 0), -1);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"GetPictureSize(3)"}));
}

TEST_F(PlayPortPoolTest, ControlsPassTheirValuesAndAnswers) {
  int32_t b = 0, c = 0, s = 0, h = 0;
  // 0 is the pool's own success value here; the four colours arrive through the pointers.
  EXPECT_EQ(pool_.GetColour(4, &b, &c, &s, &h), 0);  // the library's own 0 is not passed on
  EXPECT_EQ((std::vector<int32_t>{b, c, s, h}), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(pool_.Snapshot(4, "/tmp/a.bmp", 0), 7);
  EXPECT_EQ(pool_.Snapshot(4, "/tmp/b.jpg", 1), 8);
  EXPECT_EQ(pool_.GetFrameRate(4), 17);
  int32_t hour = 0, minute = 0, second = 0;
  EXPECT_EQ(pool_.GetPlayTime(4, &hour, &minute, &second), 0);
  EXPECT_EQ((std::vector<int32_t>{hour, minute, second}), (std::vector<int32_t>{8, 9, 10}));
  // Ended means that no data is pending and no picture is buffered; either one alone, as tried
  // below, keeps the port playing.
  EXPECT_EQ(pool_.IsPlayEnded(4), 1);
  fake_.buffered = 2;
  EXPECT_EQ(pool_.IsPlayEnded(4), 0);
  fake_.buffered = 0;
  fake_.pending = 100;
  EXPECT_EQ(pool_.IsPlayEnded(4), 0);
  EXPECT_EQ(pool_.Flush(4), 0);
  EXPECT_EQ(pool_.SetPictureQuality(4, 1), 0);
  EXPECT_EQ(pool_.SetFluency(4, 6), 0);
  // Both counts are read on each of the three checks, even when the first already decides. Flush
  // clears the region, then the source, then the buffers.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "GetColour(4,0)", "Snapshot(4,/tmp/a.bmp)", "SnapshotAs(4,/tmp/b.jpg,1)",
                             "QueryInfo(4,3,24)", "QueryInfo(4,1,24)", "GetPendingData(4)", "GetBufferedCount(4,3)",
                             "GetPendingData(4)", "GetBufferedCount(4,3)", "GetPendingData(4)",
                             "GetBufferedCount(4,3)", "SetDisplayRegion(4,0,1,1,1,1,0,0)", "FlushSource(4)",
                             "FlushBuffers(4,3)", "SetPictureQuality(4,1)", "SetFluency(4,6)"}));
  // The fake still fills the buffer, so -1 shows that the pool goes by the result.
  fake_.queryResult = 0;
  EXPECT_EQ(pool_.GetFrameRate(4), -1);
  EXPECT_EQ(pool_.GetPlayTime(4, &hour, &minute, &second), -1);
}

TEST_F(PlayPortPoolTest, FileWriteOnlyOnAnOpenPort) {
  // Port 3 is in range but not open, which is refused before the library is asked.
  EXPECT_EQ(pool_.StartFileWrite(3, "/tmp/x.avi"), -1);
  EXPECT_TRUE(TakeCalls().empty());
  ASSERT_EQ(pool_.OpenStreamPort(0, 1), 484);
  // Drops the calls made by the open, so that only the file write is compared.
  TakeCalls();
  EXPECT_EQ(pool_.StartFileWrite(484, "/tmp/x.avi"), 0);
  EXPECT_EQ(pool_.StopFileWrite(484), 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StartFileWrite(484,/tmp/x.avi,1)", "StopFileWrite(484)"}));
  // No stream was opened on 99. The check asks only whether the port is in use, and a reserved
  // port always is.
  EXPECT_EQ(pool_.StartFileWrite(99, "/tmp/x.avi"), 0);  // reserved ports count as in use
}

TEST_F(PlayPortPoolTest, PortsOutOfRangeAreRefusedWithoutAskingTheLibrary) {
  // This byte and the word below only give the calls valid addresses; no call gets far enough to
  // use them.
  const uint8_t byte = 0;
  int32_t word = 0;
  const PlaySdkRect rect{0, 0, 10, 10};
  struct Case {
    const char* name;
    std::function<int32_t(CPlayPortPool&, int32_t)> call;
    // Mostly -1. StopSound and Snapshot give 0, and IsPlayEnded gives 1, so a port that cannot
    // exist counts as finished.
    int32_t expected;
  };
  const Case cases[] = {
      {"ClosePort", [](CPlayPortPool& p, int32_t port) { return p.ClosePort(port); }, -1},
      {"InputData", [&](CPlayPortPool& p, int32_t port) { return p.InputData(port, &byte, 1); }, -1},
      {"SetDisplayRegion", [&](CPlayPortPool& p, int32_t port) { return p.SetDisplayRegion(port, 0, rect, rect, 0, 1); },
       -1},
      {"Flush", [](CPlayPortPool& p, int32_t port) { return p.Flush(port); }, -1},
      {"PlaySound", [](CPlayPortPool& p, int32_t port) { return p.PlaySound(port); }, -1},
      {"StopSound", [](CPlayPortPool& p, int32_t port) { return port == -1 ? 0 : p.StopSound(port); }, 0},
      {"SetPictureQuality", [](CPlayPortPool& p, int32_t port) { return p.SetPictureQuality(port, 1); }, -1},
      {"SetFluency", [](CPlayPortPool& p, int32_t port) { return p.SetFluency(port, 3); }, -1},
      {"SetColour", [](CPlayPortPool& p, int32_t port) { return p.SetColour(port, 64, 64, 64, 64); }, -1},
      {"GetColour", [&](CPlayPortPool& p, int32_t port) { return p.GetColour(port, &word, &word, &word, &word); },
       -1},
      {"Slow", [](CPlayPortPool& p, int32_t port) { return p.Slow(port); }, -1},
      {"Fast", [](CPlayPortPool& p, int32_t port) { return p.Fast(port); }, -1},
      {"Pause", [](CPlayPortPool& p, int32_t port) { return p.Pause(port, 1); }, -1},
      {"Snapshot", [](CPlayPortPool& p, int32_t port) { return p.Snapshot(port, "/tmp/s.bmp", 1); }, 0},
      {"StartFileWrite", [](CPlayPortPool& p, int32_t port) { return p.StartFileWrite(port, "/tmp/s.avi"); }, -1},
      {"StopFileWrite", [](CPlayPortPool& p, int32_t port) { return p.StopFileWrite(port); }, -1},
      {"GetFrameRate", [](CPlayPortPool& p, int32_t port) { return p.GetFrameRate(port); }, -1},
      {"GetPlayTime", [&](CPlayPortPool& p, int32_t port) { return p.GetPlayTime(port, &word, &word, &word); }, -1},
      {"IsPlayEnded", [](CPlayPortPool& p, int32_t port) { return p.IsPlayEnded(port); }, 1},
      {"Ordinal38", [](CPlayPortPool& p, int32_t port) { return p.Ordinal38(port); }, -1},
  };
  for (const Case& c : cases) {
    // One below the first port, one above the last (499), and one well beyond.
    for (int32_t port : {-1, 500, 600}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(port));
      EXPECT_EQ(c.call(pool_, port), c.expected);
      // Also empties the list, so a call made by one case cannot show up in the next.
      EXPECT_TRUE(TakeCalls().empty());
    }
  }
}

}  // namespace
}  // namespace tavix
