// Binding main windows to the decode card's outputs ("VDCConfig.xml") after a login: only
// with the decode-card switch on, only windows with one output on an existing display
// channel, whose display channel is then split and set up; the card's settings through the
// core give the card's results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/DecodeCardOutputs.h"
#include "tests/core/NullCoreParts.h"
#include "tests/support/LiveCoreFixture.h"

namespace tavix::test {
namespace {

// A card of `displays` display channels that records what the core asks of it.
class RecordingCard : public test::NoDecodeCards {
 public:
  // The calls go into the test's vector because the card itself is moved into the core.
  RecordingCard(std::vector<std::string>* calls, int displays) : calls_(calls), displays_(displays) {}
  int Init(DecodeCardProgress progress, intptr_t user) override {
    calls_->push_back("Init " + std::to_string(progress != nullptr) + " " + std::to_string(user));
    // This is 16 even for a card of 0 displays, so the test without a card depends on
    // DisplayChannelCount giving 0.
    return 16;
  }
  int DisplayChannelCount() override { return displays_; }
  int DecodeChannelCount() override { return 16; }
  int SetDisplayRegion(int display, int count) override {
    calls_->push_back("SetDisplayRegion " + std::to_string(display) + " " + std::to_string(count));
    return 0;
  }
  int SetVideoMode(int display, int mode) override {
    calls_->push_back("SetVideoMode " + std::to_string(display) + " " + std::to_string(mode));
    // Display 1 refuses its mode, and its margin below, so the tests can see both that binding
    // carries on after a refusal and that the core hands the code back.
    return display == 1 ? -16 : 0;
  }
  int SetBrightness(int display, int value) override {
    calls_->push_back("SetBrightness " + std::to_string(display) + " " + std::to_string(value));
    return 0;
  }
  int SetTVMargin(int display, int l, int t, int r, int b) override {
    calls_->push_back("SetTVMargin " + std::to_string(display) + " " + std::to_string(l) + " " + std::to_string(t) +
                      " " + std::to_string(r) + " " + std::to_string(b));
    return display == 1 ? -29 : 0;
  }

 private:
  std::vector<std::string>* calls_;
  int displays_;
};


// The recording card notes only whether a callback was given, so this one has nothing to do.
int Progress(int, int, intptr_t) { return 0; }

class DecodeCardBindingTest : public LiveCoreFixture {
 protected:
  void MakeCardCore(int displays) {
    CoreParts parts;
    parts.decodeCards = std::make_unique<RecordingCard>(&calls_, displays);
    MakeCore(36, std::move(parts));
    // On a 2-display card only windows 0 and 1 qualify; each of the other outputs breaks one rule.
    // AddOutput still returns 0 for all of them, so an unusable output is dropped when windows are
    // bound and not when it is stored.
    CVdcOutputConfig& outputs = core_->VdcOutputs();
    ASSERT_EQ(outputs.AddOutput(CardOutput(0, 0, 4, {3, 2, 1, 0}, 140)), 0);
    ASSERT_EQ(outputs.AddOutput(CardOutput(1, 1, 1, {7}, 140)), 0);
    ASSERT_EQ(outputs.AddOutput(CardOutput(2, 2, 4, {8, 9, 10, 11}, 140)), 0);  // display 2 is not on a 2-display card
    ASSERT_EQ(outputs.AddOutput(CardOutput(3, -1, 1, {4}, 140)), 0);
    ASSERT_EQ(outputs.AddOutput(CardOutput(4, 0, 6, {5}, 140)), 0);             // no such split
    ASSERT_EQ(outputs.AddOutput(CardOutput(200, 0, 1, {5}, 140)), 0);            // not a window in use
  }
  std::vector<std::string> calls_;
};

TEST_F(DecodeCardBindingTest, WithTheSwitchOnWindowsWithOneOutputOnTheCardAreBound) {
  MakeCardCore(2);
  config_->Tavix_AutoInitVDC = 1;
  EXPECT_EQ(core_->InitDecodeCardAndPublish(&Progress, 0x77), 0);
  // 0x77 appears as 119. Each bound window's display is split first, then gets its mode, margin
  // and brightness, the 140 coming from its output. Display 1 answers -16 and -29 on the way, yet
  // its brightness is still set, window 1 is bound and the whole call gives 0.
  EXPECT_EQ(calls_, (std::vector<std::string>{
                        "Init 1 119",
                        "SetDisplayRegion 0 4", "SetVideoMode 0 2", "SetTVMargin 0 56 18 800 576", "SetBrightness 0 140",
                        "SetDisplayRegion 1 1", "SetVideoMode 1 2", "SetTVMargin 1 56 18 800 576", "SetBrightness 1 140",
                    }));
  const VideoWndInfo quad = Window(0);
  EXPECT_EQ(quad.decodeCard, 1);
  EXPECT_EQ(quad.displayChannel, 0);
  EXPECT_EQ(quad.maxPictureCount, 4);
  EXPECT_EQ(quad.pictureCount, 4);
  // The output lists its decode channels as {3, 2, 1, 0}, so picture 0 gets 3 and picture 3 gets
  // 0. The reversed list shows that the output's order is used and not the picture's index.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(quad.pictures[static_cast<size_t>(k)].decodeCardChannel, 3 - k) << k;
  const VideoWndInfo single = Window(1);
  EXPECT_EQ(single.decodeCard, 1);
  EXPECT_EQ(single.displayChannel, 1);
  EXPECT_EQ(single.pictureCount, 1);
  EXPECT_EQ(single.pictures[0].decodeCardChannel, 7);
  // Windows 2, 3 and 4 have stored outputs but must look like windows that have none.
  for (int w = 2; w < core_->WindowCount(); ++w) {
    const VideoWndInfo other = Window(w);
    EXPECT_EQ(other.decodeCard, 0) << "window " << w;
    EXPECT_EQ(other.pictureCount, 1) << "window " << w;
  }

  // The next operator's outputs: window 0 has none any more and plays through a play port.
  calls_.clear();
  core_->VdcOutputs().Clear();
  ASSERT_EQ(core_->VdcOutputs().AddOutput(CardOutput(1, 1, 1, {7}, 140)), 0);
  // Binding again has to undo what the new outputs no longer ask for: window 0 drops from four
  // pictures back to one.
  EXPECT_EQ(core_->BindDecodeCardOutputs(), 0);
  EXPECT_EQ(Window(0).decodeCard, 0);
  EXPECT_EQ(Window(0).pictureCount, 1);
  EXPECT_EQ(Window(0).maxPictureCount, 1);
  EXPECT_EQ(Window(1).decodeCard, 1);
  // The four calls are the split, mode, margin and brightness of display 1; binding alone does not
  // start the card again.
  EXPECT_EQ(calls_.size(), 4u);
}

TEST_F(DecodeCardBindingTest, WithTheSwitchOffNoWindowIsBoundAndTheCardIsNotStarted) {
  MakeCardCore(2);
  config_->Tavix_AutoInitVDC = 1;
  // Window 0 is bound first so that switching off has something to undo.
  ASSERT_EQ(core_->BindDecodeCardOutputs(), 0);
  ASSERT_EQ(Window(0).decodeCard, 1);
  calls_.clear();
  config_->Tavix_AutoInitVDC = 0;
  EXPECT_EQ(core_->InitDecodeCardAndPublish(&Progress, 0), 0);
  // The bindings are taken back in the window table alone, without a call that the card records.
  EXPECT_TRUE(calls_.empty());
  for (int w = 0; w < core_->WindowCount(); ++w) {
    const VideoWndInfo info = Window(w);
    EXPECT_EQ(info.decodeCard, 0) << "window " << w;
    EXPECT_EQ(info.pictureCount, 1) << "window " << w;
    EXPECT_EQ(info.maxPictureCount, 1) << "window " << w;
  }
}

TEST_F(DecodeCardBindingTest, NoCardBindsNothing) {
  MakeCardCore(0);
  config_->Tavix_AutoInitVDC = 1;
  EXPECT_EQ(core_->InitDecodeCardAndPublish(&Progress, 0), 0);
  // The card is asked to start, but with 0 displays no split or setting follows.
  EXPECT_EQ(calls_, std::vector<std::string>{"Init 1 0"});
  for (int w = 0; w < core_->WindowCount(); ++w) EXPECT_EQ(Window(w).decodeCard, 0) << "window " << w;
}

TEST_F(DecodeCardBindingTest, TheCardsSettingsThroughTheCoreGiveTheCardsResults) {
  MakeCardCore(2);
  // Starting at -1 shows that both values were really written.
  int displays = -1;
  int decoders = -1;
  EXPECT_EQ(core_->GetDecodeCardInfo(displays, decoders), 0);
  EXPECT_EQ(displays, 2);
  EXPECT_EQ(decoders, 16);
  // No window was bound before, so these settings go straight to the card by display number, and
  // the refusals of display 1 come back unchanged.
  EXPECT_EQ(core_->SetDisplayMode(0, 1), 0);
  EXPECT_EQ(core_->SetDisplayMode(1, 1), -16);
  EXPECT_EQ(core_->SetTvMargin(1, 1, 2, 3, 4), -29);
  EXPECT_EQ(core_->SetDisplayBrightness(0, 99), 0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"SetVideoMode 0 1", "SetVideoMode 1 1", "SetTVMargin 1 1 2 3 4",
                                              "SetBrightness 0 99"}));
}

// The program's own manager with no board file finds no card: nothing is bound.
TEST_F(DecodeCardBindingTest, TheProgramsManagerWithoutABoardFindsNoCard) {
  // No card is passed in, so the core uses its own manager; window 0 has a valid output and stays
  // unbound only because that manager reports 0 display channels.
  MakeCore(4);
  ASSERT_EQ(core_->VdcOutputs().AddOutput(CardOutput(0, 0, 4, {0, 1, 2, 3}, 140)), 0);
  config_->Tavix_AutoInitVDC = 1;
  EXPECT_EQ(core_->InitDecodeCardAndPublish(&Progress, 0), 0);
  EXPECT_EQ(core_->DecodeCards().DisplayChannelCount(), 0);
  EXPECT_EQ(Window(0).decodeCard, 0);
}

}  // namespace
}  // namespace tavix::test
