// The decode-card management dialog over a core double with a card of four display
// channels of four regions each: the windows offered, the area modes with their pictures
// and decoders, the live changes and their limits, OK into "VDCConfig.xml" and Cancel.
#include <QWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "tests/View/decoders/DecodeCardDlgFixture.h"
#include "tests/core/DecodeCardOutputs.h"

namespace tavix::test {
namespace {

using Calls = std::vector<std::string>;

TEST_F(DecodeCardDlgFixture, TheWindowsOfferedFollowTheGridAndItsFixedSplit) {
  struct Case {
    int windows;
    int fixedSplit;  // Tavix_WndType
    int offered;
  } cases[] = {{16, -1, 16}, {16, 10, 4}, {36, 16, 16}, {16, 36, 16}, {121, -1, 121}, {30, -1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windows) + "/" + std::to_string(c.fixedSplit));
    core.windows = c.windows;
    skin.Config().Tavix_WndType = c.fixedSplit;
    Dlg& dialog = MakeDialog();
    const std::vector<std::string> items = Items(dialog, Dlg::kWindowList);
    ASSERT_EQ(static_cast<int>(items.size()), c.offered);
    EXPECT_EQ(items.front(), "Window 01");
    EXPECT_EQ(dialog.CurrentWindow(), 0);
    EXPECT_EQ(static_cast<int>(dialog.Bindings().size()), c.offered);
    // The count never grows while the dialog lives.
    core.windows = 144;
    skin.Config().Tavix_WndType = -1;
    dialog.FillWindowList();
    EXPECT_EQ(dialog.OfferedWindows(), c.offered);
  }
}

// A picture per area mode of the second display channel, which lists its own decoders
// 05 to 08 however many regions are asked for.
TEST_F(DecodeCardDlgFixture, EachAreaModeShowsItsPictureAndTheDisplayChannelsDecoders) {
  struct Case {
    int special;  // Tavix_SpecialEnable
    std::vector<std::string> modes;
  } offers[] = {{0, {"1", "4"}}, {1, {"1", "4", "9", "16"}}};
  for (const auto& offer : offers) {
    skin.Config().Tavix_SpecialEnable = offer.special;
    Dlg& dialog = MakeDialog();
    Choose(dialog, Dlg::kDisplayChannel, 1);
    EXPECT_EQ(Items(dialog, Dlg::kAreaMode), offer.modes) << offer.special;
  }
  Dlg& dialog = *dialog_;
  EXPECT_EQ(Items(dialog, Dlg::kDisplayChannel),
            (std::vector<std::string>{"PlayChannel 01", "PlayChannel 02", "PlayChannel 03", "PlayChannel 04"}));
  const Calls four = {"Decoder05", "Decoder06", "Decoder07", "Decoder08"};
  struct Mode {
    int index;
    const char* picture;
    Calls decoders;
  } modes[] = {{0, "VDC_OutPutMode_1.bmp", {"Decoder05"}},
               {1, "VDC_OutPutMode_4.bmp", four},
               {2, "VDC_OutPutMode_9.bmp", four},
               {3, "VDC_OutPutMode_16.bmp", four}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.picture);
    Choose(dialog, Dlg::kAreaMode, m.index);
    EXPECT_EQ(Decoders(dialog), m.decoders);
    ui::ReportListView* list = dialog.DecoderList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemText(0, 0), "01");
    EXPECT_EQ(list->GetItemData(0), 4);
    ASSERT_FALSE(dialog.ModePicture().empty()) << "no picture shown";
    EXPECT_EQ(fs::path(dialog.ModePicture()).filename(), m.picture);
    SaveShot(dialog, std::string("deccard_area_") + Items(dialog, Dlg::kAreaMode)[static_cast<size_t>(m.index)]);
  }
  EXPECT_TRUE(Shown(dialog, Dlg::kVga));
  EXPECT_TRUE(Shown(dialog, Dlg::kTv));
  EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::kTv), 1);
  EXPECT_EQ(Margins(dialog), "18 56 800 576");
  EXPECT_TRUE(core.calls.empty()) << "choosing changes nothing on the card";
}

// The limits of the live changes and when they reach the card, one case a row: a window
// bound to display channel 0 (margins 56, 18, 800, 576) or not bound, or a card without
// display channels.
TEST_F(DecodeCardDlgFixture, LiveChangesKeepTheirLimitsAndReachTheCardOnlyWhenBound) {
  struct Case {
    const char* name;
    bool bound;
    std::function<void(Dlg&)> act;
    size_t calls;            // card calls made
    std::string lastCall;    // the last of them
    std::string margins;     // top left right bottom afterwards
  } cases[] = {
      {"top stops 60 short of the bottom", true, [](Dlg& d) { Step(d, Dlg::kTopSpin, 1, 600); }, 498,
       "margin 0 56 516 800 576", "516 56 800 576"},
      {"top stops at 0", true, [](Dlg& d) { Step(d, Dlg::kTopSpin, -1, 40); }, 18, "margin 0 56 0 800 576",
       "0 56 800 576"},
      {"bottom stops at 600", true, [](Dlg& d) { Step(d, Dlg::kBottomSpin, 1, 40); }, 24, "margin 0 56 18 800 600",
       "18 56 800 600"},
      {"bottom stops 60 below the top", true, [](Dlg& d) { Step(d, Dlg::kBottomSpin, -1, 600); }, 498,
       "margin 0 56 18 800 78", "18 56 800 78"},
      {"left stops 120 short of the right", true, [](Dlg& d) { Step(d, Dlg::kLeftSpin, 1, 900); }, 624,
       "margin 0 680 18 800 576", "18 680 800 576"},
      {"right stops at 800", true, [](Dlg& d) { Step(d, Dlg::kRightSpin, 1, 3); }, 0, "", "18 56 800 576"},
      {"right stops 120 right of the left", true, [](Dlg& d) { Step(d, Dlg::kRightSpin, -1, 900); }, 624,
       "margin 0 56 18 176 576", "18 56 176 576"},
      {"the margins of a window not bound stay in the dialog", false,
       [](Dlg& d) { Step(d, Dlg::kLeftSpin, 1, 5); }, 0, "", "18 61 800 576"},
      {"brightness on release", true, [](Dlg& d) { Brightness(d, 200); }, 1, "brightness 0 200", "18 56 800 576"},
      {"brightness of a window not bound stays in the dialog", false, [](Dlg& d) { Brightness(d, 200); }, 0, "",
       "18 56 800 576"},
      {"VGA, then VGA again", true,
       [](Dlg& d) {
         Click(d, Dlg::kVga);
         Click(d, Dlg::kVga);
       },
       1, "mode 0 1", "18 56 800 576"},
      {"TV when TV already", true, [](Dlg& d) { Click(d, Dlg::kTv); }, 0, "", "18 56 800 576"},
      {"VGA of a window not bound: the chosen display channel", false, [](Dlg& d) { Click(d, Dlg::kVga); }, 1,
       "mode 0 1", "18 56 800 576"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dlg& dialog = MakeDialog();
    if (c.bound) Bind(dialog, 0);
    core.TakeCalls();
    c.act(dialog);
    const Calls calls = core.TakeCalls();
    EXPECT_EQ(calls.size(), c.calls);
    EXPECT_EQ(calls.empty() ? "" : calls.back(), c.lastCall);
    EXPECT_EQ(Margins(dialog), c.margins);
  }
}

TEST_F(DecodeCardDlgFixture, WithoutDisplayChannelsNothingCanBeBound) {
  CardCoreDouble none(Folder(), 0);
  dialog_ = std::make_unique<Dlg>(none, skin.Config());
  Dlg& dialog = *dialog_;
  dialog.FillWindowList();
  EXPECT_TRUE(Items(dialog, Dlg::kDisplayChannel).empty());
  Click(dialog, Dlg::kAssociate);
  EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::kAssociate), 0);
  EXPECT_FALSE(Shown(dialog, Dlg::kVga));
  EXPECT_EQ(Margins(dialog), "0 0 800 600");
  Step(dialog, Dlg::kTopSpin, 1);
  Brightness(dialog, 10);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_EQ(Decoders(dialog), Calls{});
}

// OK after binding "Window 04" to "PlayChannel 02" ("Window 06" holds "PlayChannel 03"):
// one entry per offered window, the restart notice, the log row; the file is well-formed.
TEST_F(DecodeCardDlgFixture, OkWritesAnEntryPerWindowAndTellsOfTheRestart) {
  ASSERT_EQ(core.store.AddOutput(CardOutput(5, 2, 4, {11, 10, 9, 8}, 90)), 0);
  Dlg& dialog = MakeDialog();
  Choose(dialog, Dlg::kWindowList, 3);
  // "PlayChannel 03" is window 6's: not offered here.
  EXPECT_EQ(Items(dialog, Dlg::kDisplayChannel),
            (std::vector<std::string>{"PlayChannel 01", "PlayChannel 02", "PlayChannel 04"}));
  Bind(dialog, 1);
  Choose(dialog, Dlg::kAreaMode, 1);
  Step(dialog, Dlg::kLeftSpin, 1, 4);
  Click(dialog, Dlg::kVga);
  Brightness(dialog, 40);
  EXPECT_FALSE(dialog.Item<QWidget>(Dlg::kDisplayChannel)->isEnabled()) << "a bound window keeps its channel";
  // Window 6 shows its stored decoders first, in their order.
  Choose(dialog, Dlg::kWindowList, 5);
  EXPECT_EQ(Decoders(dialog), (Calls{"Decoder12", "Decoder11", "Decoder10", "Decoder09"}));
  Choose(dialog, Dlg::kWindowList, 3);
  EXPECT_EQ(Decoders(dialog), (Calls{"Decoder05", "Decoder06", "Decoder07", "Decoder08"}));
  dialog.show();
  Click(dialog, Dlg::kOk);
  EXPECT_FALSE(dialog.isVisible());

  std::vector<VdcOutputEntry> stored;
  ASSERT_EQ(core.store.GetOutputs(-1, stored), 0);
  ASSERT_EQ(stored.size(), 16u);
  const VdcOutputEntry& four = stored[3];
  EXPECT_EQ(four.displayChannel, 1);
  EXPECT_EQ(four.areaType, 4);
  EXPECT_EQ(std::vector<int32_t>(four.decodeChannel.begin(), four.decodeChannel.begin() + 5),
            (std::vector<int32_t>{4, 5, 6, 7, -1}));
  EXPECT_EQ(four.left, 60);
  EXPECT_EQ(four.vgaOutputPc, 1);
  EXPECT_EQ(four.brightness, 40);
  EXPECT_EQ(stored[5].displayChannel, 2);
  EXPECT_EQ(stored[5].decodeChannel[0], 11);
  for (int w : {0, 1, 2, 4, 6, 15}) {
    EXPECT_EQ(stored[static_cast<size_t>(w)].displayChannel, -1) << w;
    EXPECT_EQ(stored[static_cast<size_t>(w)].windowIndex, w);
  }
  CVdcOutputConfig file;
  ASSERT_EQ(file.Load((Folder() / "VDCConfig.xml").string()), 0);
  std::vector<VdcOutputEntry> read;
  ASSERT_EQ(file.GetOutputs(-1, read), 0);
  EXPECT_EQ(read, stored);
  if (fs::exists("/usr/bin/xmllint")) {
    EXPECT_EQ(std::system(("xmllint --noout '" + (Folder() / "VDCConfig.xml").string() + "'").c_str()), 0);
  }
  EXPECT_EQ(Boxes(), Calls{"The new binding of display channels does not take effect until you restart Tavix!"});
  EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::MessageBox)[0].type, platform::MB_ICONQUESTION);
  EXPECT_EQ(core.logs, Calls{"0/2 Save succeed! DecCard Config|"});
}

// A file that cannot be written: told, nothing logged, the dialog stays open with its
// bindings, and the store keeps what the file holds.
TEST_F(DecodeCardDlgFixture, ASaveThatFailsIsToldAndTheStoreKeepsTheFilesOutputs) {
  ASSERT_EQ(core.store.AddOutput(CardOutput(5, 2, 4, {8, 9, 10, 11})), 0);
  ASSERT_EQ(core.store.Save(""), 0);
  Dlg& dialog = MakeDialog();
  Bind(dialog, 0);
  dialog.show();
  platform::SetAtomicWriteHookForTesting([](platform::AtomicWriteStep step, int, const std::string&) {
    return step == platform::AtomicWriteStep::Create ? EACCES : 0;
  });
  Click(dialog, Dlg::kOk);
  platform::SetAtomicWriteHookForTesting(nullptr);
  EXPECT_EQ(Boxes(), Calls{"Save failed!"});
  EXPECT_TRUE(core.logs.empty());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Bindings().at(0).displayChannel, 0);
  std::vector<VdcOutputEntry> stored;
  ASSERT_EQ(core.store.GetOutputs(-1, stored), 0);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].windowIndex, 5);
  // Once the file can be written the same OK goes through.
  Click(dialog, Dlg::kOk);
  EXPECT_FALSE(dialog.isVisible());
  stored.clear();
  ASSERT_EQ(core.store.GetOutputs(-1, stored), 0);
  EXPECT_EQ(stored.size(), 16u);
}

// Cancel (and the close button): the stored outputs go back on their display channels, and
// a display channel changed live that none holds gets what it showed before.
TEST_F(DecodeCardDlgFixture, CancelPutsBackWhatTheCardShowed) {
  ASSERT_EQ(core.store.AddOutput(CardOutput(0, 0, 4, {0, 1, 2, 3}, 128)), 0);
  for (const int button : {Dlg::kCancel, Dlg::kClose}) {
    SCOPED_TRACE(button);
    Dlg& dialog = MakeDialog();
    dialog.show();
    EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::kAssociate), 1);
    Step(dialog, Dlg::kLeftSpin, 1, 3);
    Click(dialog, Dlg::kVga);
    Choose(dialog, Dlg::kWindowList, 1);
    Bind(dialog, 0);  // display channel 1: 0 is window 1's
    Step(dialog, Dlg::kTopSpin, -1, 2);
    Brightness(dialog, 9);
    core.TakeCalls();
    ASSERT_NE(dialog.GetDlgItem(button), nullptr);
    Click(dialog, button);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(core.TakeCalls(), (Calls{"margin 0 56 18 800 576", "brightness 0 128", "mode 0 2",
                                       "margin 1 56 18 800 576", "brightness 1 125", "mode 1 2"}));
    // Nothing is left to put back.
    dialog.show();
    Click(dialog, Dlg::kCancel);
    EXPECT_EQ(core.TakeCalls(), (Calls{"margin 0 56 18 800 576", "brightness 0 128", "mode 0 2"}));
  }
  EXPECT_TRUE(skin.script.CallsOf(ui::ModalKind::MessageBox).empty());
}

// The display channels' item format comes from the language file: its "%s" and "%02d" are
// filled in whatever order, and a format without both is not used (nor ever handed to
// printf).
TEST_F(DecodeCardDlgFixture, TheTranslatedItemFormatIsFilledNotPrinted) {
  struct Case {
    const char* format;
    const char* first;
  } cases[] = {{"%s %02d", "Kanal 01"}, {"%02d. %s", "01. Kanal"}, {"%n%s%x", "Kanal 01"}, {"%s", "Kanal 01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const fs::path language = Folder() / "Test.lng";
    ASSERT_TRUE(WriteFile(language, std::string("[String]\nPlayChannel=Kanal\n%s %02d=") + c.format + "\n"));
    CInitLanguage::GetInstance()->SetLanguageFile(language.string());
    Dlg& dialog = MakeDialog();
    EXPECT_EQ(Items(dialog, Dlg::kDisplayChannel).front(), c.first);
  }
}

// Every text through the language service: the pseudo-language brackets them all.
TEST_F(DecodeCardDlgFixture, EveryTextIsTranslated) {
  skin.UsePseudoLanguage();
  ASSERT_EQ(core.store.AddOutput(CardOutput(0, 0, 4, {0, 1, 2, 3})), 0);
  Dlg& dialog = MakeDialog();
  const std::string open = GeneratedSkin::kOpen;
  for (const int id : {Dlg::kAssociate, Dlg::kVga, Dlg::kTv, Dlg::kOk, Dlg::kCancel}) {
    EXPECT_EQ(dialog.GetItemText(id).rfind(open, 0), 0u) << id << ": " << dialog.GetItemText(id);
  }
  EXPECT_EQ(Items(dialog, Dlg::kWindowList).front(), Translated("Window") + " 01");
  EXPECT_EQ(Items(dialog, Dlg::kDisplayChannel).front().rfind(open + open, 0), 0u) << "the format and the name";
  EXPECT_EQ(Decoders(dialog).front(), Translated("Decoder") + "01");
  EXPECT_EQ(dialog.DecoderList()->GetColumnText(1), Translated("Decoder Info"));
  SaveShot(dialog, "deccard_pseudo");
}

TEST_F(DecodeCardDlgFixture, TheMinimiseButtonMinimises) {
  Dlg& dialog = MakeDialog();
  dialog.show();
  ASSERT_NE(dialog.GetDlgItem(Dlg::kMinimize), nullptr);
  Click(dialog, Dlg::kMinimize);
  EXPECT_TRUE(dialog.isMinimized());
}

// Stored margins no TV picture can have give the display channel's own; a stored decode
// channel of another display channel is not taken; a binding to a display channel this
// card lacks is kept as stored, also after its window was looked at, until the operator
// binds the window anew.
TEST_F(DecodeCardDlgFixture, AStoredBindingOutsideTheCardsRulesIsMendedOrKept) {
  VdcOutputEntry odd = CardOutput(0, 1, 4, {6, 13, 6, 4});
  odd.left = 700;
  odd.right = 720;
  ASSERT_EQ(core.store.AddOutput(odd), 0);
  const VdcOutputEntry elsewhere = CardOutput(1, 7, 4, {28, 29, 30, 31}, 77);
  ASSERT_EQ(core.store.AddOutput(elsewhere), 0);
  Dlg& dialog = MakeDialog();
  EXPECT_EQ(Margins(dialog), "18 56 800 576");
  EXPECT_EQ(Decoders(dialog), (Calls{"Decoder07", "Decoder05", "Decoder06", "Decoder08"}));
  Choose(dialog, Dlg::kWindowList, 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::kAssociate), 0);
  Step(dialog, Dlg::kTopSpin, 1);
  Choose(dialog, Dlg::kWindowList, 2);
  EXPECT_EQ(dialog.Bindings().at(1), elsewhere);
  Choose(dialog, Dlg::kWindowList, 1);
  Bind(dialog, 1);
  EXPECT_EQ(dialog.Bindings().at(1).displayChannel, 2);
}

}  // namespace
}  // namespace tavix::test
