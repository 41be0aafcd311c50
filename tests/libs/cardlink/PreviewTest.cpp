// The PC preview and snapshots: rectangles in a window, the PC picture size asked of the
// DSP, surface formats read back by their own layout, raw pictures, BMP files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "tests/libs/cardlink/CardLinkRig.h"
#include "tests/support/Artefacts.h"

namespace tavix::cardlink::test {
namespace preview_test {
namespace {

// A 24-bit BMP of a BGRA picture, for looking at the preview.
void WriteBgraBmp(const std::filesystem::path& path, const std::vector<uint8_t>& bgra, int w, int h) {
  // BMP rows are padded to a multiple of four bytes: 350 pixels take 1050 bytes and get 1052,
  // while 700 take 2100 and need no padding.
  const int row = (w * 3 + 3) & ~3;
  std::vector<uint8_t> file(54 + static_cast<size_t>(row) * h, 0);
  // Writes the n low bytes of v, lowest first, as BMP header fields require.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()), 4);
  // The pixels start after the 14-byte file header and the 40-byte info header.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  // With a positive height BMP stores the bottom row first, so row y goes to h - 1 - y. The fourth
  // byte of each source pixel is dropped.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        file[54 + static_cast<size_t>(h - 1 - y) * row + static_cast<size_t>(x) * 3 + c] =
            bgra[(static_cast<size_t>(y) * w + x) * 4 + c];
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// Standard deviation of the green bytes in a rectangle whose x1 and y1 are exclusive. A flat area
// gives 0 and a real picture clearly more. The rectangle must not be empty, since the sums are
// divided by the pixel count.
double Spread(const std::vector<uint8_t>& bgra, int w, int x0, int y0, int x1, int y1) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double g = bgra[(static_cast<size_t>(y) * w + x) * 4 + 1];
      sum += g;
      sq += g * g;
      ++n;
    }
  const double mean = sum / n;
  // Rounding can push the variance of a flat area slightly below zero, and the square root would
  // then be NaN.
  return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

// Starts each test with sixteen channels and channel 0 open, without a window attached, so that
// each test chooses its own window and size.
class CardPreview : public CardLink {
 protected:
  void SetUp() override {
    CardLink::SetUp();
    ASSERT_EQ(Init(), 16);
    ASSERT_EQ(JQ_ChannelOpen(0, &handle), 0);
  }
  void TickBoardClocks() {
    for (int t = 0; t < 4; ++t) QbxTest_TickChannelClock(t);
  }
  int handle = 0;
};

TEST_F(CardPreview, ChannelInTheUpperLeftQuarterOfItsWindow) {
  const JQ_Window window = 0x7001;
  CardLinkTest_SetWindowArea(window, 0, 0, 700, 500, 1);
  JqDisplayPara para{};
  EXPECT_EQ(JQ_GetDisplayPara(handle, &para), JQ_ERR_NO_DSP) << "no window yet";
  int w = 0, h = 0;
  EXPECT_EQ(JQ_GetPictureSize(handle, &w, &h), JQ_ERR_NO_SURFACE);
  EXPECT_EQ(JQ_InitDirectDraw3(0, handle, 0), JQ_ERR_ARGUMENT);
  ASSERT_EQ(JQ_InitDirectDraw3(window, handle, 0), 0);
  EXPECT_EQ(JQ_InitDirectDraw3(window, handle, 0), 0) << "the same window again";
  EXPECT_EQ(JQ_InitDirectDraw3(0x7002, handle, 0), JQ_ERR_REFUSED) << "another window";

  // The rectangle is given in units of a 704 x 576 picture, so 352 x 288 is half of each side
  // whatever the window's size: 350 x 250 pixels in this window.
  JqDisplayPara quarter{1, 0, 0, 0, 352, 288, 0};
  ASSERT_EQ(JQ_SetDisplayPara2(handle, &quarter), 0);
  ASSERT_EQ(CardLinkTest_PcScreenSize(handle, &w, &h), 1);
  // 350 pixels are rounded up to the next multiple of 16 as well, 22 * 16 = 352.
  EXPECT_EQ(w, 352);
  EXPECT_EQ(h, 256) << "250 rounded up to a multiple of 16";
  QbxPlayUpdatePcScreen();  // the board layer's picture updater applies the size
  TmSimChannelInfo ci{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  EXPECT_EQ(ci.pcWidth, 352u);
  EXPECT_EQ(ci.pcHeight, 256u);
  ASSERT_EQ(JQ_GetDisplayPara(handle, &para), 0);
  EXPECT_EQ(para.x, 0);
  EXPECT_EQ(para.y, 0);
  // The rectangle is reported in exact window pixels. Only the size asked of the DSP is rounded.
  EXPECT_EQ(para.width, 350);
  EXPECT_EQ(para.height, 250);
  // 705 is one unit wider than the full picture of 704.
  JqDisplayPara wide{1, 0, 0, 0, 705, 288, 0};
  EXPECT_EQ(JQ_SetDisplayPara2(handle, &wide), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetDisplayPara2(handle, nullptr), JQ_ERR_ARGUMENT);

  ASSERT_EQ(JQ_OpenStream(handle, 0, 0), 0);
  for (int i = 0; i < 8; ++i) {
    FeedDevsim(handle, 8);
    TickBoardClocks();
  }
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  EXPECT_GT(ci.pcPictures, 0u);
  int cw = 0, chh = 0;
  // The first call passes no buffer and only returns the number of bytes needed; the call after it
  // fills the canvas.
  std::vector<uint8_t> canvas(static_cast<size_t>(CardLinkTest_ReadWindow(window, nullptr, 0, &cw, &chh)));
  ASSERT_EQ(cw, 700);
  ASSERT_EQ(chh, 500);
  CardLinkTest_ReadWindow(window, canvas.data(), static_cast<int>(canvas.size()), &cw, &chh);
  EXPECT_GT(Spread(canvas, cw, 0, 0, 350, 250), 10.0) << "the picture fills the quarter";
  // Starts at 360, ten pixels clear of the quarter's right edge at 350.
  EXPECT_EQ(Spread(canvas, cw, 360, 0, 700, 500), 0.0) << "nothing else is drawn";
  WriteBgraBmp(tavix::test::ArtefactFolder("cardlink") / "preview-quarter.bmp", canvas, cw, chh);

  // The snapshot: size, picture, BMP.
  ASSERT_EQ(JQ_GetPictureSize(handle, &w, &h), 0);
  EXPECT_EQ(w, 352);
  EXPECT_EQ(h, 256);
  EXPECT_EQ(JQ_GetPictureSize(handle, nullptr, &h), JQ_ERR_ARGUMENT);
  // One byte of luma per pixel and two quarter-size chroma planes: 352 * 256 * 3 / 2 = 135168
  // bytes. One byte less is refused.
  std::vector<uint8_t> picture(static_cast<size_t>(w * h * 3 / 2));
  EXPECT_EQ(JQ_GetYV12Image(handle, picture.data(), static_cast<int>(picture.size()) - 1), JQ_ERR_ARGUMENT);
  ASSERT_EQ(JQ_GetYV12Image(handle, picture.data(), static_cast<int>(picture.size())), 0);
  const auto bmp = tavix::test::ArtefactFolder("cardlink") / "snapshot.bmp";
  ASSERT_EQ(JQ_ConvertToBmpFile(picture.data(), static_cast<int>(picture.size()), w, h, bmp.string().c_str(), 0), 0);
  // A row takes 352 * 3 = 1056 bytes, already a multiple of four, so no padding adds to the size.
  EXPECT_EQ(std::filesystem::file_size(bmp), 54u + 352u * 256u * 3u);

  // The window shrinks: the next picture asks the DSP for pictures of the new size.
  CardLinkTest_SetWindowArea(window, 0, 0, 352, 288, 1);
  FeedDevsim(handle, 8);
  TickBoardClocks();
  CardLinkTest_Tick();  // the pacer asks for the new size
  ASSERT_EQ(CardLinkTest_PcScreenSize(handle, &w, &h), 1);
  // Half of 352 x 288 is 176 x 144, and both are multiples of 16, so nothing is rounded this time.
  // The quarter was not set again: the rectangle follows the window.
  EXPECT_EQ(w, 176);
  EXPECT_EQ(h, 144);

  // Hidden with enable 0: the DSP is asked for no pictures.
  JqDisplayPara off{0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(JQ_SetDisplayPara2(handle, &off), 0);
  ASSERT_EQ(CardLinkTest_PcScreenSize(handle, &w, &h), 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(JQ_ReleaseDirectDraw(), 0);
  // After the release the channel answers as it did before it had a window.
  EXPECT_EQ(JQ_GetDisplayPara(handle, &para), JQ_ERR_NO_DSP);
  EXPECT_EQ(JQ_GetPictureSize(handle, &w, &h), JQ_ERR_NO_SURFACE);
}

TEST_F(CardPreview, WindowPixelsAndTiles) {
  const JQ_Window window = 0x7101;
  CardLinkTest_SetWindowArea(window, 10, 20, 700, 500, 1);
  ASSERT_EQ(JQ_InitDirectDraw3(window, handle, 0), 0);
  JqDisplayPara quarter{1, 0, 0, 0, 352, 288, 0};
  ASSERT_EQ(JQ_SetDisplayPara2(handle, &quarter), 0);
  JqDisplayPara p{};
  ASSERT_EQ(JQ_GetDisplayPara(handle, &p), 0);
  // Positions include the window's own origin, so the upper-left quarter begins at (10, 20) and
  // not at (0, 0).
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  // The same size in pixels keeps the width in picture units: the lower-right quarter.
  JqDisplayPara moved{1, 0, 360, 270, 350, 250, 0};
  ASSERT_EQ(JQ_SetDisplayPara(handle, &moved), 0);
  ASSERT_EQ(JQ_GetDisplayPara(handle, &p), 0);
  EXPECT_EQ(p.x, 360);
  EXPECT_EQ(p.y, 270);
  EXPECT_EQ(p.width, 350);
  EXPECT_EQ(p.height, 250);
  CardLinkTest_SetWindowArea(window, 0, 0, 0, 0, 1);
  EXPECT_EQ(JQ_SetDisplayPara(handle, &moved), JQ_ERR_ARGUMENT) << "no client area";
  ASSERT_EQ(JQ_ReleaseDirectDraw(), 0);

  // One window for all sixteen channels: 4 x 4 tiles of 176 x 144.
  const JQ_Window all = 0x7102;
  CardLinkTest_SetWindowArea(all, 0, 0, 704, 576, 1);
  ASSERT_EQ(JQ_InitDirectDraw(all, 0), 0);
  EXPECT_EQ(JQ_InitDirectDraw(all, 0), JQ_ERR_REFUSED) << "windows already set";
  ASSERT_EQ(JQ_GetDisplayPara(6, &p), 0);  // index 5: column 1, row 1
  EXPECT_EQ(p.x, 176);
  EXPECT_EQ(p.y, 144);
  EXPECT_EQ(p.width, 176);
  EXPECT_EQ(p.height, 144);
  ASSERT_EQ(JQ_ReleaseDirectDraw(), 0);

  // One window for the channels of DSP 2: the first gets the whole window.
  ASSERT_EQ(JQ_InitDirectDraw2(all, 1, 0), 0);
  // DSP index 1 owns channels 4 to 7, which are handles 5 to 8. Handle 5 gets the full width and
  // handle 6 a width of 0.
  ASSERT_EQ(JQ_GetDisplayPara(5, &p), 0);
  EXPECT_EQ(p.width, 704);
  ASSERT_EQ(JQ_GetDisplayPara(6, &p), 0);
  EXPECT_EQ(p.width, 0);
  // The card has four DSPs, so index 9 does not exist.
  EXPECT_EQ(JQ_InitDirectDraw2(all, 9, 0), JQ_ERR_NO_DSP);
}

// A planar 352 x 288 picture whose chroma is the same for both rows of each pair, so that
// every surface format keeps it exactly.
std::vector<uint8_t> TestPicture() {
  const int w = 352, h = 288;
  std::vector<uint8_t> p(static_cast<size_t>(w * h * 3 / 2));
  // Luma runs from 16 to 235 and changes along both axes, so a shifted or wrongly strided row
  // would not match.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(16 + (x + 2 * y) % 220);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      // The first chroma plane, from byte 101376, changes only by row and the second, from byte
      // 126720, only by column. Swapped planes would therefore be noticed.
      p[static_cast<size_t>(w * h + y * (w / 2) + x)] = static_cast<uint8_t>(40 + y % 180);
      p[static_cast<size_t>(w * h * 5 / 4 + y * (w / 2) + x)] = static_cast<uint8_t>(60 + x % 170);
    }
  return p;
}

TEST_F(CardPreview, RawPicturesReadBackByEverySurfaceFormat) {
  const JQ_Window window = 0x7201;
  CardLinkTest_SetWindowArea(window, 0, 0, 704, 576, 1);
  ASSERT_EQ(JQ_OpenStream(handle, 0, 0), 0);
  ASSERT_EQ(JQ_SetRawPlayMode(handle, 1), 0);
  ASSERT_EQ(JQ_UpdateVideoFormat(handle, 352, 288, 25, 0), 0);
  const auto picture = TestPicture();
  struct Case {
    // A bit mask of the surface formats that cannot be made: 1 rules out format 0, 3 rules out
    // formats 0 and 1, and 7 leaves none.
    int refused;
    int format;
  } cases[] = {{0, 0}, {1, 1}, {3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // Set before the window is attached, so that the refusal already holds when the surface is
    // made.
    CardLinkTest_SetSurfaceFault(CardLinkFaultFormats, c.refused);
    ASSERT_EQ(JQ_InitDirectDraw3(window, handle, 0), 0);
    JqDisplayPara full{1, 0, 0, 0, 704, 576, 0};
    ASSERT_EQ(JQ_SetDisplayPara2(handle, &full), 0);
    ASSERT_EQ(JQ_InputRawData(handle, picture.data(), static_cast<int>(picture.size())), 0);
    CardLinkTest_Tick();
    EXPECT_EQ(CardLinkTest_SurfaceFormat(handle), c.format);
    std::vector<uint8_t> back(picture.size());
    ASSERT_EQ(JQ_GetYV12Image(handle, back.data(), static_cast<int>(back.size())), 0);
    EXPECT_TRUE(back == picture) << "the picture comes back as it went in";
    // Lets go of the surface, so that the next row has to make one in its own format.
    ASSERT_EQ(JQ_ReleaseDirectDraw(), 0);
  }
  // No format can be made: nothing is shown, no surface is held.
  CardLinkTest_SetSurfaceFault(CardLinkFaultFormats, 7);
  ASSERT_EQ(JQ_InitDirectDraw3(window, handle, 0), 0);
  ASSERT_EQ(JQ_InputRawData(handle, picture.data(), static_cast<int>(picture.size())), 0);
  CardLinkTest_Tick();
  int w = 0, h = 0;
  // With no surface ever made the answer is JQ_ERR_ARGUMENT, while a lost surface below gives
  // JQ_ERR_NO_SURFACE.
  EXPECT_EQ(JQ_GetPictureSize(handle, &w, &h), JQ_ERR_ARGUMENT);
  CardLinkTest_SetSurfaceFault(CardLinkFaultFormats, 0);
  // A lost surface is restored: one lock fails, the next works.
  ASSERT_EQ(JQ_InputRawData(handle, picture.data(), static_cast<int>(picture.size())), 0);
  CardLinkTest_Tick();
  CardLinkTest_SetSurfaceFault(CardLinkFaultLost, 1);
  EXPECT_EQ(JQ_GetPictureSize(handle, &w, &h), JQ_ERR_NO_SURFACE);
  // The failed call has restored the surface on its way out, so callers can simply try again.
  EXPECT_EQ(JQ_GetPictureSize(handle, &w, &h), 0);
  EXPECT_EQ(w, 352);
  // Lost with a changed display mode: the surface is made anew, in the first format.
  CardLinkTest_SetSurfaceFault(CardLinkFaultFormats, 1);
  CardLinkTest_SetSurfaceFault(CardLinkFaultLost, 1);
  CardLinkTest_SetSurfaceFault(CardLinkFaultModeChange, 1);
  EXPECT_EQ(JQ_GetPictureSize(handle, &w, &h), JQ_ERR_NO_SURFACE);
  EXPECT_EQ(CardLinkTest_SurfaceFormat(handle), 1) << "remade in the first format that can be made";
  CardLinkTest_SetSurfaceFault(CardLinkFaultFormats, 0);
}

TEST_F(CardPreview, PackedRawPicturesKeepTheirChroma) {
  // 16 x 4 YUYV: U grows down the rows, V across the pixel pairs.
  const int w = 16, h = 4;
  const JQ_Window window = 0x7301;
  CardLinkTest_SetWindowArea(window, 0, 0, 704, 576, 1);
  ASSERT_EQ(JQ_OpenStream(handle, 0, 0), 0);
  ASSERT_EQ(JQ_SetRawPlayMode(handle, 1), 0);
  // The last argument is 2 for packed pictures, where the planar tests pass 0.
  ASSERT_EQ(JQ_UpdateVideoFormat(handle, w, h, 25, 2), 0);
  ASSERT_EQ(JQ_InitDirectDraw3(window, handle, 0), 0);
  JqDisplayPara full{1, 0, 0, 0, 704, 576, 0};
  ASSERT_EQ(JQ_SetDisplayPara2(handle, &full), 0);
  std::vector<uint8_t> packed(static_cast<size_t>(w * h * 2));
  for (int r = 0; r < h; ++r)
    for (int g = 0; g < w / 2; ++g) {
      // Four bytes describe two neighbouring pixels as Y, U, Y, V, so a row of 16 pixels takes 32
      // bytes.
      uint8_t* px = packed.data() + r * w * 2 + g * 4;
      // The two luma values differ, so a swap within the pair would show.
      px[0] = 100;
      // The rows get U values of 60, 80, 100 and 120. The planar picture has one chroma row for
      // two picture rows, hence (60 + 80) / 2 = 70 and (100 + 120) / 2 = 110.
      px[1] = static_cast<uint8_t>(60 + 20 * r);
      px[2] = 101;
      px[3] = static_cast<uint8_t>(90 + g);
    }
  ASSERT_EQ(JQ_InputRawData(handle, packed.data(), static_cast<int>(packed.size())), 0);
  CardLinkTest_Tick();
  std::vector<uint8_t> back(static_cast<size_t>(w * h * 3 / 2));
  ASSERT_EQ(JQ_GetYV12Image(handle, back.data(), static_cast<int>(back.size())), 0);
  EXPECT_EQ(back[0], 100);
  EXPECT_EQ(back[1], 101);
  // Luma fills 64 bytes. The U plane follows with 8 x 2 bytes, and V begins at byte 80.
  const uint8_t* u = back.data() + w * h;
  const uint8_t* v = u + (w / 2) * (h / 2);
  for (int g = 0; g < w / 2; ++g) {
    EXPECT_EQ(u[g], 70) << "rows 0 and 1 averaged";
    EXPECT_EQ(u[w / 2 + g], 110) << "rows 2 and 3 averaged";
    EXPECT_EQ(v[g], 90 + g) << "each pair keeps its own V";
  }
}

TEST_F(CardPreview, RawPicturesReachTheRoutedRegion) {
  ASSERT_EQ(JQ_OpenStream(handle, 0, 0), 0);
  // The region is routed while the channel still plays a stream, so switching to raw mode has to
  // carry an existing route over.
  ASSERT_EQ(JQ_SetDecoderVideoExtOutput(0, 0, 1, 0, 0, 0), 0);
  ASSERT_EQ(JQ_SetRawPlayMode(handle, 1), 0) << "the route moves to the raw-play channel";
  ASSERT_EQ(JQ_UpdateVideoFormat(handle, 352, 288, 25, 0), 0);
  std::vector<uint8_t> grey(352 * 288 * 3 / 2, 128);
  // Only the luma part becomes 180. The chroma stays at the neutral 128, so the picture is a plain
  // grey.
  std::fill(grey.begin(), grey.begin() + 352 * 288, 180);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(JQ_InputRawData(handle, grey.data(), static_cast<int>(grey.size())), 0);
    CardLinkTest_Tick();
    TmSim_Step(40);
  }
  TmSimOutputInfo info{};
  // Sizes the buffer with a call that has none, then reads the output into it.
  std::vector<uint8_t> planes(TmSim_ReadOutput(0, TmPixelI420, nullptr, 0, &info));
  TmSim_ReadOutput(0, TmPixelI420, planes.data(), planes.size(), &info);
  // Averages the luma of a 500 x 300 area inside the region, away from its edges. The tolerance of
  // 3 leaves room for small changes on the way to the output.
  double sum = 0;
  for (uint32_t y = 100; y < 400; ++y)
    for (uint32_t x = 100; x < 600; ++x) sum += planes[y * info.width + x];
  EXPECT_NEAR(sum / (300.0 * 500.0), 180.0, 3.0);
  ASSERT_EQ(JQ_SetRawPlayMode(handle, 0), 0);
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  EXPECT_EQ(region.sourceChannel, 0) << "the play channel has the region again";
}


// Eight channels need a grid of three by three, with one tile left empty. A tile is 704 / 3 = 234
// pixels wide, rounded down, and 576 / 3 = 192 high. Handle 8 is index 7, so column 1 and row 2
// put it at (234, 384).
TEST_F(CardLink, EightChannelsTileThreeByThree) {
  ASSERT_EQ(Init("[Board]\nBoards=2\nType=0\n"), 8);
  const JQ_Window window = 0x7401;
  CardLinkTest_SetWindowArea(window, 0, 0, 704, 576, 1);
  ASSERT_EQ(JQ_InitDirectDraw(window, 0), 0);
  struct Case {
    int handle, x, y;
  } cases[] = {{1, 0, 0}, {3, 468, 0}, {4, 0, 192}, {8, 234, 384}};
  for (const auto& c : cases) {
    JqDisplayPara p{};
    ASSERT_EQ(JQ_GetDisplayPara(c.handle, &p), 0);
    EXPECT_EQ(p.x, c.x) << c.handle;
    EXPECT_EQ(p.y, c.y) << c.handle;
    EXPECT_EQ(p.width, 234) << c.handle;
    EXPECT_EQ(p.height, 192) << c.handle;
  }
  EXPECT_EQ(JQ_GetDisplayPara(9, nullptr), JQ_ERR_ARGUMENT);
}

}  // namespace
}  // namespace preview_test
}  // namespace tavix::cardlink::test
