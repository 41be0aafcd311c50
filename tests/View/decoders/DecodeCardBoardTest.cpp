// The decode-card management dialog over the program's core and the software board of four
// type-1 DSPs: margins, brightness and VGA or TV reach the board at once (the board layer's
// log and the DSP's requests), Cancel puts the stored settings back, OK writes
// "VDCConfig.xml" and the next login shows it on the TV output; without a board file there
// are no display channels.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/playsdk/VideoSurface.h"
#include "tests/View/decoders/DecodeCardDlgFixture.h"
#include "tests/core/DecodeCardOutputs.h"

namespace tavix::test {
namespace {

using Lines = std::vector<std::string>;

// Mean luma of a rectangle of an I420 picture.
double MeanLuma(const std::vector<uint8_t>& planes, uint32_t width, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) sum += planes[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

// "PlayChannel 02" is display channel 1: DSP 1 (0-based), number 2 in the board layer.
TEST_F(DecodeCardBoardFixture, MarginsBrightnessAndVgaOrTvReachTheBoardAtOnce) {
  Dlg& dialog = MakeDialog(kFourDsps);
  EXPECT_EQ(Items(dialog, Dlg::kDisplayChannel).size(), 4u);
  Bind(dialog, 1);
  EXPECT_TRUE(BoardCommands("QbxSetTVMargin").empty()) << "binding alone changes nothing";

  uint64_t mark = TmSim_LogNext();
  size_t at = BoardLogSize();
  Step(dialog, Dlg::kTopSpin, 1);
  EXPECT_EQ(BoardCommands("QbxSetTVMargin", at), Lines{"QbxSetTVMargin: index:2, 56,19,800,576"});
  EXPECT_TRUE(SentToDsp(mark, 1, "TVRU"));

  mark = TmSim_LogNext();
  at = BoardLogSize();
  Click(dialog, Dlg::kVga);
  EXPECT_EQ(BoardCommands("QbxSetVideoOutMode", at), Lines{"QbxSetVideoOutMode: index:2, mode:2"});
  EXPECT_TRUE(SentToDsp(mark, 1, "SAPT"));
  EXPECT_EQ(NextOutputSize(1), std::make_pair(800u, 600u)) << "VGA";
  at = BoardLogSize();
  Click(dialog, Dlg::kTv);
  EXPECT_EQ(BoardCommands("QbxSetVideoOutMode", at), Lines{"QbxSetVideoOutMode: index:2, mode:1"});
  EXPECT_EQ(NextOutputSize(1), std::make_pair(720u, 576u)) << "TV";

  mark = TmSim_LogNext();
  at = BoardLogSize();
  Brightness(dialog, 255);
  EXPECT_EQ(BoardCommands("QbxSetDisplayVideoBrightness", at),
            Lines{"QbxSetDisplayVideoBrightness: index:2, display:1, percent:100"});
  EXPECT_TRUE(SentToDsp(mark, 1, "BRIS"));
  EXPECT_EQ(NextOutputSize(0), std::make_pair(720u, 576u)) << "the other outputs keep TV";
}

TEST_F(DecodeCardBoardFixture, CancelPutsTheStoredSettingsBackOnTheBoard) {
  Dlg& dialog = MakeDialog(kFourDsps, {CardOutput(0, 0, 4, {0, 1, 2, 3}, 128)});
  ASSERT_EQ(dialog.IsDlgButtonChecked(Dlg::kAssociate), 1);
  Step(dialog, Dlg::kLeftSpin, 1, 10);
  Click(dialog, Dlg::kVga);
  Brightness(dialog, 200);
  EXPECT_EQ(NextOutputSize(0), std::make_pair(800u, 600u));
  const Lines margins = BoardCommands("QbxSetTVMargin");
  ASSERT_FALSE(margins.empty());
  EXPECT_EQ(margins.back(), "QbxSetTVMargin: index:1, 66,18,800,576");

  const size_t at = BoardLogSize();
  dialog.show();
  Click(dialog, Dlg::kCancel);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(BoardCommands("QbxSetTVMargin", at), Lines{"QbxSetTVMargin: index:1, 56,18,800,576"});
  EXPECT_EQ(BoardCommands("QbxSetDisplayVideoBrightness", at),
            Lines{"QbxSetDisplayVideoBrightness: index:1, display:1, percent:50"});
  EXPECT_EQ(BoardCommands("QbxSetVideoOutMode", at), Lines{"QbxSetVideoOutMode: index:1, mode:1"});
  EXPECT_EQ(NextOutputSize(0), std::make_pair(720u, 576u));
}

// "Window 04" on "PlayChannel 02" split in four, its picture pushed 100 right and 100 down
// on the TV: OK writes the file; after the next login the window is the card's and its four
// channels show inside those margins of TV output 1.
TEST_F(DecodeCardBoardFixture, OkWritesTheFileAndTheNextLoginShowsItOnTheTv) {
  Dlg& dialog = MakeDialog(kFourDsps);
  Choose(dialog, Dlg::kWindowList, 3);
  Bind(dialog, 1);
  Choose(dialog, Dlg::kAreaMode, 1);
  Step(dialog, Dlg::kLeftSpin, 1, 100);
  Step(dialog, Dlg::kTopSpin, 1, 100);
  EXPECT_EQ(Margins(dialog), "118 156 800 576");
  SaveShot(dialog, "deccard_bound_window4");
  Click(dialog, Dlg::kOk);
  EXPECT_EQ(Boxes(), Lines{"The new binding of display channels does not take effect until you restart Tavix!"});
  ASSERT_TRUE(fs::exists(config_->VdcConfigFile));
  if (fs::exists("/usr/bin/xmllint")) {
    EXPECT_EQ(std::system(("xmllint --noout '" + config_->VdcConfigFile + "'").c_str()), 0);
  }
  CVdcOutputConfig file;
  ASSERT_EQ(file.Load(config_->VdcConfigFile), 0);
  std::vector<VdcOutputEntry> read;
  ASSERT_EQ(file.GetOutputs(3, read), 0);
  EXPECT_EQ(read[0].displayChannel, 1);
  EXPECT_EQ(read[0].areaType, 4);
  EXPECT_EQ(read[0].left, 156);
  EXPECT_EQ(read[0].top, 118);
  EXPECT_EQ(read[0].vgaOutputPc, 2);
  EXPECT_EQ(Window(3).decodeCard, 0) << "bound only at the next login";

  // The next login: the core reads the operator's file and binds the window.
  ASSERT_EQ(core_->LoadUserConfig(), 0);
  config_->Tavix_AutoInitVDC = 1;
  const size_t at = BoardLogSize();
  ASSERT_EQ(core_->InitDecodeCardAndPublish(&NoProgress, 0), 0);
  EXPECT_EQ(BoardCommands("QbxSetTVMargin", at), Lines{"QbxSetTVMargin: index:2, 156,118,800,576"});
  const VideoWndInfo window = Window(3);
  ASSERT_EQ(window.decodeCard, 1);
  EXPECT_EQ(window.displayChannel, 1);
  ASSERT_EQ(window.pictureCount, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(window.pictures[static_cast<size_t>(k)].decodeCardChannel, 4 + k) << k;

  devsim::DeviceServer& device = StartDevice(4, true);
  AddLoggedIn(device, 1001);
  const intptr_t surface = Surface(3);
  ASSERT_TRUE(playsdk::SetSurfaceSize(surface, 352, 288));
  for (int channel = 0; channel < 4; ++channel) {
    ASSERT_EQ(core_->OpenVideo(1001, channel, 3, surface, nullptr, 0), kOpenDone) << channel;
  }
  ASSERT_TRUE(Await([] {
    for (uint32_t r = 0; r < 4; ++r) {
      TmSimRegionInfo region{};
      if (TmSim_RegionInfo(1, r, &region) != 0 || region.frames < 5) return false;
    }
    return true;
  }, 30000)) << "the four regions of TV output 1 did not all show pictures";
  std::vector<uint8_t> planes(TmSim_ReadOutput(1, TmPixelI420, nullptr, 0, nullptr));
  ASSERT_FALSE(planes.empty());
  TmSimOutputInfo output{};
  TmSim_ReadOutput(1, TmPixelI420, planes.data(), planes.size(), &output);
  ASSERT_EQ(output.width, 720u);
  ASSERT_EQ(output.height, 576u);
  ASSERT_EQ(TmSim_SaveOutputPng(1, (ArtefactFolder("decodecard") / "tv_output1_next_login.png").string().c_str()), 0);
  // 156 of 800 and 118 of 600: the pictures start at x 140 and y 113 of the TV picture.
  EXPECT_NEAR(MeanLuma(planes, output.width, 0, 0, 130, 576), 16.0, 1.0) << "left margin";
  EXPECT_NEAR(MeanLuma(planes, output.width, 0, 0, 720, 104), 16.0, 1.0) << "top margin";
  for (int q = 0; q < 4; ++q) {
    const int x0 = 140 + (q % 2) * 290;
    const int y0 = 113 + (q / 2) * 220;
    EXPECT_GT(MeanLuma(planes, output.width, x0 + 20, y0 + 20, x0 + 270, y0 + 200), 20.0) << "quarter " << q;
  }
}

// No board file: no display channels, nothing bound; a binding stored before is kept.
TEST_F(DecodeCardBoardFixture, WithoutABoardFileThereAreNoChannels) {
  Dlg& dialog = MakeDialog(kNoBoard, {CardOutput(1, 0, 4, {0, 1, 2, 3})});
  int displays = -1;
  int decoders = -1;
  core_->GetDecodeCardInfo(displays, decoders);
  EXPECT_EQ(displays, 0);
  EXPECT_EQ(decoders, 0);
  EXPECT_TRUE(Items(dialog, Dlg::kDisplayChannel).empty());
  Click(dialog, Dlg::kAssociate);
  EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::kAssociate), 0);
  EXPECT_FALSE(Shown(dialog, Dlg::kVga));
  EXPECT_TRUE(Decoders(dialog).empty());
  SaveShot(dialog, "deccard_no_board");
  // Looking at the window whose display channel this card lacks changes nothing of it.
  Choose(dialog, Dlg::kWindowList, 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::kAssociate), 0);
  Choose(dialog, Dlg::kWindowList, 0);
  Click(dialog, Dlg::kOk);
  CVdcOutputConfig file;
  ASSERT_EQ(file.Load(config_->VdcConfigFile), 0);
  std::vector<VdcOutputEntry> read;
  ASSERT_EQ(file.GetOutputs(-1, read), 0);
  ASSERT_EQ(static_cast<int>(read.size()), core_->WindowCount());
  for (const VdcOutputEntry& entry : read) {
    EXPECT_EQ(entry.displayChannel, entry.windowIndex == 1 ? 0 : -1) << entry.windowIndex;
  }
  EXPECT_EQ(read[1], CardOutput(1, 0, 4, {0, 1, 2, 3}));
}

}  // namespace
}  // namespace tavix::test
