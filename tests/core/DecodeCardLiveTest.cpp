// Live video of devsim on the software decode card through the core: a main window bound
// to display channel 0 split in four shows four channels on TV output 0 and its preview
// in the window; sound follows the window; a one-picture card window saves a bitmap.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/decoders/CCardLinkDecodeCardMgr.h"
#include "libs/cardlink/CardLinkTest.h"
#include "libs/qbx/QbxTest.h"
#include "sdk/trimedia/TmSim.h"
#include "tests/core/DecodeCardOutputs.h"
#include "tests/support/Artefacts.h"
#include "tests/support/LiveCoreFixture.h"

namespace tavix::test {
namespace {

// A window surface that keeps the newest picture pushed or played into it.
class PreviewSurface : public playsdk::VideoSurface {
 public:
  explicit PreviewSurface(intptr_t window) : window_(window) {}
  void FrameReady(int32_t port) override {
    std::shared_ptr<const playsdk::VideoFrame> newest;
    while (auto frame = playsdk::TakeFrameFor(port, window_)) newest = std::move(frame);
    if (!newest) return;
    std::lock_guard lock(mutex_);
    last_ = std::move(newest);
    ++pictures_;
  }
  std::shared_ptr<const playsdk::VideoFrame> Last(uint64_t* pictures = nullptr) {
    std::lock_guard lock(mutex_);
    if (pictures != nullptr) *pictures = pictures_;
    return last_;
  }

 private:
  intptr_t window_;
  std::mutex mutex_;
  std::shared_ptr<const playsdk::VideoFrame> last_;
  uint64_t pictures_ = 0;
};

template <typename F>
bool WaitUntil(F done, int ms = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}


std::vector<std::pair<int, int>> g_progress;
int RecordProgress(int done, int total, intptr_t user) {
  if (user == 0x51) g_progress.emplace_back(done, total);
  return 0;
}

// Mean luma of a rectangle of an I420 picture.
double MeanLuma(const std::vector<uint8_t>& planes, uint32_t width, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) sum += planes[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

// How much a BGRA picture varies in a rectangle: a flat colour gives 0.
double Spread(const playsdk::VideoFrame& f, int x0, int y0, int x1, int y1) {
  double sum = 0;
  double squares = 0;
  int n = 0;
  for (int y = y0; y < y1; y += 2) {
    for (int x = x0; x < x1; x += 2) {
      const double g = f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.stride) + static_cast<size_t>(x) * 4 + 1];
      sum += g;
      squares += g * g;
      ++n;
    }
  }
  const double mean = sum / n;
  return squares / n - mean * mean;
}

class DecodeCardLiveTest : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("tavix-card-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const auto board = folder_ / "trimedia.ini";
    std::ofstream(board) << "[Board]\nBoards=1\nType=1\n";
    QbxTest_Shutdown();  // the board layer forgets a processor count read before
    ASSERT_EQ(TmSim_LoadBoardFile(board.string().c_str()), 4u);
  }
  void TearDown() override {
    LiveCoreFixture::TearDown();  // closes the windows' channels, then the core
    for (auto& [window, surface] : previews_) playsdk::UnregisterSurface(window);
    JQ_ReleaseDecDevice();
    QbxTest_Shutdown();
    const auto none = folder_ / "trimedia-none.ini";
    std::ofstream(none) << "[Board]\nBoards=0\n";
    TmSim_LoadBoardFile(none.string().c_str());
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  intptr_t Preview(int index, int width, int height) {
    const intptr_t window = 0x6100 + index;
    auto& surface = previews_[window];
    surface = std::make_unique<PreviewSurface>(window);
    EXPECT_TRUE(playsdk::RegisterSurface(window, surface.get()));
    EXPECT_TRUE(playsdk::SetSurfaceSize(window, width, height));
    return window;
  }

  std::filesystem::path folder_;
  std::map<intptr_t, std::unique_ptr<PreviewSurface>> previews_;
};

TEST_F(DecodeCardLiveTest, AFourPictureCardWindowShowsFourChannelsOnTheTvAndInTheWindow) {
  MakeCore(36);  // the program's own manager over the card library
  config_->Tavix_AutoInitVDC = 1;
  config_->CapturePicDefalutDir = (folder_ / "pictures").string();
  ASSERT_EQ(core_->VdcOutputs().AddOutput(CardOutput(0, 0, 4, {0, 1, 2, 3})), 0);
  ASSERT_EQ(core_->VdcOutputs().AddOutput(CardOutput(1, 1, 1, {4})), 0);
  g_progress.clear();
  ASSERT_EQ(core_->InitDecodeCardAndPublish(&RecordProgress, 0x51), 0);
  EXPECT_EQ(g_progress, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
  int displays = 0;
  int decoders = 0;
  core_->GetDecodeCardInfo(displays, decoders);
  EXPECT_EQ(displays, 4);
  EXPECT_EQ(decoders, 16);
  DisplayChannelInfo info;
  ASSERT_EQ(core_->DecodeCards().GetDisplayChannel(0, info), 0);
  EXPECT_EQ(info.regionCount, 4);
  EXPECT_EQ(info.marginBottom, 576);
  ASSERT_EQ(Window(0).decodeCard, 1);
  ASSERT_EQ(Window(0).pictureCount, 4);
  ASSERT_EQ(Window(1).decodeCard, 1);

  devsim::DeviceServer& dev = StartDevice(5);
  AddLoggedIn(dev, 1001);
  const intptr_t quad = Preview(0, 704, 576);
  for (int channel = 0; channel < 4; ++channel) {
    ASSERT_EQ(core_->OpenVideo(1001, channel, 0, quad, nullptr, 0), kOpenDone) << "channel " << channel;
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Window(0).pictures[static_cast<size_t>(k)].port, k + 1);

  // TV output 0: region r fed by play channel r of the first processor, each moving.
  ASSERT_TRUE(WaitUntil([] {
    for (uint32_t r = 0; r < 4; ++r) {
      TmSimRegionInfo region{};
      if (TmSim_RegionInfo(0, r, &region) != 0 || region.frames < 5) return false;
    }
    return true;
  })) << "the four regions of output 0 did not all show pictures";
  for (uint32_t r = 0; r < 4; ++r) {
    TmSimRegionInfo region{};
    ASSERT_EQ(TmSim_RegionInfo(0, r, &region), 0);
    EXPECT_EQ(region.sourceDsp, 0) << "region " << r;
    EXPECT_EQ(region.sourceChannel, static_cast<int32_t>(r)) << "region " << r;
    EXPECT_EQ(std::vector<int>({region.left, region.top, region.right - region.left, region.bottom - region.top}),
              std::vector<int>({static_cast<int>(r % 2) * 352, static_cast<int>(r / 2) * 288, 352, 288}))
        << "region " << r;
  }
  TmSimOutputInfo output{};
  std::vector<uint8_t> planes(TmSim_ReadOutput(0, TmPixelI420, nullptr, 0, nullptr));
  ASSERT_FALSE(planes.empty());
  TmSim_ReadOutput(0, TmPixelI420, planes.data(), planes.size(), &output);
  const auto tv = folder_ / "tv.png";
  ASSERT_EQ(TmSim_SaveOutputPng(0, (ArtefactFolder("decodecard") / "tv_output0_four_channels.png").string().c_str()), 0);
  ASSERT_EQ(TmSim_SaveOutputPng(0, tv.string().c_str()), 0);
  // Every quarter shows a picture, not the background.
  const int w = static_cast<int>(output.width);
  const int h = static_cast<int>(output.height);
  for (int q = 0; q < 4; ++q) {
    const int x0 = (q % 2) * w / 2;
    const int y0 = (q / 2) * h / 2;
    EXPECT_GT(MeanLuma(planes, output.width, x0 + 20, y0 + 20, x0 + w / 2 - 20, y0 + h / 2 - 20), 20.0) << "quarter " << q;
  }

  // The window shows the four previews in its quarters.
  ASSERT_TRUE(WaitUntil([&] {
    auto last = previews_[quad]->Last();
    if (!last || last->width != 704 || last->height != 576) return false;
    for (int q = 0; q < 4; ++q) {
      const int x0 = (q % 2) * 352;
      const int y0 = (q / 2) * 288;
      if (Spread(*last, x0 + 16, y0 + 16, x0 + 336, y0 + 272) < 20.0) return false;
    }
    return true;
  })) << "the window's preview did not show four pictures";
  {
    auto last = previews_[quad]->Last();
    const QImage image(last->pixels.data(), last->width, last->height, last->stride, QImage::Format_RGB32);
    ASSERT_TRUE(image.save(QString::fromStdString((ArtefactFolder("decodecard") / "window0_preview.png").string())));
  }

  // Sound follows the window: the card's audio preview is the picture's channel.
  auto& manager = dynamic_cast<CCardLinkDecodeCardMgr&>(core_->DecodeCards());
  const intptr_t single = Preview(1, 352, 288);
  ASSERT_EQ(core_->OpenVideo(1001, 4, 1, single, nullptr, 0), kOpenDone);
  const int handle = Window(1).pictures[0].port;
  EXPECT_EQ(handle, 5);
  EXPECT_EQ(core_->SetWindowSound(1, 1), 0);
  EXPECT_EQ(manager.AudioPreviewChannel(), handle);
  EXPECT_EQ(core_->SetWindowSound(1, 0), 0);
  EXPECT_EQ(manager.AudioPreviewChannel(), 0);

  // A picture of the one-picture card window is a bitmap of the preview picture: the DSP
  // was asked for the window's size; what it sends depends on its PC-screen buffer.
  int askedWidth = 0;
  int askedHeight = 0;
  ASSERT_EQ(CardLinkTest_PcScreenSize(handle, &askedWidth, &askedHeight), 1);
  EXPECT_EQ(askedWidth, 352);
  EXPECT_EQ(askedHeight, 288);
  int pw = 0;
  int ph = 0;
  ASSERT_TRUE(WaitUntil([&] { return JQ_GetPictureSize(handle, &pw, &ph) == 0 && pw > 0 && ph > 0; }))
      << "no preview picture";
  const std::string path = core_->CapturePicture(1);
  ASSERT_FALSE(path.empty());
  std::ifstream file(path, std::ios::binary);
  char magic[2] = {};
  file.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
  const uintmax_t rowBytes = (static_cast<uintmax_t>(pw) * 3 + 3) / 4 * 4;
  EXPECT_EQ(std::filesystem::file_size(path), 54 + rowBytes * static_cast<uintmax_t>(ph));
  const QImage bitmap(QString::fromStdString(path), "BMP");
  ASSERT_FALSE(bitmap.isNull());
  EXPECT_EQ(bitmap.width(), pw);
  EXPECT_EQ(bitmap.height(), ph);
  ASSERT_TRUE(bitmap.save(QString::fromStdString((ArtefactFolder("decodecard") / "window1_snapshot.png").string())));
  EXPECT_TRUE(core_->CapturePicture(0).empty()) << "a four-picture window has no one picture to save";

  // Closing gives the channels back: the card opens them again.
  EXPECT_EQ(core_->CloseVideo(0, -1, 0), 0);
  EXPECT_EQ(Window(0).pictures[0].port, -1);
  EXPECT_EQ(core_->OpenVideo(1001, 2, 0, quad, nullptr, 0), kOpenDone);
  EXPECT_EQ(Window(0).pictures[0].port, 1);

  // The card goes with the core: its threads end before the process does.
  for (int index = 0; index < core_->WindowCount(); ++index) core_->CloseVideo(index, -1, 0);
  core_.reset();
  JqVersion version{};
  EXPECT_EQ(JQ_GetVersion(&version), JQ_ERR_NOT_INITIALISED);
}

}  // namespace
}  // namespace tavix::test
