// Map pictures: what loads, what is refused and why (names, files, URLs, sizes), fetching
// into the cache folder from a loopback picture server, and scaled copies.
#include <QBuffer>
#include <sys/stat.h>

#include "controls/atlaseditor/MapPicture.h"
#include "controls/atlaseditor/model/PictureNames.h"
#include "tests/controls/atlaseditor/EditorFixture.h"
#include "tests/support/PictureServer.h"

namespace tavix::atlaseditor::test {
namespace {

std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A bitmap header that claims a picture of w x h pixels and holds none of it.
std::string HugeBitmapHeader(int32_t w, int32_t h) {
  std::string header = "BM";
  auto put = [&header](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(54, 4), put(0, 4), put(54, 4), put(40, 4), put(static_cast<uint32_t>(w), 4), put(static_cast<uint32_t>(h), 4);
  put(1, 2), put(24, 2), put(0, 4), put(0, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  return header;
}

// A GIF of the picture in 127 grey levels: 7-bit LZW whose codes stay one byte wide (a
// clear code before the table would grow), so each code is a byte of the stream.
std::string GifOf(const QImage& picture) {
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  std::string out = "GIF89a";
  auto put16 = [&out](int v) { out.push_back(static_cast<char>(v & 0xFF)), out.push_back(static_cast<char>(v >> 8)); };
  put16(grey.width()), put16(grey.height());
  out += std::string("\xF6\x00\x00", 3);  // a global table of 128 colours
  for (int i = 0; i < 128; ++i) out += std::string(3, static_cast<char>(i * 2));
  out += ",";
  put16(0), put16(0), put16(grey.width()), put16(grey.height());
  out.push_back('\0');
  out.push_back('\x07');
  std::string codes;
  int run = 0;
  for (int y = 0; y < grey.height(); ++y) {
    for (int x = 0; x < grey.width(); ++x) {
      if (run++ % 100 == 0) codes.push_back('\x80');  // clear
      codes.push_back(static_cast<char>(grey.constScanLine(y)[x] >> 1));
    }
  }
  codes.push_back('\x81');  // end of information
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - at);
    out.push_back(static_cast<char>(n));
    out += codes.substr(at, n);
  }
  out += std::string("\0;", 2);
  return out;
}

TEST_F(EditorTest, EachPictureKindLoadsAtItsSizeAndBrokenFilesAreRefusedAtOnce) {
  const QImage plan = FloorPlan(640, 480, "Plan", QColor(220, 230, 240));
  QImage printed = plan;  // 300 dpi: the pixels count, not the print size
  printed.setDotsPerMeterX(11811);
  printed.setDotsPerMeterY(11811);
  const std::string jpeg = Encoded(plan, "JPEG");
  ASSERT_TRUE(WriteBytes(dir_ / "plan.gif", GifOf(plan)));
  // An icon holds at most 256 x 256 pixels.
  ASSERT_TRUE(WriteBytes(dir_ / "plan.ico", Encoded(FloorPlan(256, 192, "Icon", QColor(240, 220, 200)), "ICO")));
  ASSERT_TRUE(WriteBytes(dir_ / "print.jpg", Encoded(printed, "JPEG")));
  ASSERT_TRUE(WriteBytes(dir_ / "png.jpg", Encoded(plan, "PNG")));
  ASSERT_TRUE(WriteBytes(dir_ / "text.jpg", "<html>not a picture</html>\n"));
  ASSERT_TRUE(WriteBytes(dir_ / "cut.jpg", jpeg.substr(0, 120)));
  ASSERT_TRUE(WriteBytes(dir_ / "huge.bmp", HugeBitmapHeader(70000, 70000)));
  ASSERT_TRUE(WriteBytes(dir_ / "none.ico", std::string("\0\0\1\0\0\0", 6)));  // an icon file of no images
  fs::create_directories(dir_ / "folder" / "a.jpg");
  fs::create_directories(dir_ / "fifo");
  ASSERT_EQ(::mkfifo((dir_ / "fifo" / "a.jpg").c_str(), 0600), 0);
  struct Case {
    std::string name;
    QSize size;  // empty: refused
  };
  const std::string d = dir_.string() + "/";
  const std::vector<Case> cases = {
      {d + "plan.gif", QSize(640, 480)},  {d + "plan.ico", QSize(256, 192)}, {d + "print.jpg", QSize(640, 480)},
      {d + "png.jpg", {}},                {d + "text.jpg", {}},              {d + "cut.jpg", {}},
      {d + "huge.bmp", {}},               {d + "none.ico", {}},              {d + "folder/a.jpg", {}},
      {d + "fifo/a.jpg", {}},
  };
  for (const Case& c : cases) {
    const QImage image = LoadMapPicture(c.name, 500);
    EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size) << c.name << ": " << LastPictureError();
    EXPECT_EQ(LastPictureError().empty(), !c.size.isEmpty()) << c.name << ": " << LastPictureError();
  }
  // The GIF's pixels are the picture's (in grey): its middle is no blank.
  const QImage gif = LoadMapPicture(d + "plan.gif", 500);
  ASSERT_FALSE(gif.isNull());
  Save(gif, "map_picture_gif.png");
  EXPECT_EQ(qGray(gif.pixel(320, 10)) >> 2, qGray(plan.convertToFormat(QImage::Format_Grayscale8).pixel(320, 10)) >> 2);
  // The 300-dpi JPEG fills the canvas at its pixel size.
  ASSERT_EQ(Call(kSetFileRootPath, {dir_.string()}), 0);
  ASSERT_TRUE(Panel().Canvas()->SetPicture((d + "print.jpg").c_str()));
  EXPECT_EQ(Panel().Canvas()->GetPictureWidth(), 640);
  EXPECT_EQ(Panel().Canvas()->GetPictureHeight(), 480);
}

TEST_F(EditorTest, MapPicturesLoadOrAreRefusedWithAReason) {
  const QImage plan = FloorPlan(640, 480, "Plan", QColor(220, 230, 240));
  ASSERT_TRUE(WriteBytes(dir_ / "plan.jpg", Encoded(plan, "JPEG")));
  ASSERT_TRUE(WriteBytes(dir_ / "plan.bmp", Encoded(plan, "BMP")));
  ASSERT_TRUE(WriteBytes(dir_ / "bitmap.jpg", Encoded(plan, "BMP")));  // the content decides
  ASSERT_TRUE(WriteBytes(dir_ / "plan.png", Encoded(plan, "PNG")));
  ASSERT_TRUE(WriteBytes(dir_ / "empty.jpg", ""));
  ASSERT_TRUE(WriteBytes(dir_ / "noise.jpg", std::string(4096, '\x5a')));
  ASSERT_TRUE(WriteBytes(dir_ / "huge.bmp", HugeBitmapHeader(40000, 40000)));
  ASSERT_TRUE(WriteBytes(dir_ / "wide.jpg", Encoded(FloorPlan(17000, 8, "", Qt::white), "JPEG")));
  struct Case {
    std::string name;
    QSize size;          // empty: refused
    std::string reason;  // part of the refusal's reason
  };
  const std::string d = dir_.string() + "/";
  const std::vector<Case> cases = {
      {d + "plan.jpg", QSize(640, 480), ""},
      {d + "plan.bmp", QSize(640, 480), ""},
      {d + "bitmap.jpg", QSize(640, 480), ""},
      {d + "plan.png", {}, "not a bitmap, icon, JPEG or GIF name"},
      {".bmp", {}, "not a bitmap"},  // the text at position 0 names no type
      {d + "missing.jpg", {}, "cannot open"},
      {d + "empty.jpg", {}, "empty file"},
      {d + "noise.jpg", {}, "undecodable JPEG data"},
      {d + "huge.bmp", {}, "undecodable BMP data"},
      {d + "wide.jpg", {}, "larger than 16384 pixels"},
      {"http://127.0.0.1:1/maps/", {}, "not a bitmap"},
      {"http://127.0.0.1:1/a.jpg/..", {}, "URL refused"},
      {"http://127.0.0.1:1/a.jpg\\..\\..\\b.jpg", {}, "URL refused"},
      {"ftp://127.0.0.1/http://x/a.jpg", {}, "URL refused"},
      {"http://127.0.0.1:1/closed.jpg", {}, "download of"},
  };
  for (const Case& c : cases) {
    const QImage image = LoadMapPicture(c.name, 500);
    if (c.size.isEmpty()) {
      EXPECT_TRUE(image.isNull()) << c.name;
      EXPECT_NE(LastPictureError().find(c.reason), std::string::npos) << c.name << ": " << LastPictureError();
    } else {
      EXPECT_EQ(image.size(), c.size) << c.name;
      EXPECT_EQ(image.format(), QImage::Format_RGB32) << c.name;
      EXPECT_TRUE(LastPictureError().empty()) << c.name;
    }
  }
  // Nothing refused or failed left a file in the cache.
  const fs::path cache = dir_ / "control" / "maps" / "tmp";
  EXPECT_TRUE(!fs::exists(cache) || fs::is_empty(cache));
}

TEST_F(EditorTest, AMapPictureByUrlIsFetchedIntoTheCacheFolder) {
  tavix::test::PictureServer server;
  server.SetFile("/maps/site.jpg", Encoded(FloorPlan(320, 200, "Remote", QColor(230, 220, 240)), "JPEG"));
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/maps/site.jpg";
  const QImage image = LoadMapPicture(url, 5000);
  EXPECT_EQ(image.size(), QSize(320, 200)) << LastPictureError();
  EXPECT_TRUE(fs::exists(dir_ / "control" / "maps" / "tmp" / "site.jpg"));
  // A picture the server does not have gives no picture and no cached file.
  EXPECT_TRUE(LoadMapPicture("http://127.0.0.1:" + std::to_string(server.Port()) + "/maps/gone.jpg", 5000).isNull());
  EXPECT_FALSE(fs::exists(dir_ / "control" / "maps" / "tmp" / "gone.jpg"));
}

TEST_F(EditorTest, ScaledCopiesStretchOrCopy) {
  const QImage source = FloorPlan(1800, 1200, "Big", QColor(200, 220, 240));
  QImage target;
  ASSERT_TRUE(CopyBitmapScaled(source, &target, QSize(180, 180)));
  EXPECT_EQ(target.size(), QSize(180, 180));
  ASSERT_TRUE(CopyBitmapScaled(source, &target, QSize(1800, 1200)));
  EXPECT_EQ(target, source);
  const QImage kept = target;
  EXPECT_FALSE(CopyBitmapScaled(QImage(), &target, QSize(10, 10)));
  EXPECT_FALSE(CopyBitmapScaled(source, &target, QSize(0, 10)));
  EXPECT_EQ(target, kept);
}

TEST_F(EditorTest, AMapWhosePictureCannotBeLoadedLeavesTheCanvasEmpty) {
  // The map's picture is not a JPEG at all: the map stays current, the canvas shows nothing.
  ASSERT_TRUE(WriteBytes(root_ / "site.jpg", "garbage"));
  LoadSite();
  EXPECT_EQ(Panel().CurrentMapId(), 1);
  EXPECT_FALSE(Panel().Canvas()->HasPicture());
  EXPECT_EQ(Panel().DumpCanvas(), "");
  Save(Grab(), "editor_unreadable_picture.png");
}

}  // namespace
}  // namespace tavix::atlaseditor::test
