// The decode-card manager over a card library whose calls are recorded and can be failed:
// the display channel table from the board details, one start per process, region
// layouts, the preview and routing of a channel, channel open and close, audio preview,
// snapshots and the setters' results.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/decoders/CCardLinkDecodeCardMgr.h"

namespace tavix::test {
namespace {

// The card library the manager sees: results to give and the calls it got.
struct FakeCard {
  int dspCount = 4;
  int initResult = 0;
  int channelCount = 16;
  int displayCount = 4;
  std::vector<JqBoardDetail> boards;
  std::vector<int> boardResults;  // per board; missing: 0
  std::map<std::string, int> results;  // per call name; missing: 0
  int pictureWidth = 352;
  int pictureHeight = 288;
  JQ_ProgressCallback progress = nullptr;
  int progressUser = -1;
  std::vector<std::string> calls;
  std::vector<JqRegionRecord> regions;  // of the last SetDisplayRegion
  JqDisplayPara para{};                 // of the last SetDisplayPara2
  std::string bmpPath;
  int bmpSize = 0;

  int Result(const std::string& name) const {
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
  }
  // Call("OpenStream", {6, 0, 102400}) records "OpenStream 6 0 102400". The call is recorded
  // before its result is looked up, so a failing call also shows, and the length of the list tells
  // where a sequence stopped.
  int Call(const std::string& name, std::initializer_list<int> args = {}) {
    std::string text = name;
    for (int a : args) text += " " + std::to_string(a);
    calls.push_back(text);
    return Result(name);
  }
};

// The entries of the library table are plain function pointers that cannot carry an object, so
// they find the card under test here. It has to be set before the manager makes a call that is
// recorded.
FakeCard* g_card = nullptr;
int g_releases = 0;  // also after a test's card is gone

// In the table test, boards of kind 1 give each display four regions and a bottom margin of 576,
// boards of kind 0 one region and 584. The first-channel values let a second board continue the
// numbering of the one before it.
JqBoardDetail Board(int kind, int decode, int firstDecode, int displays, int firstDisplay) {
  JqBoardDetail b{};
  b.boardInfo[0] = kind;
  b.boardInfo[5] = 4;
  b.playChannels = decode;
  b.firstDecodeChannel = firstDecode;
  b.displayChannels = displays;
  b.firstDisplayChannel = firstDisplay;
  return b;
}

// The lambdas capture nothing, so they convert to function pointers, and they are matched to the
// members of CardLinkApi by position: a new or moved member there needs the same change here. The
// table is static, so the returned reference stays valid.
const CardLinkApi& FakeApi() {
  static const CardLinkApi api{
      [] {
        g_card->calls.push_back("GetDspCount");
        return g_card->dspCount;
      },
      [](JQ_ProgressCallback callback, int user) {
        g_card->progress = callback;
        g_card->progressUser = user;
        return g_card->Call("SetDECProgressCB");
      },
      [](int* count) {
        // The reports come from inside the start, one per processor with numbers 0 to dspCount -
        // 1, and they come even when the start is set to fail. The channel count is written only
        // on success.
        const int result = g_card->Call("InitDecDevice");
        if (g_card->progress != nullptr) {
          for (int d = 0; d < g_card->dspCount; ++d) g_card->progress(d, g_card->dspCount, g_card->progressUser);
        }
        if (result == 0) *count = g_card->channelCount;
        return result;
      },
      [] {
        // Counts without touching g_card, because the fixture's manager is destroyed after
        // TearDown has set that pointer to null.
        ++g_releases;
        return 0;
      },
      [] {
        g_card->calls.push_back("GetDisplayChannelCount");
        return g_card->displayCount;
      },
      [] {
        g_card->calls.push_back("GetBoardCount");
        return static_cast<int>(g_card->boards.size());
      },
      [](int board, JqBoardDetail* out) {
        g_card->calls.push_back("GetBoardDetail " + std::to_string(board));
        const size_t b = static_cast<size_t>(board);
        if (b < g_card->boardResults.size() && g_card->boardResults[b] != 0) return g_card->boardResults[b];
        *out = g_card->boards.at(b);
        return 0;
      },
      [](int index, int* handle) {
        const int result = g_card->Call("ChannelOpen", {index});
        // Handles are the index plus 1, so channel 5 gets handle 6 and no channel gets 0, the
        // value AudioPreviewChannel gives for none.
        if (result == 0) *handle = index + 1;
        return result;
      },
      [](int h) { return g_card->Call("ChannelClose", {h}); },
      [](int h, int a, int b) { return g_card->Call("OpenStream", {h, a, b}); },
      [](int h) { return g_card->Call("CloseStream", {h}); },
      [](int h) { return g_card->Call("ResetStream", {h}); },
      [](int h, const uint8_t*, int length) { return g_card->Call("InputData", {h, length}); },
      [](int h) { return g_card->Call("Play", {h}); },
      [](int h) { return g_card->Call("Stop", {h}); },
      [](int h) { return g_card->Call("PlaySound", {h}); },
      [](int h) { return g_card->Call("StopSound", {h}); },
      [](int h, int on) { return g_card->Call("SetAudioPreview", {h, on}); },
      [](int h, int mode) { return g_card->Call("SetStreamOpenMode", {h, mode}); },
      [](JQ_Window window, int h, int key) {
        return g_card->Call("InitDirectDraw3", {static_cast<int>(window), h, key});
      },
      [](int h, const JqDisplayPara* para) {
        // Copied, so that a test can look at the record after the call has returned.
        g_card->para = *para;
        return g_card->Call("SetDisplayPara2", {h});
      },
      [](int channel, int port, int on, int display, int region, int ignored) {
        return g_card->Call("SetDecoderVideoExtOutput", {channel, port, on, display, region, ignored});
      },
      [](int display, int count, const JqRegionRecord* regions, int ignored) {
        g_card->regions.assign(regions, regions + count);
        return g_card->Call("SetDisplayRegion", {display, count, ignored});
      },
      [](int display, int mode) { return g_card->Call("SetVideoMode", {display, mode}); },
      [](int display, int value) { return g_card->Call("SetDisplayVideoBrightness", {display, value}); },
      [](int display, int l, int t, int r, int b) { return g_card->Call("SetTVMargin", {display, l, t, r, b}); },
      [](int h, int* width, int* height) {
        // The size is written only on success; after a failure the caller's variables keep what
        // they held.
        const int result = g_card->Call("GetPictureSize", {h});
        if (result == 0) {
          *width = g_card->pictureWidth;
          *height = g_card->pictureHeight;
        }
        return result;
      },
      [](int h, uint8_t* buffer, int size) {
        const int result = g_card->Call("GetYV12Image", {h, size});
        // Fills all of the size the caller named, so the manager's buffer must really be that
        // large.
        if (result == 0) std::memset(buffer, 0x80, static_cast<size_t>(size));
        return result;
      },
      [](const uint8_t*, int size, int width, int height, const char* path, int) {
        g_card->bmpPath = path;
        g_card->bmpSize = size;
        return g_card->Call("ConvertToBmpFile", {width, height});
      },
  };
  return api;
}

class DecodeCardMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // card_ and mgr_ are built before SetUp, while g_card does not point at this card yet;
    // building a manager must not make a recorded library call.
    g_card = &card_;
    card_.boards = {Board(1, 16, 0, 4, 0)};
  }
  // The manager member outlives this, so from here on it may only call the release entry, which
  // does not use the card.
  void TearDown() override { g_card = nullptr; }
  // Takes the list and leaves it empty, so each check sees just the calls made since the last one.
  std::vector<std::string> TakeCalls() { return std::exchange(card_.calls, {}); }

  FakeCard card_;
  CCardLinkDecodeCardMgr mgr_{FakeApi()};
};

// The left, right and top margins are the same for each board in the table test; only the bottom
// differs.
DisplayChannelInfo Entry(int index, int regions, std::array<int32_t, 4> channels, int bottom) {
  DisplayChannelInfo info;
  info.index = index;
  info.regionCount = regions;
  info.decodeChannel = channels;
  info.marginLeft = 56;
  info.marginRight = 800;
  info.marginTop = 18;
  info.marginBottom = bottom;
  return info;
}

TEST_F(DecodeCardMgrTest, TheDisplayChannelTableFollowsTheBoards) {
  struct Case {
    const char* name;
    std::vector<JqBoardDetail> boards;
    int displays;
    std::vector<DisplayChannelInfo> entries;
    int decodeTotal;
  };
  // In the case of two boards the first takes decoders 0 to 7 on displays 0 and 1. The second
  // starts at decoder 8 and display 2, so display 2 shows decoder 8. Places beyond the region
  // count hold 0, while a region that exists but has no decoder holds -1, as in {4, 5, -1, -1} for
  // six decoders on two displays.
  const Case cases[] = {
      {"four processors of four decoders, one display each",
       {Board(1, 16, 0, 4, 0)},
       4,
       {Entry(0, 4, {0, 1, 2, 3}, 576), Entry(1, 4, {4, 5, 6, 7}, 576), Entry(2, 4, {8, 9, 10, 11}, 576),
        Entry(3, 4, {12, 13, 14, 15}, 576)},
       16},
      {"eight decoders on eight displays: one region each",
       {Board(0, 8, 0, 8, 0)},
       8,
       {Entry(0, 1, {0, 0, 0, 0}, 584), Entry(1, 1, {1, 0, 0, 0}, 584), Entry(2, 1, {2, 0, 0, 0}, 584),
        Entry(3, 1, {3, 0, 0, 0}, 584), Entry(4, 1, {4, 0, 0, 0}, 584), Entry(5, 1, {5, 0, 0, 0}, 584),
        Entry(6, 1, {6, 0, 0, 0}, 584), Entry(7, 1, {7, 0, 0, 0}, 584)},
       8},
      {"two boards: the second continues both lists",
       {Board(1, 8, 0, 2, 0), Board(0, 4, 8, 4, 2)},
       6,
       {Entry(0, 4, {0, 1, 2, 3}, 576), Entry(1, 4, {4, 5, 6, 7}, 576), Entry(2, 1, {8, 0, 0, 0}, 584),
        Entry(3, 1, {9, 0, 0, 0}, 584), Entry(4, 1, {10, 0, 0, 0}, 584), Entry(5, 1, {11, 0, 0, 0}, 584)},
       12},
      {"fewer decoders than four regions need: the missing ones have none",
       {Board(1, 6, 0, 2, 0)},
       2,
       {Entry(0, 4, {0, 1, 2, 3}, 576), Entry(1, 4, {4, 5, -1, -1}, 576)},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCard card;
    card.boards = c.boards;
    card.displayCount = c.displays;
    g_card = &card;
    CCardLinkDecodeCardMgr mgr(FakeApi());
    // Init gives the count the library reported, which is 16 in each case, and not the sum over
    // the boards: the board with eight decoders also gives 16 here and 8 from DecodeChannelCount.
    EXPECT_EQ(mgr.Init(nullptr, 0), 16);
    EXPECT_EQ(mgr.DisplayChannelCount(), c.displays);
    EXPECT_EQ(mgr.DecodeChannelCount(), c.decodeTotal);
    for (const DisplayChannelInfo& want : c.entries) {
      DisplayChannelInfo got;
      ASSERT_EQ(mgr.GetDisplayChannel(want.index, got), 0) << "display " << want.index;
      EXPECT_EQ(got, want) << "display " << want.index;
    }
    DisplayChannelInfo untouched;
    untouched.index = 77;
    // The number of entries is the first index past the table.
    EXPECT_EQ(mgr.GetDisplayChannel(static_cast<int>(c.entries.size()), untouched), -1);
    EXPECT_EQ(untouched.index, 77) << "the caller's record is left as it was";
  }
  // The local cards are gone, so the pointer is set back to the fixture's card.
  g_card = &card_;
}

TEST_F(DecodeCardMgrTest, TheCardStartsOncePerProcessAndFailuresLeaveNoTable) {
  struct Case {
    const char* name;
    int dspCount;
    int initResult;
    int expected;
  };
  // A positive code counts as a failure just as a negative one does: 5 and -28 both make Init give
  // 0 and leave the table empty.
  const Case cases[] = {
      {"started", 4, 0, 16},
      {"no processor", 0, 0, 0},
      {"the library refuses the start", 4, -28, 0},
      {"a board layer code is passed on as a failure", 4, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCard card;
    card.boards = {Board(1, 16, 0, 4, 0)};
    card.dspCount = c.dspCount;
    card.results["InitDecDevice"] = c.initResult;
    g_card = &card;
    // Each case starts a manager of its own within the same process, so what is remembered about a
    // start belongs to the manager object.
    CCardLinkDecodeCardMgr mgr(FakeApi());
    EXPECT_EQ(mgr.Init(nullptr, 0), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(mgr.DisplayChannelCount(), 0);
      EXPECT_EQ(mgr.DecodeChannelCount(), 0);
      DisplayChannelInfo info;
      EXPECT_EQ(mgr.GetDisplayChannel(0, info), -1);
    }
    // The second call does nothing at all, whatever the first gave.
    card.calls.clear();
    // With the failure removed and four processors present a second start would succeed if it were
    // tried; the 0 and the empty call list show that it is not.
    card.results.clear();
    card.dspCount = 4;
    EXPECT_EQ(mgr.Init(nullptr, 0), 0);
    EXPECT_TRUE(card.calls.empty());
  }
  g_card = &card_;
}

// The library's threads end before the process does: the manager releases a card it
// started (also after a failed start) when it goes, and only then.
TEST_F(DecodeCardMgrTest, AManagerReleasesTheCardItStartedWhenItGoes) {
  struct Case {
    const char* name;
    int dspCount;
    int initResult;
    bool init;
    int releases;
  };
  // With no processor the manager stops before InitDecDevice, so it has nothing to give back. A
  // refused start was asked for and is released all the same.
  const Case cases[] = {
      {"started", 4, 0, true, 1},
      {"the start failed", 4, -28, true, 1},
      {"no processor: not asked to start", 0, 0, true, 0},
      {"never initialised", 4, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCard card;
    card.boards = {Board(1, 16, 0, 4, 0)};
    card.dspCount = c.dspCount;
    card.results["InitDecDevice"] = c.initResult;
    g_card = &card;
    // The counter is global and would otherwise carry over from the case before.
    g_releases = 0;
    {
      // The inner block ends the manager's life before the count is checked.
      CCardLinkDecodeCardMgr mgr(FakeApi());
      if (c.init) mgr.Init(nullptr, 0);
      EXPECT_EQ(g_releases, 0);
    }
    EXPECT_EQ(g_releases, c.releases);
  }
  g_card = &card_;
}

TEST_F(DecodeCardMgrTest, ProgressIsReportedPerProcessorWithTheUserValue) {
  struct Report {
    int done, total;
    intptr_t user;
  };
  // Static, because the callback has to be a plain function pointer and so cannot capture a local
  // list.
  static std::vector<Report> reports;
  reports.clear();
  auto progress = [](int done, int total, intptr_t user) {
    reports.push_back({done, total, user});
    return 0;
  };
  // The library carries only an int, which could keep no more than 0x12345678 of this value. The
  // manager therefore has to hold the caller's value itself and put it back into each report.
  const intptr_t user = static_cast<intptr_t>(0x7fff12345678);  // wider than the library's value
  ASSERT_EQ(mgr_.Init(progress, user), 16);
  ASSERT_EQ(reports.size(), 4u);
  for (int d = 0; d < 4; ++d) {
    // The first number is the processor's index, so the reports run from 0 of 4 to 3 of 4 and do
    // not reach 4 of 4.
    EXPECT_EQ(reports[static_cast<size_t>(d)].done, d);
    EXPECT_EQ(reports[static_cast<size_t>(d)].total, 4);
    EXPECT_EQ(reports[static_cast<size_t>(d)].user, user);
  }
  // A report outside a start reaches nobody.
  ASSERT_NE(card_.progress, nullptr);
  // Calls the manager's own library callback after Init has returned; by then the caller's
  // function must be forgotten, or this would add a fifth report.
  card_.progress(0, 4, card_.progressUser);
  EXPECT_EQ(reports.size(), 4u);
}

TEST_F(DecodeCardMgrTest, RegionLayoutsAndTheSplitOfADisplayChannel) {
  struct Case {
    int count;
    int region;
    JqRegionRecord rect;
  };
  // 704 does not divide by 3, so in the layout of nine the first two columns are 234 wide and the
  // last takes the remaining 236: region 2 starts at 2 * 234 = 468. In the layout of sixteen,
  // region 5 is column 1 of row 1 and starts at 176, 144.
  const Case cases[] = {
      {1, 0, {0, 0, 704, 576, {0, 0}}},     {4, 3, {352, 288, 352, 288, {0, 0}}},
      {9, 2, {468, 0, 236, 192, {0, 0}}},   {9, 8, {468, 384, 236, 192, {0, 0}}},
      {16, 5, {176, 144, 176, 144, {0, 0}}}, {16, 15, {528, 432, 176, 144, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + " region " + std::to_string(c.region));
    const JqRegionRecord* layout = CCardLinkDecodeCardMgr::RegionLayout(c.count);
    ASSERT_NE(layout, nullptr);
    const JqRegionRecord& r = layout[c.region];
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}),
              std::vector<int>({c.rect.x, c.rect.y, c.rect.width, c.rect.height}));
    // Every layout covers the 704 x 576 picture exactly.
    int area = 0;
    for (int i = 0; i < c.count; ++i) area += layout[i].width * layout[i].height;
    // The sum catches a lost remainder: nine regions of 234 x 192 would leave a strip of 2 x 576
    // uncovered.
    EXPECT_EQ(area, 704 * 576);
  }
  // Only 1, 4, 9 and 16 are laid out above; a caller has to expect null for a split like 6.
  for (int count : {0, 2, 6, 32, -1}) EXPECT_EQ(CCardLinkDecodeCardMgr::RegionLayout(count), nullptr) << count;

  EXPECT_EQ(mgr_.SetDisplayRegion(2, 6), -1);
  EXPECT_TRUE(card_.calls.empty()) << "a bad count reaches no library call";
  card_.results["SetDisplayRegion"] = -16;
  EXPECT_EQ(mgr_.SetDisplayRegion(2, 9), -16) << "the library's result";
  // The refused call was still made with the full layout; the last 0 is an argument the fake names
  // ignored.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SetDisplayRegion 2 9 0"});
  ASSERT_EQ(card_.regions.size(), 9u);
  EXPECT_EQ(card_.regions[2].x, 468);
}

TEST_F(DecodeCardMgrTest, PreviewPlacesThePictureAndRoutesTheChannel) {
  // The arguments are handle 4, display 1, a split of four, region 3 and the window, 0x5001 or
  // 20481. Routing to the TV takes the channel index instead of the handle, so the last call names
  // channel 3, switched on, for region 3 of display 1.
  EXPECT_EQ(mgr_.InitPreview(4, 1, 4, 3, 0x5001), 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"InitDirectDraw3 20481 4 1776411", "SetDisplayPara2 4",
                                                   "SetDecoderVideoExtOutput 3 0 1 1 3 0"}));
  // Region 3 is the lower right quarter of 704 x 576, and the picture is placed at the same spot
  // in the preview.
  EXPECT_EQ(std::vector<int>({card_.para.enable, card_.para.x, card_.para.y, card_.para.width, card_.para.height}),
            std::vector<int>({1, 352, 288, 352, 288}));

  struct Bad {
    int count, region;
  };
  // The region must lie between 0 and count - 1 and the count must have a layout. Both are checked
  // before the first library call, so a refused preview changes nothing on the card.
  for (const Bad& b : {Bad{4, 4}, Bad{4, -1}, Bad{6, 0}, Bad{1, 1}, Bad{0, 0}}) {
    EXPECT_EQ(mgr_.InitPreview(4, 1, b.count, b.region, 0x5001), -1) << b.count << " " << b.region;
  }
  EXPECT_TRUE(TakeCalls().empty());

  // A failure is passed on; the TV output is still routed when the PC preview fails.
  struct Failing {
    const char* call;
    int result;
  };
  for (const Failing& f : {Failing{"InitDirectDraw3", -18}, Failing{"SetDisplayPara2", -16},
                           Failing{"SetDecoderVideoExtOutput", -16}}) {
    SCOPED_TRACE(f.call);
    card_.results = {{f.call, f.result}};
    EXPECT_EQ(mgr_.InitPreview(2, 0, 1, 0, 0x5002), f.result);
    // All three calls are made whichever of them fails.
    EXPECT_EQ(TakeCalls().size(), 3u);
  }
  // With two failures the earlier one is given: -18 from the preview hides -16 from the routing.
  card_.results = {{"InitDirectDraw3", -18}, {"SetDecoderVideoExtOutput", -16}};
  EXPECT_EQ(mgr_.InitPreview(2, 0, 1, 0, 0x5002), -18) << "the first failure";
}

TEST_F(DecodeCardMgrTest, OpeningAChannelStartsItsStreamOrLeavesNothingOpen) {
  EXPECT_EQ(mgr_.OpenChannel(5), 6);
  // The index 5 is used once, to open; everything after that works with the handle 6.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ChannelOpen 5", "OpenStream 6 0 102400", "Play 6", "PlaySound 6"}));

  card_.results = {{"ChannelOpen", -16}};
  EXPECT_EQ(mgr_.OpenChannel(99), -1);
  // Without a handle there is nothing to close, so no second call follows.
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ChannelOpen 99"});

  card_.results = {{"OpenStream", -18}};
  EXPECT_EQ(mgr_.OpenChannel(2), -1);
  // The channel was already open when its stream failed, so it is closed again before -1 is
  // returned. Without that the card would keep a channel for which the caller has no handle.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ChannelOpen 2", "OpenStream 3 0 102400", "ChannelClose 3"}));

  card_.results.clear();
  mgr_.CloseChannel(6);
  // Closing undoes the steps of OpenChannel in reverse order.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StopSound 6", "Stop 6", "CloseStream 6", "ChannelClose 6"}));
  mgr_.ResetStream(6);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ResetStream 6"});
  // The amount the library took is passed on, not just success or failure.
  card_.results = {{"InputData", 512}};
  const uint8_t data[512] = {};
  EXPECT_EQ(mgr_.InputData(6, data, 512), 512);
}

TEST_F(DecodeCardMgrTest, ClosingTheAudioPreviewChannelSwitchesThePreviewOff) {
  mgr_.StartAudioPreview(3);
  EXPECT_EQ(mgr_.AudioPreviewChannel(), 3);
  mgr_.CloseChannel(2);  // another channel: the preview stays
  EXPECT_EQ(mgr_.AudioPreviewChannel(), 3);
  // Drops the calls made so far, so the next check sees only the closing of channel 3.
  TakeCalls();
  mgr_.CloseChannel(3);
  // The preview is switched off while the channel is still playing, before the closing steps
  // begin.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"SetAudioPreview 3 0", "StopSound 3", "Stop 3", "CloseStream 3",
                                                   "ChannelClose 3"}));
  EXPECT_EQ(mgr_.AudioPreviewChannel(), 0);
  mgr_.StopAudioPreview();  // none: the library is asked for handle 0, which it refuses
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SetAudioPreview 0 0"});
  mgr_.StartAudioPreview(4);
  mgr_.StopAudioPreview();
  // Starting and stopping send one call each, and stopping uses the handle the manager remembered.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"SetAudioPreview 4 1", "SetAudioPreview 4 0"}));
  EXPECT_EQ(mgr_.AudioPreviewChannel(), 0);
}

// The stream feeder and the window thread use the manager at once: the audio-preview
// channel is switched off exactly once whoever closes it (checked under the thread
// sanitizer too).
TEST(DecodeCardMgrThreadsTest, AudioPreviewSwitchedFromTwoThreads) {
  // Static, so that the capture-free lambda below can count in it; atomic, because two threads may
  // make the call.
  static std::atomic<int> offCalls{0};  // for channel 7
  // Only the entries this test needs are filled in and the rest stay null, so a call to another
  // one would crash. The manager is not initialised here, so it has no card to release when it
  // goes.
  CardLinkApi api{};
  api.setAudioPreview = [](int handle, int on) {
    // Handle 0 is left out because StopAudioPreview sends an off for 0 when the other thread has
    // already taken the channel.
    if (on == 0 && handle == 7) ++offCalls;
    return 0;
  };
  api.stopSound = api.stop = api.closeStream = api.channelClose = [](int) { return 0; };
  api.inputData = [](int, const uint8_t*, int length) { return length; };
  CCardLinkDecodeCardMgr mgr(api);
  // Many rounds give the two threads a chance to meet in different orders.
  for (int round = 0; round < 200; ++round) {
    offCalls = 0;
    mgr.StartAudioPreview(7);
    std::thread feeder([&] {
      const uint8_t byte = 0;
      mgr.InputData(7, &byte, 1);
      mgr.StopAudioPreview();
    });
    // Races with StopAudioPreview in the feeder. Whichever comes first must take the remembered
    // channel and clear it in one step; reading and clearing it separately could let both switch
    // off channel 7 and give a count of 2.
    mgr.CloseChannel(7);
    // The results are read only after the feeder has ended.
    feeder.join();
    EXPECT_EQ(mgr.AudioPreviewChannel(), 0);
    EXPECT_EQ(offCalls.load(), 1) << "round " << round;
  }
}

TEST_F(DecodeCardMgrTest, SnapshotsGiveOneOnlyWhenTheBitmapWasWritten) {
  EXPECT_EQ(mgr_.Snapshot(3, "/tmp/snap/a.bmp"), 1);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"GetPictureSize 3", "GetYV12Image 3 1048576",
                                                   "ConvertToBmpFile 352 288"}));
  EXPECT_EQ(card_.bmpPath, "/tmp/snap/a.bmp");
  // The converter is given the size of the whole buffer, not of the picture: a YV12 picture of 352
  // x 288 fills only 152064 of the 1048576 bytes.
  EXPECT_EQ(card_.bmpSize, CCardLinkDecodeCardMgr::kSnapshotBufferSize);

  struct Case {
    const char* name;
    const char* failing;
    int width, height;
    size_t calls;
  };
  // The last number tells how far the snapshot got. A 1024 x 1024 picture needs 1572864 bytes at
  // one and a half bytes per pixel, more than the buffer holds, so it is refused after the size is
  // known and before the copy. The empty picture stops at the same point.
  const Case cases[] = {
      {"no preview surface", "GetPictureSize", 352, 288, 1},
      {"the picture cannot be copied", "GetYV12Image", 352, 288, 2},
      {"the file was not written", "ConvertToBmpFile", 352, 288, 3},
      {"a picture larger than the buffer", nullptr, 1024, 1024, 1},
      {"an empty picture", nullptr, 0, 288, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    card_.results.clear();
    // Wrapping the name in std::string compares the text; two char pointers would compare
    // addresses.
    if (c.failing != nullptr) card_.results[c.failing] = c.failing == std::string("ConvertToBmpFile") ? -12 : -10;
    card_.pictureWidth = c.width;
    card_.pictureHeight = c.height;
    // The library's negative codes do not come through here: a failed snapshot gives 0, whichever
    // step failed.
    EXPECT_EQ(mgr_.Snapshot(3, "/tmp/snap/b.bmp"), 0);
    EXPECT_EQ(TakeCalls().size(), c.calls);
  }
}

TEST_F(DecodeCardMgrTest, SettersGiveTheLibrarysResult) {
  // kOutputTv reaches the library as 1, and kOutputVga below as 2.
  EXPECT_EQ(mgr_.SetVideoMode(1, kOutputTv), 0);
  EXPECT_EQ(mgr_.SetBrightness(1, 200), 0);
  EXPECT_EQ(mgr_.SetTVMargin(1, 56, 18, 800, 576), 0);
  EXPECT_EQ(mgr_.SetStreamOpenMode(5, 3), 0);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"SetVideoMode 1 1", "SetDisplayVideoBrightness 1 200",
                                                   "SetTVMargin 1 56 18 800 576", "SetStreamOpenMode 5 3"}));
  // The library's modes are the program's the other way round; no other mode reaches it.
  EXPECT_EQ(mgr_.SetVideoMode(1, kOutputVga), 0);
  // 0 and 3 are refused by the manager itself, so the list below holds only the call for
  // kOutputVga.
  EXPECT_EQ(mgr_.SetVideoMode(1, 0), JQ_ERR_ARGUMENT);
  EXPECT_EQ(mgr_.SetVideoMode(1, 3), JQ_ERR_ARGUMENT);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SetVideoMode 1 2"});
  card_.results = {{"SetVideoMode", -16}, {"SetDisplayVideoBrightness", -16}, {"SetTVMargin", -29},
                   {"SetStreamOpenMode", -16}};
  // 2 is a mode the manager accepts, so this -16 is the library's own answer for the display. The
  // other setters pass even odd values such as brightness 300 on and leave the refusal to the
  // library.
  EXPECT_EQ(mgr_.SetVideoMode(9, 2), -16);
  EXPECT_EQ(mgr_.SetBrightness(9, 300), -16);
  EXPECT_EQ(mgr_.SetTVMargin(9, 0, 0, 0, 0), -29);
  EXPECT_EQ(mgr_.SetStreamOpenMode(99, 9), -16);
}

}  // namespace
}  // namespace tavix::test
