// The skin base: picture loading through the bitmap cache, the missing-picture box,
// dialog sizing, control set-up from the backgrounds, window shape and nine-part painting.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/MessageBox.h"
#include "tests/ui/SkinTestSupport.h"
#include "ui/CLoadBmpEx.h"
#include "ui/CStateLamp.h"
#include "ui/base/BitmapCache.h"
#include "ui/base/ImageFiles.h"
#include "ui/kit/CDialogControls.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace {

using test::SkinFiles;

// Every box must be scripted: a box answered by default fails the test.
class SkinBaseTest : public ::testing::Test {
 protected:
  // An answer that was queued but never used is not noticed here, so the tests that queue one also
  // count the boxes that were opened.
  void TearDown() override {
    for (const ui::ModalCall& call : script.Calls()) EXPECT_FALSE(call.defaulted) << "unscripted box: " << call.text;
  }
  ui::ScriptedModalService script;
  ui::ScopedModalService scope{&script};
};

// RGB32 has no alpha to vary, so pixels read back can be compared directly with qRgb values.
QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Creates the parent directories first, which the deeply nested path of the long-path test relies
// on, and overwrites an existing file. A failed save is reported with EXPECT because ASSERT cannot
// be used in a function that returns a value.
std::string WriteBmp(const std::filesystem::path& path, const QImage& image) {
  std::filesystem::create_directories(path.parent_path());
  EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "BMP")) << path;
  return path.string();
}

// A skin without controls. The counter shows whether the base reached the control set-up step and
// how often.
class EmptySkin : public CLoadBmp {
 public:
  void Load() override { ++loads; }
  int loads = 0;
};

TEST_F(SkinBaseTest, CacheLoadsAPathOnceAndSharesIt) {
  const auto dir = test::MakeTempDir("cache");
  const std::string path = WriteBmp(dir / "Back.bmp", Solid(4, 4, qRgb(10, 20, 30)));
  QImage first, second, bypass;
  // Fills the cache entry that the next load has to find. The file is overwritten in between, so
  // the colour tells memory from disk.
  ASSERT_TRUE(CLoadBmp::LoadBitmapFile(path, first));
  WriteBmp(dir / "Back.bmp", Solid(4, 4, qRgb(200, 0, 0)));  // changed on disk
  ASSERT_TRUE(CLoadBmp::LoadBitmapFile(path, second));
  EXPECT_EQ(second.pixel(0, 0), qRgb(10, 20, 30));             // from the cache
  // Equal addresses mean that both images share one pixel buffer. constBits is needed here, since
  // bits would detach a shared image and give it a buffer of its own.
  EXPECT_EQ(first.constBits(), second.constBits());            // one shared picture
  // The third argument skips the lookup in the cache, so the changed file is read.
  ASSERT_TRUE(CLoadBmp::LoadBitmapFile(path, bypass, true));
  EXPECT_EQ(bypass.pixel(0, 0), qRgb(200, 0, 0));              // bypassed: from disk

  // Letter case makes another entry.
  const std::string upper = WriteBmp(dir / "BACK.bmp", Solid(4, 4, qRgb(0, 0, 99)));
  QImage other;
  ASSERT_TRUE(CLoadBmp::LoadBitmapFile(upper, other));
  EXPECT_EQ(other.pixel(0, 0), qRgb(0, 0, 99));

  QImage none;
  EXPECT_FALSE(CLoadBmp::LoadBitmapFile("", none));
  // A directory exists as a path but is no picture file, so it is refused like an empty or unknown
  // path. In each case the output image stays null.
  EXPECT_FALSE(CLoadBmp::LoadBitmapFile(dir.string(), none));
  EXPECT_FALSE(CLoadBmp::LoadBitmapFile((dir / "missing.bmp").string(), none));
  EXPECT_TRUE(none.isNull());
}

// If the cache cut its keys at 300 characters, the second load would find the first picture and
// return its colour.
TEST_F(SkinBaseTest, LongPathsAreCachedUnderTheirWholePath) {
  // Two paths whose first 300 characters agree.
  std::filesystem::path dir = test::MakeTempDir("long");
  while (dir.string().size() < 300) dir /= std::string(60, 'd');
  const std::string a = WriteBmp(dir / "skin_one.bmp", Solid(2, 2, qRgb(1, 1, 1)));
  const std::string b = WriteBmp(dir / "skin_two.bmp", Solid(2, 2, qRgb(2, 2, 2)));
  // Confirms the set-up: the directory alone is at least 300 characters long, so the two paths
  // differ only after that point.
  ASSERT_EQ(a.substr(0, 300), b.substr(0, 300));
  QImage first, second;
  ASSERT_TRUE(CLoadBmp::LoadBitmapFile(a, first));
  ASSERT_TRUE(CLoadBmp::LoadBitmapFile(b, second));
  EXPECT_EQ(first.pixel(0, 0), qRgb(1, 1, 1));
  EXPECT_EQ(second.pixel(0, 0), qRgb(2, 2, 2));
}

TEST_F(SkinBaseTest, CacheRefusesOtherThreads) {
  const auto dir = test::MakeTempDir("thread");
  const std::string path = WriteBmp(dir / "t.bmp", Solid(2, 2, qRgb(5, 5, 5)));
  QImage cached;
  // Loaded on the owner's thread first, so the entry does exist when the worker asks for it. A
  // failed Find there can then only mean that the thread was refused.
  ASSERT_TRUE(CLoadBmp::LoadBitmapFile(path, cached));
  BitmapCache& cache = BitmapCache::Instance();
  const size_t size = cache.Size();
  // These start as true, so the worker must really have set each one to false for the checks to
  // pass.
  bool found = true, added = true, owner = true;
  std::thread worker([&] {
    QImage image;
    owner = cache.OnOwnerThread();
    found = cache.Find(path, image);
    added = cache.Add(path + ".worker", Solid(1, 1, 0));
  });
  // The flags are plain variables and may be read only after the join, which orders the worker's
  // writes before the checks.
  worker.join();
  EXPECT_FALSE(owner);
  EXPECT_FALSE(found);
  EXPECT_FALSE(added);
  // The refused Add must leave nothing behind, so the number of entries is compared as well as the
  // return value.
  EXPECT_EQ(cache.Size(), size);
  EXPECT_TRUE(cache.OnOwnerThread());
}

TEST_F(SkinBaseTest, OversizedPicturesAreRefusedWithTheSkinFileMessage) {
  const auto dir = test::MakeTempDir("big");
  // One pixel wider than the limit and a single row high, so the width alone causes the refusal
  // and the file stays small.
  const std::string wide = WriteBmp(dir / "wide.bmp", Solid(kMaxBitmapSide + 1, 1, qRgb(1, 2, 3)));
  const std::string small = WriteBmp(dir / "small.bmp", Solid(4, 4, qRgb(1, 2, 3)));
  QImage image;
  // Bypasses the cache, so the refusal comes from reading the file itself.
  EXPECT_FALSE(CLoadBmp::LoadBitmapFile(wide, image, true));
  script.QueueMessageBoxAnswer(platform::IDOK);
  EmptySkin skin;
  // The other three pictures are valid. The call must still fail, with one box that names the
  // oversized file in place of [FilePath].
  EXPECT_FALSE(skin.LoadBackgroundImages(wide, small, small, small, 0, "", "System Prompt",
                                         "Load background image [FilePath] failed!"));
  const auto boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Load background image " + wide + " failed!");
}

TEST_F(SkinBaseTest, AFailedThirdBackgroundReleasesTheFirstTwoAndStops) {
  const auto dir = test::MakeTempDir("third");
  const std::string one = WriteBmp(dir / "one.bmp", Solid(8, 8, qRgb(1, 1, 1)));
  const std::string two = WriteBmp(dir / "two.bmp", Solid(8, 8, qRgb(2, 2, 2)));
  // Never written to disk, so loading stops at the third picture. The fourth does exist, so
  // finding it in the cache later would prove that loading had gone on.
  const std::string missing = (dir / "three.bmp").string();
  const std::string four = WriteBmp(dir / "four.bmp", Solid(8, 8, qRgb(4, 4, 4)));
  script.QueueMessageBoxAnswer(platform::IDOK);
  EmptySkin skin;
  // The placeholder appears twice to show that both places are filled with the path.
  EXPECT_FALSE(skin.LoadBackgroundImages(one, two, missing, four, 0, "", "Caption", "[FilePath] and [FilePath]"));
  // All four must be null, including the first two, which had loaded before the failure.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(skin.BackgroundImage(static_cast<CLoadBmp::Background>(i)).isNull()) << i;
  const auto boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, missing + " and " + missing);
  EXPECT_EQ(boxes[0].caption, "Caption");
  EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  QImage probe;
  EXPECT_FALSE(BitmapCache::Instance().Find(four, probe));  // never attempted
  // Dropping the skin's own pictures does not empty the cache, so a later attempt can reuse them.
  EXPECT_TRUE(BitmapCache::Instance().Find(two, probe));    // cached bitmaps stay
}

TEST_F(SkinBaseTest, AMissingBackgroundStillSizesTheDialogAndCreatesEveryControl) {
  SkinFiles files = test::WriteSkinFiles();
  // Makes one of the four background paths point to no file. The answer has to be queued before
  // the dialog is constructed, because the box opens during construction.
  files.background[1] += ".gone";
  script.QueueMessageBoxAnswer(platform::IDOK);
  test::SkinDialog dialog(files);
  const auto boxes = script.CallsOf(ui::ModalKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "System Prompt");
  EXPECT_EQ(boxes[0].text, "Load background image " + files.background[1] + " failed!");
  // The size comes from the configured text and not from a picture, so it is still right when the
  // backgrounds failed to load.
  EXPECT_EQ(dialog.size(), QSize(test::kDialogW, test::kDialogH));
  EXPECT_EQ(ui::CDialogControls::FindControl(&dialog, test::kButtonId), &dialog.skin.button);
  EXPECT_EQ(ui::CDialogControls::FindControl(&dialog, test::kComboId), &dialog.skin.combo);
  // The button exists and can be found by its id, but without backgrounds there was nothing to cut
  // its picture from.
  EXPECT_TRUE(dialog.skin.button.NormalBitmap().isNull());
}

TEST_F(SkinBaseTest, SizeAndSplitTextsFollowTheParsingRules) {
  QWidget dialog;
  EmptySkin skin;
  script.QueueMessageBoxAnswer(platform::IDOK);
  // An empty path is treated as a failed load, and loading stops at the first one, so a single box
  // appears for four empty paths. The placeholder becomes nothing, which leaves two spaces in its
  // text.
  skin.InitDialogSkin(&dialog, "", "", "", "", "", "600,40", 0, "Prompt", "Load [FilePath] failed");
  ASSERT_EQ(script.CallCount(), 1u);  // an empty path names no file
  EXPECT_EQ(script.Calls()[0].text, "Load  failed");
  EXPECT_EQ(skin.loads, 1);
  EXPECT_EQ(skin.BackgroundSize(), QSize(600, 40));
  // Without a corner size the split lies in the middle of the background: 600 / 2 = 300 and 40 / 2
  // = 20.
  EXPECT_EQ(skin.SplitPoint(), (CPoint{300, 20}));
  // Larger than the 600 by 40 background on both axes, so the split is limited to (600, 40).
  skin.SetCornerSize("800,60");
  EXPECT_EQ(skin.SplitPoint(), (CPoint{600, 40}));
  // A text with a single number gives it to the height and leaves the width at 0, for the
  // background size and the dialog alike.
  skin.ApplyWindowSize("500");
  EXPECT_EQ(skin.BackgroundSize(), QSize(0, 500));
  EXPECT_EQ(dialog.size(), QSize(0, 500));
}

TEST_F(SkinBaseTest, InvisibleControlsExistWithAnEmptyRectangle) {
  class HiddenSkin : public CLoadBmp {
   public:
    void Load() override {
      // Declared invisible although its rectangle is valid. It must still be created and found
      // under id 7, only without area, so code that looks controls up by id does not get null.
      InitSkinButton(false, "10,10,50,30", "", &hidden, 7);
      InitSkinButton(true, "0,0,0,0", "", &zero, 8);
      InitSkinButton(true, "10,10,50,30", "", &shown, 9);
    }
    CxSkinButton hidden, zero, shown;
  };
  // Must be declared before the skin. The skin owns its buttons as members while they are controls
  // of this dialog; locals are destroyed in reverse order, so the buttons leave the dialog before
  // it deletes its remaining children.
  QWidget dialog;
  HiddenSkin skin;
  const SkinFiles files = test::WriteSkinFiles();
  skin.InitDialogSkin(&dialog, files.background[0], files.background[1], files.background[2], files.background[3], "",
                      "240,120", 0, "", "");
  EXPECT_EQ(ui::CDialogControls::FindControl(&dialog, 7), &skin.hidden);
  EXPECT_EQ(skin.hidden.geometry(), QRect(0, 0, 0, 0));
  EXPECT_EQ(skin.zero.geometry(), QRect(0, 0, 0, 0));
  // The position text holds edges, not a size: 50 - 10 gives the width 40 and 30 - 10 the height
  // 20. The picture cut from the background has that same size.
  EXPECT_EQ(skin.shown.geometry(), QRect(10, 10, 40, 20));
  EXPECT_EQ(skin.shown.NormalBitmap().size(), QSize(40, 20));
}

TEST_F(SkinBaseTest, TheButtonsFourStateCutsDifferPairwise) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  const CxSkinButton& button = dialog.skin.button;
  // The order is normal, down, over, disabled, while the backgrounds are numbered with over as 1
  // and down as 2. That is why cut 1 is compared with background 2 below, and cut 2 with
  // background 1.
  const QImage cuts[4] = {button.NormalBitmap(), button.DownBitmap(), button.OverBitmap(), button.DisabledBitmap()};
  for (const QImage& cut : cuts) EXPECT_EQ(cut.size(), test::kButtonRect.size());
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(cuts[i], cuts[j]) << i << " " << j;
  // Each is the rectangle of its background.
  EXPECT_EQ(cuts[1], test::MakeBackground(2).copy(test::kButtonRect));
  EXPECT_EQ(cuts[2], test::MakeBackground(1).copy(test::kButtonRect));
}

TEST_F(SkinBaseTest, NoKeyColourPixelShowsThroughTheWindowShape) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  const QRegion shape = dialog.mask();
  ASSERT_FALSE(shape.isEmpty());
  // Converted to RGB32 so that each pixel can be compared with the key colour without differences
  // in alpha.
  const QImage grab = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  test::SaveArtefact(test::GrabShaped(dialog), "dialog_masked");
  int inside = 0;
  for (int y = 0; y < grab.height(); ++y) {
    for (int x = 0; x < grab.width(); ++x) {
      // Pixels outside the shape may hold the key colour, as they never reach the screen. Just
      // those inside are counted and checked.
      if (!shape.contains(QPoint(x, y))) continue;
      ++inside;
      ASSERT_NE(grab.pixel(x, y), test::kMagenta) << x << "," << y;
    }
  }
  // Exactly 4 * 6 = 24 pixels may be cut away. Without this count a shape that was far too small
  // would pass the loop above.
  EXPECT_EQ(inside, test::kDialogW * test::kDialogH - 4 * 6);
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_FALSE(shape.contains(QPoint(test::kDialogW - 1, test::kDialogH - 1)));

  // A region with known content. A null picture must make MakeRegion fail and leave the output
  // region as it was.
  QRegion kept(1, 1, 1, 1);
  EXPECT_FALSE(CLoadBmp::MakeRegion(QImage(), RGB(255, 0, 255), kept));
  EXPECT_EQ(kept, QRegion(1, 1, 1, 1));
}

TEST_F(SkinBaseTest, AOneAndAHalfTimesWindowRepeatsTheCentreColumnAndRow) {
  test::SkinDialog dialog(test::WriteSkinFiles());
  const QImage source = dialog.skin.BackgroundImage(CLoadBmp::kNormal);
  test::SaveArtefact(test::GrabShaped(dialog), "dialog_skin_size");
  const int W = test::kDialogW, H = test::kDialogH;
  // Half as large again on both axes, so the painted background has to fill columns and rows that
  // the picture does not have.
  dialog.resize(W * 3 / 2, H * 3 / 2);
  test::SaveArtefact(test::GrabShaped(dialog), "dialog_1_5x");
  // render clips to the widget's mask by default, so the mask is removed to get the whole
  // rectangle painted.
  dialog.clearMask();
  // The dialog's own painting, without its controls on top.
  QImage grab(dialog.size(), QImage::Format_RGB32);
  // Gives pixels that the dialog does not paint a defined value, so the comparison does not depend
  // on uninitialised memory.
  grab.fill(0);
  dialog.render(&grab, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  const int cx = grab.width(), cy = grab.height();
  // The split is the middle of the skin. The window is cx - W columns wider, so the right part
  // starts at sx + cx - W, and the columns before it repeat column sx. The rows follow the same
  // rule with sy and cy - H.
  const int sx = W / 2, sy = H / 2;
  // Top band: every column between the split and its moved copy is the centre column.
  for (int x = sx; x < sx + cx - W; ++x)
    for (int y = 0; y < sy; ++y) ASSERT_EQ(grab.pixel(x, y), source.pixel(sx, y)) << x << "," << y;
  // Left band: every row is the centre row.
  for (int y = sy; y < sy + cy - H; ++y)
    for (int x = 0; x < sx; ++x) ASSERT_EQ(grab.pixel(x, y), source.pixel(x, sy)) << x << "," << y;
  // Corners keep their pixels.
  EXPECT_EQ(grab.pixel(cx - 1, 5), source.pixel(W - 1, 5));
  EXPECT_EQ(grab.pixel(cx - 10, cy - 4), source.pixel(W - 10, H - 4));
}

TEST_F(SkinBaseTest, PlayControlSkinStopsAtAMissingSheet) {
  class SheetSkin : public CLoadBmpEx {
   public:
    void Load() override {
      ++loads;
      // The first rectangle places the button on the dialog; the next four are cut from the sheet
      // in the order normal, over, down, disabled. The button at "4,4,14,12" is 10 by 8, the size
      // of each cut.
      InitSheetButton(true, "4,4,14,12", "0,0,10,8", "10,0,20,8", "20,0,30,8", "30,0,40,8", "", &play, 2486);
    }
    int loads = 0;
    CxSkinButton play;
  };
  const auto dir = test::MakeTempDir("sheet");
  const std::string back = WriteBmp(dir / "play_back.bmp", Solid(64, 16, qRgb(30, 34, 39)));
  QImage sheetImage(40, 8, QImage::Format_RGB32);
  // Gives each block of ten columns its own red value. Integer division makes x = 25 fall in block
  // 2, so it gets 40 * 2 + 10 = 90; the four blocks are 10, 50, 90 and 130.
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 8; ++y) sheetImage.setPixel(x, y, qRgb(40 * (x / 10) + 10, 0, 0));
  const std::string sheet = WriteBmp(dir / "play_btn.bmp", sheetImage);

  QWidget unsized;
  // A size that the skin would never set by itself, so an unchanged 5 by 5 shows that the dialog
  // was not sized.
  unsized.resize(5, 5);
  SheetSkin failing;
  script.QueueMessageBoxAnswer(platform::IDOK);
  failing.InitPlayControlSkin(&unsized, back, (dir / "none.bmp").string(), "64,16", 0, "P", "[FilePath]");
  // Unlike InitDialogSkin, which goes on to Load after a failed background, this set-up stops
  // before creating any control.
  EXPECT_EQ(failing.loads, 0);
  EXPECT_EQ(unsized.size(), QSize(5, 5));
  // The background file itself was valid, yet the skin must not keep it once the button sheet has
  // failed.
  EXPECT_TRUE(failing.BackgroundSheet().isNull());
  ASSERT_EQ(script.CallsOf(ui::ModalKind::MessageBox).size(), 1u);
  EXPECT_EQ(script.CallsOf(ui::ModalKind::MessageBox)[0].text, (dir / "none.bmp").string());

  QWidget dialog;
  SheetSkin skin;
  skin.InitPlayControlSkin(&dialog, back, sheet, "64,16", 0, "P", "[FilePath]");
  EXPECT_EQ(skin.loads, 1);
  EXPECT_EQ(dialog.size(), QSize(64, 16));
  EXPECT_EQ(skin.play.geometry(), QRect(4, 4, 10, 8));
  EXPECT_EQ(skin.play.NormalBitmap().pixel(0, 0), qRgb(10, 0, 0));
  EXPECT_EQ(skin.play.OverBitmap().pixel(0, 0), qRgb(50, 0, 0));
  EXPECT_EQ(skin.play.DownBitmap().pixel(0, 0), qRgb(90, 0, 0));
  EXPECT_EQ(skin.play.DisabledBitmap().pixel(0, 0), qRgb(130, 0, 0));
}


TEST_F(SkinBaseTest, AMissingThumbSkipsThatSliderOnly) {
  class SliderSkin : public CLoadBmp {
   public:
    explicit SliderSkin(SkinFiles f) : files(std::move(f)) {}
    void Load() override {
      // One of the four thumb paths leads nowhere while the backgrounds and the other thumbs are
      // valid, so the one box that opens belongs to this slider.
      InitSkinSlider(true, "20,64,220,80", files.thumb[0], files.thumb[1], files.thumb[3] + ".gone", files.thumb[2],
                     &broken, 3131, "System Prompt", "Load background image [FilePath] failed!");
      // Set up after the failed slider, to prove that Load carries on with the next control.
      InitSkinButton(true, "20,20,120,52", "", &after, 2301);
    }
    SkinFiles files;
    CSkinSlider broken;
    CxSkinButton after;
  };
  const SkinFiles files = test::WriteSkinFiles();
  QWidget dialog;
  SliderSkin skin(files);
  script.QueueMessageBoxAnswer(platform::IDOK);
  skin.InitDialogSkin(&dialog, files.background[0], files.background[1], files.background[2], files.background[3], "",
                      "240,120", 0, "System Prompt", "Load background image [FilePath] failed!");
  ASSERT_EQ(script.CallsOf(ui::ModalKind::MessageBox).size(), 1u);
  EXPECT_EQ(script.Calls()[0].text, "Load background image " + files.thumb[3] + ".gone failed!");
  // A slider without one of its pictures is not created at all, so a lookup by id gives null. A
  // button whose background is absent, by contrast, still exists.
  EXPECT_EQ(ui::CDialogControls::FindControl(&dialog, 3131), nullptr);
  EXPECT_EQ(ui::CDialogControls::FindControl(&dialog, 2301), &skin.after);
}

TEST_F(SkinBaseTest, TitleStripRepeatsItsColumnAndEndsWithTheLogo) {
  const auto dir = test::MakeTempDir("title");
  QImage strip(500, 80, QImage::Format_RGB32);
  strip.fill(qRgb(10, 10, 10));
  // Marks the single column that is repeated when the window is wider than the strip. Its green is
  // found nowhere else, so any green pixel away from x = 398 was tiled.
  for (int y = 0; y < 80; ++y) strip.setPixel(398, y, qRgb(0, 200, 0));
  const std::string back = WriteBmp(dir / "title.bmp", strip);
  const std::string logo = WriteBmp(dir / "JQ_log.bmp", Solid(221, 80, qRgb(0, 0, 200)));
  EmptySkin skin;
  QWidget dialog;
  // The 1 selects title mode, the way of painting that repeats one column and adds the logo.
  skin.InitDialogSkin(&dialog, back, back, back, back, logo, "500,80", 1, "", "");
  ASSERT_FALSE(skin.Logo().isNull());
  auto paint = [&](int width) {
    dialog.resize(width, 80);
    QImage out(width, 80, QImage::Format_RGB32);
    // White is in neither picture, so places that were left unpainted stay recognisable.
    out.fill(qRgb(255, 255, 255));
    QPainter painter(&out);
    skin.DrawBackground(&painter);
    return out;
  };
  const QImage wide = paint(700);
  // The strip ends at column 500, so this pixel can only come from the repeated column.
  EXPECT_EQ(wide.pixel(600, 10), qRgb(0, 200, 0));       // tiled column
  EXPECT_NE(wide.pixel(600, 75), qRgb(0, 200, 0));       // the strip is 72 rows high
  // The logo starts 391 pixels before the right edge: 700 - 391 = 309. It is 221 wide, so the
  // repeated column shows again from 530.
  EXPECT_EQ(wide.pixel(700 - 391, 10), qRgb(0, 0, 200));  // logo piece
  EXPECT_EQ(wide.pixel(700 - 391 + 221, 10), qRgb(0, 200, 0));
  // Here 300 - 391 = -91, so the logo is cut at the left and its last column is -91 + 221 - 1 =
  // 129. Column 130 shows the strip's own dark colour, as it lies before the repeated column.
  const QImage narrow = paint(300);                       // logo from x = -91
  EXPECT_EQ(narrow.pixel(0, 10), qRgb(0, 0, 200));
  EXPECT_EQ(narrow.pixel(129, 10), qRgb(0, 0, 200));
  EXPECT_EQ(narrow.pixel(130, 10), qRgb(10, 10, 10));

  // The playback bars' base paints nothing in title mode.
  class TitleSheetSkin : public CLoadBmpEx {
   public:
    void Load() override {}
  };
  TitleSheetSkin sheets;
  QWidget bar;
  sheets.InitPlayControlSkin(&bar, back, back, "500,80", 1, "", "");
  QImage out(500, 80, QImage::Format_RGB32);
  out.fill(qRgb(255, 255, 255));
  QPainter painter(&out);
  sheets.DrawBackground(&painter);
  painter.end();
  // Column 398 would be green if anything had been painted, so white proves that the sheet base
  // left the image alone.
  EXPECT_EQ(out.pixel(398, 10), qRgb(255, 255, 255));
}

TEST_F(SkinBaseTest, StateLampShowsTheHoverCutWhenOn) {
  class LampSkin : public CLoadBmp {
   public:
    void Load() override { InitStateLamp(true, "20,20,120,52", &lamp); }
    CStateLamp lamp;
  };
  const SkinFiles files = test::WriteSkinFiles();
  QWidget dialog;
  LampSkin skin;
  skin.InitDialogSkin(&dialog, files.background[0], files.background[1], files.background[2], files.background[3], "",
                      "240,120", 0, "", "");
  EXPECT_EQ(skin.lamp.geometry(), test::kButtonRect);
  // While off, the lamp shows the look that a button has when pushed, not the normal one. SetState
  // then switches to the hover look without setting the skin up again.
  EXPECT_EQ(skin.lamp.grab().toImage().pixel(5, 5), test::kLooks[2].face);
  skin.lamp.SetState(true);
  EXPECT_EQ(skin.lamp.grab().toImage().pixel(5, 5), test::kLooks[1].face);
}

}  // namespace
}  // namespace tavix
