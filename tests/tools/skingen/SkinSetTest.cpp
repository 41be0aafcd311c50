// The generated English skin against the skin readers: every key they ask for is there,
// every key written is asked for, every picture loads and fits its window, captions are
// legible, stretched lines have no seam, runs are byte-identical, and the English language
// file holds every text the windows and the skin ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <QImage>
#include <QProcess>

#include "platform/ProfileIni.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ImageFiles.h"
#include "ui/base/ParseText.h"
#include "ui/skin/SkinFiles.h"
#include "ui/skin/SkinLoad.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

// The resources as the build laid them out, which TwoRunsWriteIdenticalBytes compares with fresh
// generator output. kSource is the source tree, from which the language file and the program's
// sources are read. kSkinDir is built from kResources, so their order matters.
const fs::path kResources = TAVIX_RESOURCES_DIR;
const fs::path kSkinDir = kResources / "Skin" / "English";
const fs::path kSource = TAVIX_SOURCE_DIR;
// The default handed to the INI reader, so that a key that is absent can be told from one that is
// there with an empty value. The letter m is no hex digit, so the escape ends after 01.
const std::string kSentinel = "\x01missing";

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Takes off trailing blanks only. Keys from the readers' list pass through here before they are
// compared with the keys as written in a file.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The main settings file lies in the resources folder itself; any other name is looked for in the
// English skin folder.
std::string PathOf(const std::string& file) {
  return file == kMainIniFileName ? (kResources / file).string() : (kSkinDir / file).string();
}

// Gives kSentinel when the key is not there. Callers that can meet an absent key compare with
// kSentinel before they use the value.
std::string Read(const std::string& file, const std::string& section, const std::string& key) {
  return platform::GetPrivateProfileString(section, key, kSentinel, 2048, PathOf(file));
}

// Every key the readers ask for, per file (the main settings file included).
std::vector<SkinFileKeys> ReaderKeys() {
  // Static, so that the object the key list is built from outlives the list returned to the
  // caller.
  static SkinSettings settings;
  return SkinSettingsKeys(settings);
}

// The sections and keys of an INI file as written, in order.
std::vector<std::pair<std::string, std::string>> WrittenKeys(const fs::path& path) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    // Blank lines and comment lines are passed over. Lines are not trimmed, so a key comes back
    // exactly as spelled in the file, which is what the comparison with the readers' keys needs.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Takes the text between the brackets: for "[Main]" the closing bracket is at 5, so four
      // characters from position 1 give "Main".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    // The key ends at the first equals sign, so "A=b=c" gives the key "A". A line without one is
    // ignored.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.emplace_back(section, line.substr(0, eq));
  }
  return keys;
}

// The whole value must be four whole numbers with commas and no blanks: "1,2,3,4" passes, "1,
// 2,3,4" does not. This also tells a place from a caption where a key could hold either.
bool IsRect(const std::string& v) { return std::regex_match(v, std::regex(R"(-?\d+,-?\d+,-?\d+,-?\d+)")); }

// CRect's right and bottom lie just outside the rectangle, while QRect's corner points lie inside
// it, hence the minus one. "10,20,110,44" becomes columns 10 to 109 and rows 20 to 43, 100 x 24 in
// size. Without it, controls that merely touch would count as overlapping.
QRect RectOf(const std::string& text) {
  const CRect r = ParseRect(text);
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QSize SizeOf(const std::string& file) {
  const CSize s = ParseSize(Read(file, "MainSettings", "MainWindow_Size"));
  return QSize(s.cx, s.cy);
}

// Control rectangles of a file: "<section>/<key>" -> rectangle, empty ones left out.
std::map<std::string, QRect> ControlRects(const std::string& file) {
  std::map<std::string, QRect> rects;
  for (const auto& [section, key] : WrittenKeys(kSkinDir / file)) {
    // "_Position" has nine characters. The length test comes first because size() - 9 would wrap
    // around for a shorter key and make substr throw.
    const bool place = key.size() > 9 && key.substr(key.size() - 9) == "_Position";
    // TxtOldPsw_Text is let through although it ends like a caption key, because it can hold a
    // place; the IsRect test below drops it when it does not.
    if (!place && key != "TxtOldPsw_Text") continue;
    const std::string value = Read(file, section, key);
    if (!IsRect(value) || value == "0,0,0,0") continue;
    rects[section + "/" + key] = RectOf(value);
  }
  return rects;
}

// The relative luminance of the WCAG contrast rules: each sRGB channel is made linear, then
// weighted by how bright it appears. Black gives 0 and white gives 1.
double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black and white: (1 + 0.05) / (0 +
// 0.05). The lighter colour is always put on top, so the order of the arguments does not matter.
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A COLORREF keeps red in its lowest byte and blue in its third, the reverse of QRgb, so the
// channels are taken out one by one. 0x00FF0000 is pure blue here.
QRgb ColourOf(const std::string& text) {
  const COLORREF c = ParseColor(text);
  return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Brought to one pixel format, because QImage comparison and pixel values would otherwise depend
// on how the file was stored.
QImage Picture(const std::string& file, const std::string& key) {
  return LoadImageFile((kSkinDir / Read(file, "MainSettings", key)).string()).convertToFormat(QImage::Format_RGB32);
}

bool HasBackground(const std::string& file) { return Read(file, "MainSettings", "BackImage_Up") != kSentinel; }

TEST(SkinSetTest, EveryKeyTheReadersAskForIsPresentAsAsked) {
  std::vector<std::string> missing;
  size_t count = 0;
  for (const SkinFileKeys& file : ReaderKeys()) {
    for (const SkinKey& k : file.keys) {
      // Keys under the rule Zero may be absent and are not counted either.
      if (k.rule == SkinRule::Zero) continue;
      ++count;
      if (Read(file.file, k.section, k.key) == kSentinel) missing.push_back(file.file + " [" + k.section + "] '" + k.key + "'");
    }
  }
  // A floor on the count, so that the test cannot pass because the readers' list came back short
  // or empty.
  EXPECT_GT(count, 1500u);
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << (missing.empty() ? "" : missing.front());
}

TEST(SkinSetTest, EveryKeyWrittenIsReadAndTheFrameFileStaysEmpty) {
  std::map<std::string, std::set<std::string>> asked;
  for (const SkinFileKeys& file : ReaderKeys()) {
    // Both sides are put in lower case, since INI lookups ignore case, and the reader's key loses
    // its trailing blanks. "Main" / "Key " is stored as "main/key".
    for (const SkinKey& k : file.keys) asked[file.file].insert(Lower(k.section) + "/" + Lower(Trimmed(k.key)));
  }
  std::vector<std::string> unread;
  for (const char* name : kSkinFileNames) {
    const fs::path path = kSkinDir / name;
    ASSERT_TRUE(fs::exists(path)) << name;
    // This file must exist with no content at all, so the check below for at least one written key
    // does not apply to it.
    if (std::string(name) == "DialogFrame_config.ini") {
      EXPECT_EQ(fs::file_size(path), 0u);
      continue;
    }
    const auto written = WrittenKeys(path);
    EXPECT_FALSE(written.empty()) << name;
    for (const auto& [section, key] : written) {
      // For a file that no reader asks about, asked[name] is an empty set, so all of its keys are
      // reported as unread.
      if (!asked[name].count(Lower(section) + "/" + Lower(key))) unread.push_back(std::string(name) + " " + section + "/" + key);
    }
  }
  EXPECT_TRUE(unread.empty()) << unread.size() << " unread, first: " << (unread.empty() ? "" : unread.front());
}

TEST(SkinSetTest, EveryPictureLoadsAndBackgroundsHaveTheWindowSize) {
  size_t pictures = 0;
  for (const SkinFileKeys& file : ReaderKeys()) {
    for (const SkinKey& k : file.keys) {
      if (k.rule != SkinRule::Picture) continue;
      const std::string name = Read(file.file, k.section, k.key);
      SCOPED_TRACE(file.file + " " + k.key + "=" + name);
      // Five characters are the least for a name with the ending ".bmp", and the substr below
      // relies on at least four. An absent key gives kSentinel, which is long enough but then
      // fails on the ending and on loading.
      ASSERT_GE(name.size(), 5u);
      EXPECT_EQ(Lower(name.substr(name.size() - 4)), ".bmp");
      const QImage image = LoadImageFile((kSkinDir / name).string());
      ASSERT_FALSE(image.isNull());
      ++pictures;
      // rfind with position 0 tests the start of the key. The section matters too: the sliders'
      // BackImage keys name thumbs, which do not have a window's size.
      const bool background = k.section == "MainSettings" && k.key.rfind("BackImage", 0) == 0;
      if (background) {
        // Control rectangles are cut from these pictures at window coordinates, so picture and
        // window must agree in size.
        EXPECT_EQ(image.size(), SizeOf(file.file));
      }
    }
  }
  EXPECT_GT(pictures, 190u);
  // The pictures that no skin key names.
  for (const fs::path& extra : {kSkinDir / "JQ_log.bmp", kSkinDir / "tasknoticbg.bmp", kResources / "VDC_OutPutMode_1.bmp",
                                kResources / "VDC_OutPutMode_4.bmp", kResources / "VDC_OutPutMode_9.bmp",
                                kResources / "VDC_OutPutMode_16.bmp", kResources / "VDC_OutPutMode_32.bmp"}) {
    EXPECT_FALSE(LoadImageFile(extra.string()).isNull()) << extra;
  }
  EXPECT_FALSE(QImage(QString::fromStdString((kResources / "cursor_148.png").string())).isNull());
  EXPECT_FALSE(QImage(QString::fromStdString((kResources / "icon_141.png").string())).isNull());
  // The grid's idle picture: named with its size in the shipped main settings file.
  const std::string idle = Read(kMainIniFileName, "SkinStyle", "Tavix_WndPic");
  const CSize idleSize = ParseSize(Read(kMainIniFileName, "SkinStyle", "Tavix_WndPic_Size"));
  EXPECT_EQ(LoadImageFile((kSkinDir / idle).string()).size(), QSize(idleSize.cx, idleSize.cy)) << idle;
}

// Flat pictures stored flat: one of at most 256 colours takes no more room than a plain
// 8-bit file of its size, and the whole folder stays within a few megabytes (one window's
// four plain 24-bit pictures alone took 4 to 9 MB).
TEST(SkinSetTest, PicturesTakeNoMoreRoomThanTheirColoursNeed) {
  // A set, so that a picture named by several keys is measured once.
  std::set<fs::path> files = {kSkinDir / "JQ_log.bmp", kSkinDir / "tasknoticbg.bmp"};
  for (const SkinFileKeys& file : ReaderKeys()) {
    for (const SkinKey& k : file.keys) {
      if (k.rule == SkinRule::Picture) files.insert(kSkinDir / Read(file.file, k.section, k.key));
    }
  }
  EXPECT_GT(files.size(), 190u);
  for (const fs::path& path : files) {
    const QImage image = LoadImageFile(path.string()).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull()) << path;
    std::set<QRgb> colours;
    // Counting stops after the row in which the 257th colour turns up; the exact number no longer
    // matters then, as such a picture does not fit a palette and is skipped.
    for (int y = 0; y < image.height() && colours.size() <= 256; ++y) {
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    if (colours.size() > 256) continue;
    // The size of an uncompressed 8-bit BMP: 54 bytes of headers, 4 for each palette colour, and
    // rows padded to a multiple of 4. A 10 x 2 picture with 3 colours gives 54 + 12 + 2 * 12 = 90.
    const uintmax_t plain8 = 54 + 4 * colours.size() +
                             ((static_cast<uintmax_t>(image.width()) + 3) & ~uintmax_t{3}) * static_cast<uintmax_t>(image.height());
    EXPECT_LE(fs::file_size(path), plain8) << path << ": " << colours.size() << " colours";
  }
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSkinDir)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  // 4 << 20 is 4194304 bytes. The sum covers the whole skin folder with its subfolders, INI files
  // included.
  EXPECT_LT(total, uintmax_t{4} << 20);
}

TEST(SkinSetTest, ThumbsStandOnTheMagentaKey) {
  for (const char* state : {"Up", "Over", "Down", "Disable"}) {
    const QImage thumb =
        LoadImageFile((kSkinDir / Read("color_config.ini", "Sliders", std::string("BackImage_") + state)).string())
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(thumb.isNull()) << state;
    // The corner must have the key colour and the centre must not, so a thumb that is all magenta
    // or has no keyed surround fails.
    EXPECT_EQ(thumb.pixel(0, 0), qRgb(255, 0, 255)) << state;
    EXPECT_NE(thumb.pixel(thumb.width() / 2, thumb.height() / 2), qRgb(255, 0, 255)) << state;
  }
}

TEST(SkinSetTest, ControlRectanglesLieInsideTheirPicturesWithoutOverlapping) {
  // These panels share their area with the right bar's Deploy button. Its rectangle is added to
  // theirs unshifted, so a panel control that would cover it is found by the same pair test.
  const std::set<std::string> panelsWithDeploy = {"PTZ_config.ini", "PTZ8_config.ini", "DEV_config.ini", "SCH_config.ini"};
  const QRect deploy = RectOf(Read("right_config.ini", "MainButtons", "Deploy_Position"));
  for (const char* name : kSkinFileNames) {
    std::map<std::string, QRect> rects = ControlRects(name);
    const std::string file = name;
    if (file == "right_config.ini" || rects.empty()) continue;
    if (panelsWithDeploy.count(file)) rects["right_config.ini/Deploy"] = deploy;
    const QRect frame(QPoint(0, 0), SizeOf(file));
    for (auto a = rects.begin(); a != rects.end(); ++a) {
      EXPECT_TRUE(frame.contains(a->second)) << file << " " << a->first;
      // Starting behind a compares each pair once and never a rectangle with itself.
      for (auto b = std::next(a); b != rects.end(); ++b) {
        EXPECT_FALSE(a->second.intersects(b->second)) << file << " " << a->first << " and " << b->first;
      }
    }
  }
  // The device information page inside the bottom bar; the sheet rectangles inside the sheet.
  EXPECT_TRUE(QRect(QPoint(0, 0), SizeOf("bottom_config.ini"))
                  .contains(RectOf(Read("DevInfo_config.ini", "MainSettings", "Window_Rect"))));
  for (const char* file : {"play.ini", "play_ex.ini"}) {
    const QImage sheet = LoadImageFile((kSkinDir / Read(file, "MainSettings", "ButtonImage")).string());
    std::vector<std::pair<std::string, QRect>> cells;
    for (const auto& [section, key] : WrittenKeys(kSkinDir / file)) {
      for (const char* state : {"_Up", "_Over", "_Down", "_Disable"}) {
        // Each button of the sheet has one key per state, and the key's ending picks it out. The
        // length test keeps size() minus the ending's length from wrapping around.
        if (key.size() > std::string(state).size() && key.substr(key.size() - std::string(state).size()) == state &&
            section == "MainButtons") {
          cells.emplace_back(key, RectOf(Read(file, section, key)));
        }
      }
    }
    EXPECT_GE(cells.size(), 20u) << file;
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_TRUE(QRect(QPoint(0, 0), sheet.size()).contains(cells[i].second)) << file << " " << cells[i].first;
      for (size_t j = i + 1; j < cells.size(); ++j) {
        EXPECT_FALSE(cells[i].second.intersects(cells[j].second)) << cells[i].first << " and " << cells[j].first;
      }
    }
  }
}

// The numbers of a comma list of the main settings file's section SkinStyle.
std::vector<int> StyleNumbers(const std::string& key) {
  // An absent key yields kSentinel, which atoi turns into the single number 0, and an empty value
  // yields no numbers. The size checks in the calling test therefore catch both.
  std::vector<int> numbers;
  std::stringstream in(Read(kMainIniFileName, "SkinStyle", key));
  for (std::string part; std::getline(in, part, ',');) numbers.push_back(std::atoi(part.c_str()));
  return numbers;
}

TEST(SkinSetTest, TheBarsFillTheProgramsStartFrameAtTheSettingsPlaces) {
  // The program opens its main window at 1024 x 753; the bars stand where Tavix_Config.ini
  // puts them and reach the frame's edges.
  const QSize main = SizeOf("maindlg_config.ini");
  ASSERT_EQ(main, QSize(1024, 753));
  const std::vector<int> side = StyleNumbers("SideBarPos"), right = StyleNumbers("AllFunBarPos"),
                         bottom = StyleNumbers("MainFunBarPos"), video = StyleNumbers("VideoDialogRect");
  ASSERT_EQ(side.size(), 2u);
  ASSERT_EQ(right.size(), 2u);
  ASSERT_EQ(bottom.size(), 2u);
  ASSERT_EQ(video.size(), 4u);  // x, y, width, height
  // The video area must end exactly where the right bar begins, and in the next check where the
  // bottom bar begins, which leaves neither gap nor overlap.
  EXPECT_EQ(video[0] + video[2], right[0]);
  EXPECT_EQ(video[1] + video[3], bottom[1]);
  // Each bar's size follows from where its neighbours start. If the side bar began at y = 60, the
  // title bar would have to be 1024 x 60; the right and bottom bars reach from their own corner to
  // the frame's edge.
  const struct {
    const char* file;
    QSize size;
  } bars[] = {{"TitleBar_config.ini", {main.width(), side[1]}},
              {"LeftBar_config.ini", {video[0], bottom[1] - side[1]}},
              {"right_config.ini", {main.width() - right[0], bottom[1] - right[1]}},
              {"bottom_config.ini", {main.width(), main.height() - bottom[1]}}};
  for (const auto& bar : bars) EXPECT_EQ(SizeOf(bar.file), bar.size) << bar.file;
  // Every panel of the right bar is as wide as the bar.
  for (const char* panel : {"DEV_config.ini", "PTZ_config.ini", "PTZ8_config.ini", "color_config.ini", "audio_config.ini",
                            "SCH_config.ini", "menutool_config.ini", "menumanagecfg_config.ini", "alarmoutctl_config.ini"}) {
    EXPECT_EQ(SizeOf(panel).width(), main.width() - right[0]) << panel;
  }
}

TEST(SkinSetTest, TheBottomBarKeepsItsGroupsApartAndCentred) {
  const QSize bar = SizeOf("bottom_config.ini");
  const QRect page = RectOf(Read("DevInfo_config.ini", "MainSettings", "Window_Rect"));
  constexpr int kStretchX = 800;  // the program's stretch point of the bar
  // right() is the last column inside the page, so the page may use columns up to 799 and stays
  // left of the column that is stretched.
  EXPECT_LE(page.right(), kStretchX - 1);
  // Compares the free rows above and below. In a bar 100 high, a page on rows 10 to 89 has 10
  // above and 100 - 1 - 89 = 10 below; a difference of 1 is allowed for an odd remainder.
  EXPECT_LE(std::abs(page.top() - (bar.height() - 1 - page.bottom())), 1) << "page not centred";
  const std::set<std::string> picture = {"ViewQuality", "RealSmooth", "FullScreen", "1Win",  "4Win",  "6Win",
                                         "7Win",        "8Win",       "9Win",       "16Win", "13Win", "20Win",
                                         "25Win",       "36Win",      "49Win",      "64Win"};
  // Both start as null rectangles; uniting a null QRect with another gives the other, so each
  // group grows to the bounds of its controls.
  QRect pictureGroup, functionGroup;
  size_t pictures = 0;
  for (const auto& [key, rect] : ControlRects("bottom_config.ini")) {
    // Cuts out the name between the slash and the last underscore: "MainButtons/4Win_Position"
    // gives "4Win".
    const std::string stem = key.substr(key.find('/') + 1, key.rfind('_') - key.find('/') - 1);
    if (picture.count(stem) && key.rfind("MainButtons/", 0) == 0) {
      ++pictures;
      EXPECT_GT(rect.left(), kStretchX) << key;
      pictureGroup |= rect;
    } else {
      EXPECT_FALSE(rect.intersects(page)) << key;
      functionGroup |= rect;
    }
  }
  // Finds a picture button that has no place at all, which the loop above would pass over
  // unnoticed.
  EXPECT_EQ(pictures, picture.size());
  EXPECT_TRUE(QRect(QPoint(0, 0), bar).contains(pictureGroup));
  for (const QRect& group : {pictureGroup, functionGroup}) {
    EXPECT_LE(std::abs(group.top() - (bar.height() - 1 - group.bottom())), 1) << "group not centred";
  }
}

TEST(SkinSetTest, CaptionsAndLabelsReachFourAndAHalfToOne) {
  size_t checked = 0;
  for (const char* name : kSkinFileNames) {
    const std::string file = name;
    if (!HasBackground(file)) continue;
    // Gives kSentinel in files without a caption colour, and their buttons are then left out
    // below.
    const std::string buttonColour = Read(file, "MainSettings", "Btn_TextColor");
    const QImage up = Picture(file, "BackImage_Up");
    for (const auto& [key, rect] : ControlRects(file)) {
      const std::string section = key.substr(0, key.find('/'));
      const std::string stem = key.substr(key.find('/') + 1, key.rfind('_') - key.find('/') - 1);
      // Entries of StaticText whose name starts with "Txt" are not measured; they do not meet the
      // condition of the second branch either.
      if (section == "StaticText" && stem.rfind("Txt", 0) != 0) {
        // A label draws its text over the picture.
        const QRgb text = ColourOf(Read(file, section, stem + "_TextColor"));
        // Samples the picture one pixel inside the label's left edge at half height, as the ground
        // the text stands on. 4.5 is the WCAG minimum for text of normal size.
        EXPECT_GE(Contrast(text, up.pixel(rect.left() + 1, rect.center().y())), 4.5) << file << " " << key;
        ++checked;
      } else if (section == "MainButtons" && buttonColour != kSentinel && Read(file, section, stem + "_Text") != kSentinel &&
                 !Read(file, section, stem + "_Text").empty()) {
        // A captioned button: its caption over each of its faces.
        for (const char* picture : {"BackImage_Up", "BackImage_Over", "BackImage_Down"}) {
          const QImage face = Picture(file, picture);
          // The face colour is sampled four pixels in from the left at half height. The disabled
          // face is not held to this ratio.
          EXPECT_GE(Contrast(ColourOf(buttonColour), face.pixel(rect.left() + 4, rect.center().y())), 4.5)
              << file << " " << key << " " << picture;
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 60u);
}

TEST(SkinSetTest, ButtonStateCutsDifferPairwise) {
  size_t buttons = 0;
  for (const char* name : kSkinFileNames) {
    const std::string file = name;
    // The device page's lamps have two looks only: lit (normal) and dark (disabled).
    if (!HasBackground(file) || file == "DevInfo_config.ini" || file == "right_config.ini") continue;
    const QImage states[] = {Picture(file, "BackImage_Up"), Picture(file, "BackImage_Over"),
                             Picture(file, "BackImage_Down"), Picture(file, "BackImage_Disable")};
    for (const auto& [key, rect] : ControlRects(file)) {
      if (key.rfind("MainButtons/", 0) != 0) continue;
      ++buttons;
      for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
          // Cuts the button out of the four state pictures and compares all six pairs. Two equal
          // cuts would mean that the button looks the same in two different states.
          EXPECT_NE(states[a].copy(rect), states[b].copy(rect)) << file << " " << key << " states " << a << " and " << b;
        }
      }
    }
  }
  EXPECT_GT(buttons, 130u);
}

// The directions in which a window's background is stretched: the main window's bars by
// their anchors (both edges of a direction anchored), every other window in both.
std::pair<bool, bool> StretchDirections(const std::string& file) {
  const std::map<std::string, std::string> anchors = {{"TitleBar_config.ini", "TitleBarAnchor"},
                                                      {"LeftBar_config.ini", "SideBarAnchor"},
                                                      {"right_config.ini", "AllFunBarAnchor"},
                                                      {"bottom_config.ini", "MainFunBarAnchor"}};
  const auto it = anchors.find(file);
  if (it == anchors.end()) return {true, true};
  // A direction stretches when both of its edges are anchored. The values 1,1,1,0 anchor top, left
  // and right, which gives stretching in width but not in height.
  const LayoutValues a = ParseLayoutValues(Read(kMainIniFileName, "SkinStyle", it->second));
  // Stored as top, left, right, bottom.
  return {a.v[1] == 1 && a.v[2] == 1, a.v[0] == 1 && a.v[3] == 1};
}

TEST(SkinSetTest, StretchedCentreLinesHaveNoSeam) {
  for (const char* name : kSkinFileNames) {
    const std::string file = name;
    if (!HasBackground(file)) continue;
    const auto [wide, tall] = StretchDirections(file);
    const QImage up = Picture(file, "BackImage_Up");
    // The column from which the picture is stretched: the bar's fixed point, otherwise the middle.
    // The limit of width - 2 keeps the neighbour at sx + 1 inside the picture; a width of 1024
    // leaves 800 as it is.
    const int sx = file == "bottom_config.ini" ? std::min(800, up.width() - 2) : up.width() / 2;
    const int sy = file == "bottom_config.ini" ? std::min(60, up.height() - 2) : up.height() / 2;
    const std::map<std::string, QRect> rects = ControlRects(file);
    // Rectangles are grown by one pixel on each side, because the checks below also read the
    // neighbours of the point, and a neighbour on a control's edge may rightly differ.
    auto covered = [&](int x, int y) {
      return std::any_of(rects.begin(), rects.end(), [&](const auto& r) { return r.second.adjusted(-1, -1, 1, 1).contains(x, y); });
    };
    for (int y = 0; wide && y < up.height(); ++y) {
      if (covered(sx, y)) continue;
      // The lines beside the stretch line must have its colour; otherwise widening the window
      // would draw a band that differs from its surroundings.
      ASSERT_EQ(up.pixel(sx - 1, y), up.pixel(sx, y)) << file << " column " << sx << " row " << y;
      ASSERT_EQ(up.pixel(sx + 1, y), up.pixel(sx, y)) << file << " column " << sx << " row " << y;
    }
    for (int x = 0; tall && x < up.width(); ++x) {
      if (covered(x, sy)) continue;
      ASSERT_EQ(up.pixel(x, sy - 1), up.pixel(x, sy)) << file << " row " << sy << " column " << x;
      ASSERT_EQ(up.pixel(x, sy + 1), up.pixel(x, sy)) << file << " row " << sy << " column " << x;
    }
  }
}

// Keyed by the path relative to root, so that the contents of two different folders can be
// compared name by name.
std::map<std::string, std::string> FolderBytes(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = test::ReadFile(entry.path());
  }
  return files;
}

bool RunSkingen(const fs::path& out) {
  QProcess run;
  run.start(QString::fromUtf8(TAVIX_SKINGEN), {QString::fromStdString(out.string())});
  // The three tests go in this order because an exit code means something only after a process has
  // ended normally. A generator that does not start or takes longer than two minutes counts as
  // failed.
  return run.waitForFinished(120000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

TEST(SkinSetTest, TwoRunsWriteIdenticalBytes) {
  const fs::path first = test::MakeTempDir("skin-a");
  const fs::path second = test::MakeTempDir("skin-b");
  ASSERT_TRUE(RunSkingen(first));
  ASSERT_TRUE(RunSkingen(second));
  const auto a = FolderBytes(first);
  const auto b = FolderBytes(second);
  EXPECT_GT(a.size(), 240u);
  // Equal counts, together with finding each name of the first run in the second, show that both
  // runs wrote the same set of files.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    ASSERT_NE(other, b.end()) << name;
    // Compared inside EXPECT_TRUE so that a mismatch reports the file's name and does not print
    // both files' bytes.
    EXPECT_TRUE(bytes == other->second) << name;
  }
  // The build's copy is the generator's current output.
  for (const auto& [name, bytes] : a) EXPECT_TRUE(test::ReadFile(kResources / name) == bytes) << name;
  fs::remove_all(first);
  fs::remove_all(second);
}

// ---- The English language file

const fs::path kLanguageFile = kSource / "resources" / "Skin" / "English" / "English.lng";

// Every text the program asks the language service for: the literal arguments of
// GetString in the window sources, the skin's captions, tool tips and titles, and the
// translated defaults of the skin readers; and the constants of *Texts.h files.
std::set<std::string> RequestedTexts() {
  std::set<std::string> texts = {"Load background image [FilePath] failed!", "System Prompt"};
  // Matches a call whose only argument is one string literal; a backslash and the character after
  // it are taken as a pair, so an escaped quote does not end the text. The text is kept as spelled
  // in the source, with escapes not resolved.
  const std::regex call(R"(\b(?:GetString|Tr|Lang)\(\s*\"((?:[^\"\\]|\\.)*)\"\s*\))");
  const std::regex constant(R"(constexpr const char\* k\w+ = \"((?:[^\"\\]|\\.)*)\";)");
  for (const char* folder : {"ui", "config", "core", "View", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string code = test::ReadFile(entry.path());
      for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) texts.insert((*it)[1].str());
      // A *Texts.h file names its texts as constants, looked up where they are shown.
      const std::string name = entry.path().filename().string();
      // "Texts.h" has seven characters, and the length is tested first so that the subtraction
      // cannot wrap around.
      if (name.size() < 7 || name.substr(name.size() - 7) != "Texts.h") continue;
      for (std::sregex_iterator it(code.begin(), code.end(), constant), end; it != end; ++it) {
        texts.insert((*it)[1].str());
      }
    }
  }
  for (const SkinFileKeys& file : ReaderKeys()) {
    for (const SkinKey& k : file.keys) {
      // For a translated key the default value is itself the text to look up, so it must be in the
      // language file.
      if (k.rule == SkinRule::Translated) texts.insert(k.defaultValue);
      const std::string key = Trimmed(k.key);
      // "_TipText" needs its own test, since it does not end in "_Text".
      const bool text = key.size() > 5 && (key.substr(key.size() - 5) == "_Text" || (key.size() > 8 && key.substr(key.size() - 8) == "_TipText"));
      if (!text || file.file == kMainIniFileName) continue;
      const std::string value = Read(file.file, k.section, k.key);
      // Leaves out absent and empty values, and rectangles, because a key ending in "_Text" can
      // hold a place, as TxtOldPsw_Text does.
      if (value != kSentinel && !value.empty() && !IsRect(value)) texts.insert(value);
    }
  }
  return texts;
}

TEST(EnglishLanguageTest, HoldsEveryRequestedText) {
  platform::ProfileText lng;
  ASSERT_TRUE(platform::ProfileText::Load(kLanguageFile.string(), lng));
  const std::set<std::string> texts = RequestedTexts();
  EXPECT_GT(texts.size(), 100u);
  std::vector<std::string> missing;
  for (const std::string& text : texts) {
    // Find gives a null pointer for an absent key. An entry with no wording counts as missing too.
    const std::string* value = lng.Find("String", text);
    if (!value || value->empty()) missing.push_back(text);
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " texts missing from English.lng, first: \""
                               << (missing.empty() ? "" : missing.front()) << "\"";
}

TEST(EnglishLanguageTest, PseudoLanguageBracketsEveryText) {
  const std::vector<std::string> keys = platform::GetPrivateProfileKeys("String", kLanguageFile.string());
  ASSERT_GT(keys.size(), 100u);
  const fs::path pseudo = test::MakeTempDir("pseudo") / "Pseudo.lng";
  std::string text = "[String]\n";
  for (const std::string& key : keys) {
    // Puts a bracket character, written as UTF-8 bytes, on either side of each wording. A text
    // that comes back without them was not taken from this file.
    text += key + "=\xE2\x9F\xA6" + platform::GetPrivateProfileString("String", key, "", 300, kLanguageFile.string()) +
            "\xE2\x9F\xA7\n";
  }
  ASSERT_TRUE(test::WriteFile(pseudo, text));
  CInitLanguage* language = CInitLanguage::GetInstance();
  // The language service is one shared instance, so its file is remembered here and put back at
  // the end for the tests that run later in the same process. The loop uses EXPECT, not ASSERT, so
  // that a failed comparison does not skip this.
  const std::string previous = language->GetLanguageFile();
  language->SetLanguageFile(pseudo.string());
  for (const std::string& key : keys) {
    // Every key finds its own line: no two keys fold together and none is cut.
    const std::string wording = platform::GetPrivateProfileString("String", key, "", 300, kLanguageFile.string());
    EXPECT_EQ(language->GetString(key), "\xE2\x9F\xA6" + wording + "\xE2\x9F\xA7") << key;
  }
  language->SetLanguageFile(previous);
}

}  // namespace
}  // namespace tavix
