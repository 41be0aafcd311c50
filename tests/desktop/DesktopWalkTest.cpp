// The program under a real desktop: one walk over Xvfb with openbox, driven by X input,
// each step a row of what to do and what the screen must show. Every step's picture, as
// the X server has it, is kept in artefacts/desktop/.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/BuildPaths.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/support/Artefacts.h"
#include "tests/support/FifoSoundCard.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Desk_42";
// A window of the program mapped: the bound only matters when it fails; on a loaded two-core
// machine the main window has been seen to take over 20 s after the login.
constexpr int kWindowMs = 60000;
constexpr int kPaintMs = 10000;   // a mapped window painted (a loaded machine paints late)
// Video areas of the main window's fourth and eighth grid windows at split 9 (below their title strips).
const QRect kWindow1(60, 70, 300, 240);
const QRect kWindow4(60, 360, 300, 240);
const QRect kWindow8(420, 650, 300, 240);

fs::path ArtefactDir() { return test::ArtefactFolder("desktop", "TAVIX_DESKTOP_ARTEFACTS"); }

// What the screen must show after a row's action.
struct Expect {
  std::string window;      // title of the window that must be mapped (empty: none)
  bool painted = true;     // its client area painted within kPaintMs, not black
  bool centred = false;    // centred on the monitor (within 2 pixels)
  // A further condition on its picture, awaited within kPaintMs: empty when it holds, else
  // what is wrong.
  std::function<std::string(const QImage&)> more = {};
  bool programEnds = false;  // the program ends with code 0
  QRect video = {};          // an area of the window (its own coordinates) that must show video
  bool onOwner = false;      // centred on the window of the row before (within 4 pixels)
  std::string gone = {};     // title of a window that must be unmapped
};

struct Row {
  std::string name;
  std::function<void(DesktopSession&)> act;
  Expect expect;
};

// Where a window lies relative to another one's top left corner.
QPoint At(const QRect& window, int x, int y) { return window.topLeft() + QPoint(x, y); }

// Pixels of the picture's area that differ clearly from the colour at its first pixel.
int MarkedPixels(const QImage& picture, const QRect& area) {
  const QRect inside = area.intersected(picture.rect());
  if (inside.isEmpty()) return 0;
  const QColor ground = picture.pixelColor(inside.topLeft());
  int marked = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      marked += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                            std::abs(c.blue() - ground.blue()) > 90
                    ? 1
                    : 0;
    }
  }
  return marked;
}

// Text on a plain ground: at least half the area in the colour of its first pixel and some
// marks on it. Stale pixels of a video picture under a window not painted yet fail it.
std::string TextOnGround(const QImage& picture, const QRect& area) {
  const QRect inside = area.intersected(picture.rect());
  if (inside.isEmpty()) return "nothing to look at";
  const int all = inside.width() * inside.height();
  const int marked = MarkedPixels(picture, inside);
  if (marked * 2 > all) return "no plain ground: the window is not painted";
  return marked >= 30 ? "" : "no text";
}

const QRect kScreen(0, 0, DesktopSession::kWidth, DesktopSession::kHeight);

// The program's mapped windows other than the main window, awaited until there are at least
// the count given (for up to kWindowMs).
std::vector<QRect> AwaitSmallWindows(DesktopSession& s, size_t count) {
  QElapsedTimer clock;
  clock.start();
  std::vector<QRect> small;
  do {
    small.clear();
    for (const QRect& place : s.ProgramWindows()) {
      if (place.width() < DesktopSession::kWidth / 2) small.push_back(place);
    }
    if (small.size() >= count) break;
    QThread::msleep(50);
  } while (clock.elapsed() < kWindowMs);
  return small;
}

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The samples of a RIFF/WAVE file's data chunk; empty when there is none.
std::vector<uint8_t> WavSamples(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
    const qsizetype length = p[4] | p[5] << 8 | p[6] << 16 | static_cast<qsizetype>(p[7]) << 24;
    if (bytes.mid(at, 4) == "data") {
      const QByteArray data = bytes.mid(at + 8, length);
      return std::vector<uint8_t>(data.begin(), data.end());
    }
    at += 8 + length + (length & 1);
  }
  return {};
}

// The bounding box of the pixels in which two pictures of one area differ.
QRect Changed(const QImage& a, const QImage& b) {
  QRect box;
  if (a.size() != b.size()) return QRect(QPoint(), a.size());
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

class DesktopWalkTest : public ::testing::Test {
 protected:
  DesktopWalkTest()
      : session_(fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "bin",
                 TAVIX_SOURCE_DIR, test::MakeTempDir("desktop-home")) {
    session_.SetSoundDevice(card_.DeviceName());
  }

  // Saves the screen and the window's area under the row's name.
  void Keep(int index, const std::string& name, const QImage& window) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%02d-", index);
    const fs::path dir = ArtefactDir();
    session_.Screen().GrabAll().save(QString::fromStdString((dir / (stem + name + "-screen.png")).string()));
    if (!window.isNull()) window.save(QString::fromStdString((dir / (stem + name + ".png")).string()));
  }

  QRect main_;  // the main window, once it is there
  // The program's sound card, taking samples at the alarm tone's rate (22050 Hz, 16-bit
  // mono); it keeps the first tone.
  std::vector<uint8_t> tone_ = WavSamples(
      fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "bin" / "resources" / "AlarmSound.wav");
  test::FifoSoundCard card_{test::MakeTempDir("desktop-sound") / "card", 44100, tone_.size()};
  DesktopSession session_;
};

TEST_F(DesktopWalkTest, OperatorWalk) {
  std::string error;
  QElapsedTimer walk;  // reported, not asserted: the start to the login box and to live video
  walk.start();
  {
    // Pictures of an earlier walk would pass for this one's.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ArtefactDir(), ec)) fs::remove(entry.path(), ec);
  }
  ASSERT_TRUE(session_.Start(error)) << error;
  unsigned long lastWindow = 0;  // the window of the row before: keys go to it
  auto type = [&lastWindow](std::vector<std::string> keys) {
    return [keys, &lastWindow](DesktopSession& s) {
      if (lastWindow != 0) s.Xdo({"windowactivate", "--sync", QString::number(lastWindow)});
      for (const std::string& k : keys) {
        if (k.size() > 1 && k[0] == '@') {
          s.Key(k.substr(1));
        } else {
          s.Type(k);
        }
      }
    };
  };
  auto click = [this](int x, int y) { return [this, x, y](DesktopSession& s) { s.Click(At(main_, x, y)); }; };
  QRect last;  // the window of the row before
  auto clickInLast = [&last](int x, int y) { return [&last, x, y](DesktopSession& s) { s.Click(At(last, x, y)); }; };
  // The close button at the right of a window's title strip.
  auto closeLast = [&last](DesktopSession& s) { s.Click(At(last, last.width() - 19, 13)); };
  // ≡ > Password Modify, the menu's first item.
  auto fromMainMenu = [this](std::vector<std::string> keys) {
    return [this, keys](DesktopSession& s) {
      s.Click(At(main_, 1158, 15));
      AwaitSmallWindows(s, 1);
      for (const std::string& key : keys) s.Key(key);
    };
  };
  const auto openPasswordModify = fromMainMenu({"Down", "Return"});

  const std::vector<Row> rows = {
      {"login",
       [](DesktopSession&) {},
       {"Tavix 1.0", true, true,
        [](const QImage& picture) {
          // The title strip beside the camera icon carries the skin's title text.
          return MarkedPixels(picture, QRect(36, 4, 200, 22)) > 40 ? "" : "no title in the login box's strip";
        }}},
      {"forced-password-change",
       type({"admin", "@Tab", "qelvo", "@Return"}),
       {"Password Modify", true, true}},
      {"main-window",
       type({"qelvo", "@Tab", kPassword, "@Tab", kPassword, "@Return"}),
       {"Tavix 1.0", true, false, {}, false, kWindow1}},
      {"about", click(1089, 15),
       {"About Tavix 1.0", true, false, [](const QImage& picture) { return TextOnGround(picture, QRect(70, 20, 260, 40)); }}},
      {"about-closed", type({"@Return"}), {"", false}},
      {"management-panel", click(1180, 897), {"Tavix 1.0"}},
      {"device-manage", click(1199, 373), {"Device Manage"}},
      {"search-device", clickInLast(441, 47), {"Search Device"}},
      // devsim's responder on loopback answers for its three devices.
      {"search-run", clickInLast(72, 385),
       {"Search Device", true, false,
        [](const QImage& picture) { return MarkedPixels(picture, QRect(30, 60, 500, 60)) > 200 ? "" : "no device listed"; }}},
      {"search-closed", clickInLast(534, 385), {"Device Manage"}},
      {"device-manage-closed", clickInLast(788, 506), {"Tavix 1.0"}},
      {"tree-panel", click(1170, 42), {"Tavix 1.0"}},
      {"tree-dvr-group", click(1131, 70), {"Tavix 1.0"}},
      {"tree-dvr-device", click(1150, 92), {"Tavix 1.0"}},
      {"close-windows-4-and-8", [this](DesktopSession& s) { s.Click(At(main_, 392, 332)); s.Click(At(main_, 748, 625)); },
       {"Tavix 1.0"}},
      {"select-window-4", click(225, 478), {"Tavix 1.0"}},
      // Channel 2 opens in the selected window, channel 3 where it is dropped.
      {"tree-double-click", [this](DesktopSession& s) { s.DoubleClick(At(main_, 1200, 136)); },
       {"Tavix 1.0", true, false, {}, false, kWindow4}},
      {"tree-drag", [this](DesktopSession& s) { s.Drag(At(main_, 1200, 157), At(main_, 580, 770)); },
       {"Tavix 1.0", true, false, {}, false, kWindow8}},
      // The snapshot notice at the bottom right: every picture of its life lies inside the
      // screen, and it is seen whole.
      {"snapshot-notice",
       [&](DesktopSession& s) {
         s.Click(At(main_, 338, 332));
         ASSERT_FALSE(AwaitSmallWindows(s, 1).empty()) << "no notice appeared";
         QElapsedTimer life;
         life.start();
         const QRect corner(kScreen.right() - 400, kScreen.bottom() - 300, 400, 300);
         std::vector<std::pair<QRect, QImage>> seen;  // the notice and the corner of the screen
         QRect largest;
         while (life.elapsed() < 8000) {
           const std::vector<QRect> small = AwaitSmallWindows(s, 0);
           if (small.empty()) break;
           for (const QRect& notice : small) {
             EXPECT_TRUE(kScreen.contains(notice)) << "the notice at " << Describe(notice) << " leaves the screen";
             if (notice.height() > largest.height()) largest = notice;
           }
           seen.emplace_back(small.front(), s.Screen().Grab(corner));
           QThread::msleep(100);
         }
         int whole = 0;
         for (const auto& [notice, picture] : seen) {
           if (notice != largest) continue;
           if (++whole == 2) picture.save(QString::fromStdString((ArtefactDir() / "snapshot-notice-whole.png").string()));
         }
         EXPECT_GE(whole, 3) << "the notice was seen whole in fewer than three pictures";
         EXPECT_EQ(largest.right(), kScreen.right());
         EXPECT_EQ(largest.bottom(), kScreen.bottom());
       },
       {"Tavix 1.0"}},
      // ≡ > Record Manage > the record pages: each submenu opens beside its parent, on the screen.
      {"main-menu-third-level",
       [&](DesktopSession& s) {
         s.Click(At(main_, 1158, 15));
         const std::vector<QRect> first = AwaitSmallWindows(s, 1);
         ASSERT_EQ(first.size(), 1u);
         for (const char* key : {"Down", "Down", "Down", "Down", "Right"}) s.Key(key);
         std::vector<QRect> two = AwaitSmallWindows(s, 2);
         ASSERT_EQ(two.size(), 2u);
         const QRect second = two[0] == first[0] ? two[1] : two[0];
         for (const char* key : {"Down", "Down", "Right"}) s.Key(key);
         std::vector<QRect> three = AwaitSmallWindows(s, 3);
         ASSERT_EQ(three.size(), 3u);
         QRect third;
         for (const QRect& r : three) {
           if (r != first[0] && r != second) third = r;
         }
         s.Screen().GrabAll().save(QString::fromStdString((ArtefactDir() / "main-menu-third-level.png").string()));
         for (const QRect& menu : {first[0], second, third}) {
           EXPECT_TRUE(kScreen.contains(menu)) << Describe(menu) << " leaves the screen";
         }
         EXPECT_FALSE(second.intersects(first[0])) << Describe(second) << " over its parent " << Describe(first[0]);
         EXPECT_FALSE(third.intersects(second)) << Describe(third) << " over its parent " << Describe(second);
         EXPECT_FALSE(third.intersects(first[0])) << Describe(third) << " over the main menu " << Describe(first[0]);
         for (int i = 0; i < 3; ++i) s.Key("Escape");
       },
       {"Tavix 1.0"}},
      // Password Modify from the main menu: Escape closes it, Enter runs its check.
      {"password-modify", openPasswordModify, {"Password Modify", true, true}},
      {"password-modify-escape", type({"@Escape"}), {.window = "", .painted = false, .gone = "Password Modify"}},
      {"password-modify-again", openPasswordModify, {"Password Modify", true, true}},
      {"password-modify-enter", type({"Wrong_1", "@Tab", "Abc_123", "@Tab", "Abc_123", "@Return"}),
       {"Tavix", true, false, [](const QImage& picture) { return TextOnGround(picture, QRect(60, 30, 200, 40)); }}},
      {"password-modify-checked", type({"@Return"}), {"Password Modify"}},
      {"password-modify-closed", type({"@Escape"}), {.window = "", .painted = false, .gone = "Password Modify"}},
      // A monitor task's camera dragged from the device tree onto the task editor's Device field.
      {"schemes", fromMainMenu({"Down", "Down", "Down", "Down", "Down", "Right", "Down", "Return"}), {"Scheme Task Config"}},
      {"task-editor", clickInLast(57, 422), {"Edit Task", true, false, {}, false, {}, true}},
      {"task-device-drag", [&](DesktopSession& s) { s.Drag(At(main_, 1200, 157), At(last, 150, 90)); },
       {"Edit Task", true, false, [](const QImage& picture) { return TextOnGround(picture, QRect(96, 87, 160, 13)); }}},
      // The demonstration alarm, raised as the README raises it: the linked camera plays in the
      // alarm video, the tone reaches the sound card, the camera's lamp blinks on the e-map and
      // the pop-up lists the alarm.
      {"emap-page", click(259, 956), {"Electronic Map"}},
      {"alarm-video", [](DesktopSession& s) { ASSERT_TRUE(s.DevsimCommand("notify 2 0010")); },
       {"Alarm Link Video", true, false, {}, false, QRect(30, 80, 300, 180)}},
      {"alarm-tone",
       [this](DesktopSession&) {
         ASSERT_FALSE(tone_.empty()) << "no alarm tone built";
         QElapsedTimer clock;
         clock.start();
         while (card_.Kept().size() < tone_.size() && clock.elapsed() < kPaintMs) QThread::msleep(50);
         EXPECT_TRUE(card_.Kept() == tone_) << "the sound card took " << card_.Taken() << " bytes, not the "
                                            << tone_.size() << " of the tone";
       },
       {"Alarm Link Video", false}},
      {"alarm-video-closed", closeLast, {.window = "Electronic Map", .gone = "Alarm Link Video"}},
      {"emap-lamp",
       [&](DesktopSession& s) {
         // The map below the title strip, inside the viewer's tool columns.
         const QRect map = QRect(last.x() + 60, last.y() + 40, last.width() - 120, last.height() - 80);
         const QImage first = s.Screen().Grab(map);
         QRect blink;
         QElapsedTimer clock;
         clock.start();
         while (blink.isEmpty() && clock.elapsed() < kPaintMs) {
           QThread::msleep(100);
           blink = Changed(first, s.Screen().Grab(map));
         }
         s.Screen().GrabAll().save(QString::fromStdString((ArtefactDir() / "emap-lamp.png").string()));
         ASSERT_FALSE(blink.isEmpty()) << "nothing blinks on the map";
         // Only the alarm camera's lamp: "Channel 3" of the recorder, in the second room.
         const QRect lamp = blink.translated(map.topLeft() - last.topLeft());
         EXPECT_TRUE(lamp.width() <= 60 && lamp.height() <= 60) << "more than a lamp changes: " << Describe(lamp);
         EXPECT_LE((lamp.center() - QPoint(492, 178)).manhattanLength(), 50) << "the lamp at " << Describe(lamp);
       },
       {"Electronic Map"}},
      {"emap-closed", closeLast, {.window = "Tavix 1.0", .gone = "Electronic Map"}},
      {"alarm-popup", click(116, 956),
       {"Device Alarms", true, false,
        [](const QImage& picture) {
          // The alarm in the first row's information, and no second row.
          const std::string first = TextOnGround(picture, QRect(222, 98, 400, 10));
          if (!first.empty()) return "the first row: " + first;
          return TextOnGround(picture, QRect(222, 113, 400, 10)) == "no text" ? std::string() : "a second row";
        }}},
      {"alarm-popup-closed", closeLast, {.window = "Tavix 1.0", .gone = "Device Alarms"}},
      {"records", click(188, 956), {"Record Manage"}},
      {"record-device-list", clickInLast(215, 75), {"Record Manage"}},
      {"record-device-chosen", type({"@Down", "@Return"}), {"Record Manage"}},
      {"record-channel-chosen", [&](DesktopSession& s) { s.Click(At(last, 215, 101)); s.Key("Down"); s.Key("Return"); },
       {"Record Manage"}},
      {"record-query", clickInLast(160, 440), {"Record Manage"}},
      // Play plays the ticked rows; a double click plays its row.
      {"record-tick", clickInLast(42, 500), {"Record Manage"}},
      {"record-play", clickInLast(298, 622), {"Record Manage", true, false, {}, false, QRect(430, 70, 260, 190)}},
      {"record-row-double-click", [&](DesktopSession& s) { s.DoubleClick(At(last, 134, 514)); },
       {"Record Manage", true, false, {}, false, QRect(430, 70, 260, 190)}},
      {"exit-box", click(1260, 15), {"Exit"}},
      {"exit-with-enter", type({kPassword, "@Return"}), {"", false, false, {}, true}},
  };

  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE("row " + row.name);
    ASSERT_TRUE(session_.ProgramRunning()) << "the program ended before this row";
    row.act(session_);
    if (std::getenv("TAVIX_DESKTOP_SERIES") && row.name == std::getenv("TAVIX_DESKTOP_SERIES")) {
      for (int shot = 0; shot < 12; ++shot) {
        session_.Screen().GrabAll().save(QString::fromStdString((ArtefactDir() / ("series-" + std::to_string(shot) + ".png")).string()));
        QThread::msleep(400);
      }
    }
    const Expect& expect = row.expect;
    QImage picture;
    if (!expect.gone.empty()) {
      EXPECT_TRUE(session_.AwaitNoWindow(expect.gone, kWindowMs)) << "\"" << expect.gone << "\" still mapped";
    }
    const QRect before = last;
    if (!expect.window.empty()) {
      const unsigned long window = session_.AwaitWindow(expect.window, kWindowMs);
      if (window == 0) Keep(static_cast<int>(i), row.name, QImage());
      ASSERT_NE(window, 0u) << "no window \"" << expect.window << "\" mapped; mapped: " << session_.MappedTitles();
      const QRect place = session_.Geometry(window);
      ASSERT_FALSE(place.isEmpty());
      last = place;
      lastWindow = window;
      if (expect.window == "Tavix 1.0" && place.width() >= DesktopSession::kWidth / 2) main_ = place;
      if (expect.painted) {
        EXPECT_TRUE(session_.AwaitPainted(place, kPaintMs, &picture))
            << "\"" << expect.window << "\" still black or blank on the screen after " << kPaintMs << " ms";
      } else {
        picture = session_.Screen().Grab(place);
      }
      if (expect.centred) {
        const QPoint centre(DesktopSession::kWidth / 2, DesktopSession::kHeight / 2);
        EXPECT_LE((place.center() - centre).manhattanLength(), 4)
            << "\"" << expect.window << "\" at " << place.x() << "," << place.y() << " is not centred";
      }
      if (expect.onOwner) {
        EXPECT_LE((place.center() - before.center()).manhattanLength(), 4)
            << "\"" << expect.window << "\" at " << Describe(place) << " is not centred on " << Describe(before);
      }
      if (!expect.video.isNull()) {
        const QRect area = expect.video.translated(place.topLeft());
        EXPECT_TRUE(session_.AwaitVideo(area, kPaintMs)) << "no video at " << area.x() << "," << area.y();
        picture = session_.Screen().Grab(place);
      }
      if (expect.more) {
        QElapsedTimer clock;
        clock.start();
        std::string wrong = expect.more(picture);
        while (!wrong.empty() && clock.elapsed() < kPaintMs) {
          QThread::msleep(100);
          picture = session_.Screen().Grab(place);
          wrong = expect.more(picture);
        }
        EXPECT_EQ(wrong, "");
      }
    }
    if (expect.programEnds) {
      int code = -1;
      EXPECT_TRUE(session_.AwaitProgramEnd(kWindowMs, &code)) << "the program did not end";
      EXPECT_EQ(code, 0);
    }
    Keep(static_cast<int>(i), row.name, picture);
    if (row.name == "login" || row.name == "main-window") {
      std::printf("timed walk: %s after %lld ms\n", row.name == "login" ? "login box" : "first live picture",
                  static_cast<long long>(walk.elapsed()));
    }
    if (std::getenv("TAVIX_DESKTOP_DEBUG")) {
      std::error_code ec;
      fs::copy(session_.Home(), ArtefactDir() / "home", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
  }
  // The terminal of the walk: only the program's log lines, none of the sound library's or
  // the libraries' own prints.
  QFile output(QString::fromStdString((session_.Home() / "tavix-output.log").string()));
  ASSERT_TRUE(output.open(QIODevice::ReadOnly));
  for (const QByteArray& line : output.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    const bool logLine = line.startsWith("INFO ") || line.startsWith("WARNING ") || line.startsWith("ERROR ") ||
                         line.startsWith("DEBUG ") || line.startsWith("qt.") || line.startsWith("This plugin");
    EXPECT_TRUE(logLine) << "printed past the log: " << line.toStdString();
  }
}

}  // namespace
}  // namespace tavix::desktop
