// The whole program with the software decode card (tests/system/ProgramFixture.h): a board
// file of four type-1 processors writing its TV outputs as PNGs, "VDCConfig.xml" binding
// window 0 to TV output 0, and the decode-card switch on. After the login window 0's
// channel shows on TV output 0 (its PNG) and as the preview in window 0 of the grid.
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "View/decoders/CDecodeCardManageDlg.h"
#include "app/CBottomBar.h"
#include "app/CProgressDlg.h"
#include "libs/cardlink/CardLink.h"
#include "libs/qbx/QbxTest.h"
#include "sdk/trimedia/TmSim.h"
#include "tests/support/SkinProgram.h"
#include "tests/system/ProgramFixture.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;
namespace fs = std::filesystem;

// How much the green channel of an image varies: a flat picture gives 0.
double Spread(const QImage& image) {
  double sum = 0;
  double squares = 0;
  int n = 0;
  for (int y = 0; y < image.height(); y += 4) {
    for (int x = 0; x < image.width(); x += 4) {
      const double g = qGreen(image.pixel(x, y));
      sum += g;
      squares += g * g;
      ++n;
    }
  }
  if (n == 0) return 0;
  const double mean = sum / n;
  return squares / n - mean * mean;
}

class DecodeCardSystemTest : public test::ProgramFixture {
 protected:
  void SetUp() override {
    outputs_ = test::MakeTempDir("card-outputs");
    const std::string board = Config().ProgramDir + "trimedia.ini";
    std::ofstream(board) << "[Board]\nBoards=1\nType=1\n[Outputs]\nFolder=" << outputs_ << "\n";
    QbxTest_Shutdown();  // the board layer forgets a processor count read before
    ASSERT_EQ(TmSim_LoadBoardFile(board.c_str()), 4u);
    // Window 0 on TV output 0, one region fed by decode channel 0.
    CVdcOutputConfig store;
    VdcOutputEntry output;
    output.windowIndex = 0;
    output.displayChannel = 0;
    output.areaType = 1;
    output.decodeChannel[0] = 0;
    output.left = 56;
    output.top = 18;
    output.right = 800;
    output.bottom = 576;
    output.brightness = 128;
    ASSERT_EQ(store.AddOutput(output), 0);
    ASSERT_EQ(store.Save(Config().VdcConfigFile), 0);
    platform::WritePrivateProfileString("Login_Info", "Tavix_AutoInitVDC", "1", Config().ProgramDir + "UserLogin.ini");
    // The decode-card dialog's area-mode pictures, as the program folder ships them.
    for (const char* mode : {"1", "4", "9", "16"}) {
      const std::string name = std::string("VDC_OutPutMode_") + mode + ".bmp";
      std::error_code ec;
      fs::copy_file(test::kBuiltResources / name, fs::path(Config().ProgramDir) / name, ec);
      EXPECT_FALSE(ec) << name;
    }
  }
  void TearDown() override {
    if (dlg_ && !dlg_->Ended()) {
      dlg_->ExitProgram();
      dlg_->OnDestroy();
    }
    dlg_.reset();
    JQ_ReleaseDecDevice();
    QbxTest_Shutdown();
    const std::string none = outputs_ + "/trimedia-none.ini";
    std::ofstream(none) << "[Board]\nBoards=0\n";
    TmSim_LoadBoardFile(none.c_str());
  }
  std::string outputs_;
};

// Counts events of one type (showings, paints) of the windows of one name, application-wide.
class EventCounter : public QObject {
 public:
  EventCounter(QString name, QEvent::Type type) : name_(std::move(name)), type_(type) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_ && watched->objectName() == name_) ++count;
    return QObject::eventFilter(watched, event);
  }
  int count = 0;

 private:
  QString name_;
  QEvent::Type type_;
};

TEST_F(DecodeCardSystemTest, WindowZerosChannelShowsOnTvOutputZeroAndInTheGrid) {
  ASSERT_TRUE(started_);
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  // The progress dialog is up while the card starts, and gone after.
  auto progressShows = std::make_unique<EventCounter>("CProgressDlg", QEvent::Show);
  ASSERT_TRUE(dlg_->OnInitDialog());
  EXPECT_EQ(progressShows->count, 1);
  progressShows.reset();
  QWidget* progress = dlg_->Panels().progress->Window();
  EXPECT_FALSE(progress->isVisible());
  EXPECT_TRUE(Await([&] { return static_cast<CProgressDlg*>(progress)->Progress() >= 10; }, 5000));
  EXPECT_FALSE(dlg_->windowTitle().startsWith(QString::fromStdString(Tr("Loading..."))))
      << dlg_->windowTitle().toStdString();
  int displays = 0;
  int decoders = 0;
  Core().GetDecodeCardInfo(displays, decoders);
  EXPECT_EQ(displays, 4);
  EXPECT_EQ(decoders, 16);
  VideoWndInfo window;
  ASSERT_EQ(Core().GetWindowInfo(0, window), 0);
  EXPECT_EQ(window.decodeCard, 1);
  EXPECT_EQ(window.displayChannel, 0);

  // The last monitor state reopens device 1001's channel 0 in window 0, on the card.
  EXPECT_TRUE(Await([&] { return Core().GetDevice(1001).loggedIn == 1; }, 20000));
  EXPECT_TRUE(Await([&] {
    TmSimRegionInfo region{};
    return TmSim_RegionInfo(0, 0, &region) == 0 && region.frames > 10;
  }, 30000)) << "TV output 0 shows no pictures";
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  EXPECT_EQ(region.sourceDsp, 0);
  EXPECT_EQ(region.sourceChannel, 0);

  // The board's PNG of output 0, written twice a second, shows the moving picture.
  const fs::path png = fs::path(outputs_) / "output-0.png";
  QImage tv;
  EXPECT_TRUE(Await([&] {
    tv = QImage(QString::fromStdString(png.string()));
    return !tv.isNull() && Spread(tv) > 100;
  }, 10000)) << png;
  ASSERT_FALSE(tv.isNull());
  EXPECT_EQ(tv.size(), QSize(720, 576)) << "the stored output mode is TV";
  EXPECT_TRUE(tv.save(QString::fromStdString(ArtefactDir("decodecard") + "/tv_output0.png")));

  // Window 0 of the grid shows the preview.
  EXPECT_TRUE(Await([&] { return Grid().Window(0)->PicturesShown() > 0; }, 20000));
  dlg_->setGeometry(0, 0, 1600, 1000);
  Await([] { return false; }, 500);
  const QImage cell = Grid().Window(0)->grab().toImage();
  EXPECT_GT(Spread(cell), 100) << "window 0 shows no picture";
  EXPECT_TRUE(cell.save(QString::fromStdString(ArtefactDir("decodecard") + "/window0.png")));
  EXPECT_TRUE(dlg_->grab().toImage().save(QString::fromStdString(ArtefactDir("decodecard") + "/main_window.png")));

  // With the card the main menu's decode-card entry opens the bottom bar's dialog, which
  // shows window 1 on the first of the card's four TV outputs.
  EXPECT_EQ(dlg_->OnMenuCommand(kCmdDecCardConfig), 0);
  auto* bar = dynamic_cast<CBottomBar*>(dlg_->Panels().bottomBar.get());
  ASSERT_NE(bar, nullptr);
  CDecodeCardManageDlg* card = bar->DecodeCardManageDialog();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->IsDlgButtonChecked(CDecodeCardManageDlg::kAssociate), 1);
  EXPECT_EQ(card->GetItemText(CDecodeCardManageDlg::kDisplayChannel), Tr("PlayChannel") + " 01");
  EXPECT_EQ(card->Item<QComboBox>(CDecodeCardManageDlg::kDisplayChannel)->count(), 4);
  EXPECT_EQ(fs::path(card->ModePicture()).filename(), "VDC_OutPutMode_1.bmp");
  EXPECT_TRUE(card->grab().toImage().save(QString::fromStdString(ArtefactDir("decodecard") + "/decodecard_dialog.png")));
  card->OnCancel();
}

TEST_F(DecodeCardSystemTest, AStartWhoseProcessorNeverAnswersLeavesTheMainWindowAnswering) {
  ASSERT_TRUE(started_);
  // Processor 0 stays silent at its first start: the library waits for it (its waits cut
  // here to a hundredth) and starts it again, which it answers.
  const uint32_t wait = QbxTest_SetWaitPercent(1);
  TmSim_SetFault(0, TmFaultSilent, 2);  // silent through the first start, ended by the second
  QueueAdminLogin();
  dlg_ = MakeMainDlg();
  // The panels are made by OnInitDialog: the dialog is looked up when the timer runs.
  auto progress = [&]() -> CProgressDlg* {
    return dlg_->Panels().progress ? static_cast<CProgressDlg*>(dlg_->Panels().progress->Window()) : nullptr;
  };
  int ticks = 0;
  std::vector<int> values;
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    CProgressDlg* shown = progress();
    if (shown && shown->isVisible() && (values.empty() || values.back() != shown->Progress())) {
      values.push_back(shown->Progress());
      if (values.size() == 3) {
        EXPECT_TRUE(shown->grab().toImage().save(QString::fromStdString(ArtefactDir("decodecard") + "/progress.png")));
      }
    }
  });
  EventCounter paints("CProgressDlg", QEvent::Paint);
  tick.start();
  ASSERT_TRUE(dlg_->OnInitDialog());
  tick.stop();
  QbxTest_SetWaitPercent(wait);
  EXPECT_GT(paints.count, 1) << "the progress dialog painted while the card started";
  EXPECT_GT(ticks, 2) << "the UI thread answered its timer while the card started";
  EXPECT_GT(values.size(), 2u) << "the progress dialog showed the start moving";
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_FALSE(progress()->isVisible());
  int displays = 0;
  int decoders = 0;
  Core().GetDecodeCardInfo(displays, decoders);
  EXPECT_EQ(displays, 4) << "the processor answered at its second start";
  EXPECT_EQ(decoders, 16);
}

}  // namespace
}  // namespace tavix
