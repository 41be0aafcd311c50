// Picture types by name, URLs and their cache files, plain picture names.
#include <gtest/gtest.h>

#include "controls/atlaseditor/model/PictureNames.h"

namespace tavix::atlaseditor {
namespace {

// The match ignores case and is not tied to the end of the name, so x.bmp.jpg counts as a bitmap.
// The extension needs its dot and something before it: neither ".bmp" nor "jpg" has a type.
TEST(PictureNamesTest, TypesByName) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {
      {"plan.bmp", kPictureBmp}, {"PLAN.BMP", kPictureBmp}, {"x.bmp.jpg", kPictureBmp}, {"a.jpeg", kPictureJpeg},
      {"Floor.JPG", kPictureJpeg}, {"i.ico", kPictureIcon}, {"g.gif", kPictureGif}, {"a.png", kPictureOther},
      {".bmp", kPictureOther}, {"", kPictureOther}, {"jpg", kPictureOther},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPictureType(c.name), c.type) << c.name;
}

// These are bare format names without a dot, compared whole and without regard to case.
TEST(PictureNamesTest, MapPictureFormatsByContent) {
  for (const char* yes : {"bmp", "ICO", "jpeg", "jpg", "gif"}) EXPECT_TRUE(IsMapPictureFormat(yes)) << yes;
  for (const char* no : {"png", "", "svg", "jpegx", "tiff"}) EXPECT_FALSE(IsMapPictureFormat(no)) << no;
}

TEST(PictureNamesTest, CacheFilesOfUrls) {
  // An empty path means the URL gets no cache file. Otherwise the last part of the URL is put in
  // the tmp folder with its case kept.
  struct Case {
    const char* url;
    const char* path;
  } cases[] = {
      {"http://127.0.0.1:8080/up/a.jpg", "/m/maps/tmp/a.jpg"},
      {"HTTP://127.0.0.1/A.JPG", "/m/maps/tmp/A.JPG"},
      {"http://127.0.0.1/up/", ""},              // no file part
      {"http://127.0.0.1/up/..", ""},
      {"http://127.0.0.1/up/..\\x.jpg", ""},
      {"http://127.0.0.1/a\\b.jpg", ""},
      {"https://127.0.0.1/a.jpg", ""},           // only plain http
      {"file:///x/http://y/a.jpg", ""},          // contains the scheme, does not start with it
      {"ftp://127.0.0.1/a.jpg", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureCachePath("/m/maps/", c.url), c.path) << c.url;
  // The folder may come with or without its closing slash.
  EXPECT_EQ(PictureCacheFolder("/m/maps"), "/m/maps/tmp/");
  // This check finds the scheme anywhere in the text, whereas PictureCachePath needs it at the
  // start.
  EXPECT_TRUE(LooksLikeUrl("see hTTp://x/a.jpg"));
  EXPECT_FALSE(LooksLikeUrl("/srv/maps/a.jpg"));
}

TEST(PictureNamesTest, PlainNames) {
  // Spaces and single dots inside a name are fine; two dots in a row are refused even in the
  // middle, as in a..jpg.
  for (const char* ok : {"0_1_1.JPG", "Floor 2.bmp", "plan.v2.gif"}) EXPECT_TRUE(IsPlainPictureName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "../a.jpg", "a/b.jpg", "a\\b.jpg", "a..jpg", "a\nb.jpg"})
    EXPECT_FALSE(IsPlainPictureName(bad)) << bad;
}

}  // namespace
}  // namespace tavix::atlaseditor
