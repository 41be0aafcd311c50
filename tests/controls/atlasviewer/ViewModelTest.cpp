// The viewer's Qt-free parts: the view transform, node and mark sides, the zoom slider's
// geometry, the thumbnail's and the map hierarchy's placement, node and domain codes, positions, icon keys, map
// paths, the searches and code resolution across domains, and the map history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/atlasviewer/MapHistory.h"
#include "controls/atlasviewer/NodeCodes.h"
#include "controls/atlasviewer/ViewTransform.h"

namespace tavix::atlasviewer {
namespace {

// Uses one scale for both axes. Centre, origin and minScale keep ViewState's defaults, so a test
// that depends on them sets them itself before calling ComputeOrigin or a pan.
ViewState View(int picW, int picH, double scale, int viewW = 800, int viewH = 600) {
  ViewState view;
  view.picW = picW;
  view.picH = picH;
  view.scaleX = view.scaleY = scale;
  view.viewW = viewW;
  view.viewH = viewH;
  return view;
}

TEST(ViewTransformTest, OriginCentresSmallPicturesAndClampsLargeOnes) {
  // A small picture gets equal margins, (800 - 400) / 2 = 200. For a large one the origin is half
  // the view minus the centre, 400 - 1000 = -600, held between 800 - 2000 = -1200 and 0.
  struct Case {
    const char* what;
    int picW, picH, centerX, centerY;
    int originX, originY, newCenterX, newCenterY;
  };
  const std::vector<Case> cases = {
      {"narrower than the view: centred", 400, 300, 1, 1, 200, 150, 200, 150},
      {"larger, offsets at 0: flush top-left", 2000, 1000, 0, 0, 0, 0, 400, 300},
      {"larger, far offsets: flush bottom-right", 2000, 1000, 5000, 5000, -1200, -400, 1600, 700},
      {"larger, inside", 2000, 1000, 1000, 500, -600, -200, 1000, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewState view = View(c.picW, c.picH, 1.0);
    view.centerX = c.centerX;
    view.centerY = c.centerY;
    ComputeOrigin(view, 800, 600);
    EXPECT_EQ(view.originX, c.originX);
    EXPECT_EQ(view.originY, c.originY);
    // The centre is written back after clamping: 5000 becomes 400 + 1200 = 1600. A later pan
    // therefore starts from what is really shown and not from a point far outside.
    EXPECT_EQ(view.centerX, c.newCenterX);
    EXPECT_EQ(view.centerY, c.newCenterY);
  }
}

TEST(ViewTransformTest, FitScaleIsCappedForMapsAndGuardedWithoutAPicture) {
  // The smaller of the two ratios counts, here 800 / 1600 = 0.5. The last argument caps the result
  // at 1, so a small map is not blown up, while without it 400 by 300 doubles.
  EXPECT_DOUBLE_EQ(FitScale(800, 600, 1600, 1200, true), 0.5);
  EXPECT_DOUBLE_EQ(FitScale(800, 600, 400, 300, true), 1.0);
  EXPECT_DOUBLE_EQ(FitScale(800, 600, 400, 300, false), 2.0);
  // Nothing to divide by: no picture yet, or no view.
  EXPECT_DOUBLE_EQ(FitScale(800, 600, 0, 0, true), 1.0);
  EXPECT_DOUBLE_EQ(FitScale(0, 0, 1600, 1200, true), 1.0);
}

TEST(ViewTransformTest, PansActOnlyWhenZoomedAndThePictureExtendsThatWay) {
  ViewState view = View(400, 300, 1.0);
  // The scale equals the minimum, so the view is not zoomed and CenterMap declines along with the
  // pans.
  view.minScale = 1.0;
  ComputeOrigin(view, 800, 600);
  EXPECT_FALSE(PanUp(view, 1));
  EXPECT_FALSE(PanLeft(view, 1));
  EXPECT_FALSE(CenterMap(view, 1));

  view = View(2000, 1000, 1.0);
  // 0.4 is the fit of this picture, 800 / 2000, so scale 1.0 counts as zoomed.
  view.minScale = 0.4;
  view.centerX = 1000;
  view.centerY = 500;
  ComputeOrigin(view, 800, 600);
  // A pan moves the centre by 100 pixels. The steps build on each other: both pans are still in
  // effect when CenterMap returns to half the picture, 1000 and 500.
  EXPECT_TRUE(PanUp(view, 1));
  EXPECT_EQ(view.centerY, 400);
  EXPECT_TRUE(PanRight(view, 1));
  EXPECT_EQ(view.centerX, 1100);
  EXPECT_FALSE(PanUp(view, 2));  // over the placeholder nothing pans
  EXPECT_TRUE(CenterMap(view, 1));
  EXPECT_EQ(view.centerX, 1000);
  EXPECT_EQ(view.centerY, 500);
}

TEST(ViewTransformTest, WheelZoomsByAFifthPerNotchAndMovesTheSlider) {
  // A notch is a delta of 120 and adds 0.2 to the scale, held between the fit and 2.0: 1.9 + 0.6
  // stops at 2.0, and 0.6 - 0.4 stops at 0.5. The flag can be true with the scale unchanged, as
  // for half a notch.
  struct Case {
    const char* what;
    double scale;
    int delta;
    bool zoomed;
    double newScale;
    int slider;
  };
  const std::vector<Case> cases = {
      {"one notch up from the fit", 0.5, 120, true, 0.7, 8},
      {"down at the fit: slider only", 0.5, -120, false, 0.5, 10},
      {"up at the largest: slider only", 2.0, 120, false, 2.0, 0},
      {"three notches up from 1.9", 1.9, 360, true, 2.0, 0},
      {"half a notch: no zoom, slider 9", 0.5, 60, true, 0.5, 9},
      {"down below the fit", 0.6, -240, true, 0.5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewState view = View(1600, 1200, c.scale);
    view.minScale = 0.5;
    const WheelStep step = WheelZoom(view, c.delta, 1);
    EXPECT_EQ(step.zoomed, c.zoomed);
    // The scale matters only when the step zooms. It is compared with a tolerance because 0.5 +
    // 0.2 is not exact in binary.
    if (step.zoomed) {
      EXPECT_NEAR(step.scale, c.newScale, 1e-9);
    }
    EXPECT_EQ(step.sliderPos, c.slider);
  }
  const WheelStep placeholder = WheelZoom(View(511, 382, 1.0), 120, 3);
  EXPECT_FALSE(placeholder.zoomed);
  // -1 lies outside the slider's 0 to 10, so it cannot be taken for a real position.
  EXPECT_EQ(placeholder.sliderPos, -1);
}

TEST(ViewTransformTest, SliderPositionsMapTheFitScaleToTwo) {
  ViewState view = View(1600, 1200, 0.5);
  view.minScale = 0.5;
  // The slider runs backwards: 10 is the fit and 0 the largest scale. Between them it is linear,
  // so position 5 gives 2.0 - 5 * 0.15 = 1.25.
  EXPECT_DOUBLE_EQ(SliderScale(view, 10), 0.5);
  EXPECT_DOUBLE_EQ(SliderScale(view, 0), 2.0);
  EXPECT_DOUBLE_EQ(SliderScale(view, 5), 1.25);
}

TEST(ViewTransformTest, IconAndMarkSidesGrowWithTheZoomOnlyUnderIconZoom) {
  struct Case {
    int position;
    int icon, mark;
  };
  // With icon zoom the side grows from 32 at position 10 to 64 at position 0, 3.2 pixels a step
  // and cut to whole pixels: position 9 gives 35.2, so 35. Marks grow by half as much, 17.6
  // becoming 17.
  for (const Case& c : std::vector<Case>{{10, 32, 16}, {9, 35, 17}, {5, 48, 24}, {0, 64, 32}}) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(IconSide(c.position, true), c.icon);
    EXPECT_EQ(MarkSide(c.position, true), c.mark);
    EXPECT_EQ(IconSide(c.position, false), 32);
    EXPECT_EQ(MarkSide(c.position, false), 16);
  }
}

TEST(ViewTransformTest, NodeBoxesTruncateTheScaledCornersAndHitHalfOpen) {
  ViewState view = View(1600, 1200, 0.5);
  view.originX = 10;
  view.originY = 20;
  // The scale applies to the position and not to the side: the box is still 32 wide, from 60 to
  // 92.
  const Box box = NodeBox(view, 101, 51, 32);
  EXPECT_EQ(box, (Box{60, 45, 92, 77}));  // 50.5 + 10, 25.5 + 20
  EXPECT_TRUE(box.Contains(60, 45));
  // The right edge itself is outside, so boxes that touch do not both claim a pixel.
  EXPECT_FALSE(box.Contains(92, 50));
  // 40 pixels right of the edge: inside a 64-pixel box, outside a 32-pixel one.
  EXPECT_TRUE(NodeBox(view, 101, 51, 64).Contains(100, 50));
  EXPECT_FALSE(box.Contains(100, 50));
}

TEST(ViewTransformTest, DragMovesTheMapOnlyWhenZoomedAndThereIsPictureThatWay) {
  ViewState view = View(1600, 1200, 0.5);
  view.minScale = 0.5;
  ComputeOrigin(view, 800, 600);
  EXPECT_FALSE(DragMap(view, 50, 0));  // at the fit scale
  // At scale 1.0 the picture is 1600 wide in a view of 800, so half of it is hidden.
  view.scaleX = view.scaleY = 1.0;
  view.centerX = 400;
  view.centerY = 300;
  ComputeOrigin(view, 800, 600);  // origin (0, 0): nothing hidden at the left
  EXPECT_FALSE(DragMap(view, 50, 0));
  // The centre moves against the drag: pulling the map 50 to the left brings the centre from 400
  // to 450.
  EXPECT_TRUE(DragMap(view, -50, 0));
  EXPECT_EQ(view.centerX, 450);
}

TEST(ViewTransformTest, SliderGeometryOfTheViewersPictures) {
  // The thumb travels 107 - 7 = 100 pixels over ten steps, 10 a step, and its centre lies 3 below
  // its top. PositionAt reverses this: (53 - 3) / 10 = 5.
  const SliderGeometry slider;  // scale 107, thumb 7, range 0 to 10
  EXPECT_EQ(slider.ThumbTop(0), 0);
  EXPECT_EQ(slider.ThumbTop(5), 50);
  EXPECT_EQ(slider.ThumbTop(10), 100);
  EXPECT_EQ(slider.ThumbCentre(0), 3);
  EXPECT_EQ(slider.ThumbCentre(10), 103);
  EXPECT_EQ(slider.ClampCentre(-20), 3);
  // The lower limit for a dragged centre is 107 - 3 = 104, one pixel past the centre of position
  // 10, and it still reads as position 10.
  EXPECT_EQ(slider.ClampCentre(500), 104);
  EXPECT_EQ(slider.PositionAt(3), 0);
  EXPECT_EQ(slider.PositionAt(104), 10);
  EXPECT_EQ(slider.PositionAt(53), 5);
  EXPECT_EQ(slider.Clamp(12), 10);
  EXPECT_EQ(slider.Clamp(-3), 0);
  SliderGeometry empty;
  // With equal ends there are no steps to divide the travel by, so any such slider needs its own
  // answer: the minimum, 4.
  empty.minimum = empty.maximum = 4;  // no range: the thumb stays at the start
  EXPECT_EQ(empty.ThumbCentre(4), 3);
  EXPECT_EQ(empty.PositionAt(80), 4);
}

TEST(ViewTransformTest, TheMapHierarchyOpensBesideTheControlWhereTheScreenHasRoom) {
  // A 1920-pixel screen, a panel 240 wide, the zoom-out button's top at screen y 300.
  struct Case {
    const char* what;
    int left, top, clientW;
    PanelPoint at;
  } cases[] = {
      {"room on the right", 100, 200, 900, {100 + 900 + 2, 190}},
      {"exactly the panel's width on the right", 100, 200, 1580, {1682, 190}},
      {"at the screen's right edge: on the left", 1020, 200, 900, {1020 - 240 - 2, 190}},
      {"exactly the panel's width on the left", 240, 200, 1600, {-2, 190}},
      {"no room on either side: inside, below zoom-out", 100, 200, 1700, {100 + 1700 - 240, 320}},
      {"a control at the screen's top", 1500, 0, 420, {1258, -10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceNodeList(1920, c.left, c.top, c.clientW, c.left + c.clientW, 300, 240), c.at) << c.what;
  }
}

TEST(ViewTransformTest, ThumbnailTakesAboutSixPercentInTheBottomRightCorner) {
  ThumbPlace place = PlaceThumbnail(800, 600, 1600, 1200);
  EXPECT_EQ(place.window, (Box{602, 451, 800, 599}));
  // 198 by 148 is 29304 of the view's 480000 pixels, about 6.1 percent.
  EXPECT_EQ(place.window.Width(), 198);
  EXPECT_EQ(place.window.Height(), 148);
  // Here the stored box lies one row lower than the window and has the same size.
  EXPECT_EQ(place.stored, (Box{602, 452, 800, 600}));
  place = PlaceThumbnail(1000, 700, 1024, 768);
  EXPECT_EQ(place.window, (Box{760, 520, 1000, 700}));
  EXPECT_EQ(PlaceThumbnail(800, 600, 0, 0).window, Box{});
  // The frame of a view that shows the left half of a picture twice its width.
  EXPECT_EQ(ThumbFrame(200, 150, 1600, 1200, 0, 0, 800, 600), (Box{0, 0, 100, 75}));
  EXPECT_EQ(ThumbFrame(200, 150, 1600, 1200, -800, -600, 800, 600), (Box{100, 75, 200, 150}));
  int px = 0, py = 0;
  // The click becomes the middle of the frame, and the result is the frame's corner in picture
  // pixels. One thumbnail pixel stands for 1600 / 200 = 8, so x is (100 - 50) * 8 = 400 and y is
  // (75 - 37) * 8 = 304.
  ThumbClickTarget(200, 150, 1600, 1200, 0, 0, 800, 600, 100, 75, px, py);
  EXPECT_EQ(px, 400);
  EXPECT_EQ(py, 304);  // the frame's half height is 37
}

// ---- codes ----

class CodesTest : public ::testing::Test {
 protected:
  // Site (1) with domain 5; domain 5's document holds map 1 with domain 7; domain 7's
  // document holds camera 101 and alarm device 12A3 on map 1, and child map 3 two levels
  // below.
  void SetUp() override {
    ASSERT_EQ(document_.LoadFromString(
                  "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\"><Camera id=\"201\" type=\"1\" direction=\"0\" "
                  "pos=\"1:2\"/><Map id=\"2\" linkPos=\"5:5\"><Map id=\"4\" linkPos=\"6:6\"><Camera id=\"401\" "
                  "type=\"1\" direction=\"0\" pos=\"3:4\"/></Map></Map>"
                  "<Domain id=\"5\" pos=\"9:9\" title=\"North\"/></Map></Maps>"
                  "<Images imgRoot=\"\" id=\"9\"><Image id=\"1\" name=\"Site\" title=\"\" image=\"s.jpg\"/>"
                  "<Image id=\"2\" name=\"Building A\" title=\"\" image=\"a.jpg\"/>"
                  "<Image id=\"4\" name=\"Floor 2\" title=\"\" image=\"f.jpg\"/></Images></MapInfo>"),
              0);
    root_ = FirstRootMap(&document_);
    ASSERT_NE(root_, nullptr);
    north_ = root_->FindDomain(5);
    ASSERT_NE(north_, nullptr);
    ASSERT_EQ(north_->subDocument->LoadFromString(
                  "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\"><Domain id=\"7\" pos=\"1:1\" title=\"Inner\"/>"
                  "</Map></Maps><Images imgRoot=\"\" id=\"9\"><Image id=\"1\" name=\"North site\" title=\"\" "
                  "image=\"n.jpg\"/></Images></MapInfo>"),
              0);
    inner_ = FirstRootMap(north_->subDocument.get())->FindDomain(7);
    ASSERT_NE(inner_, nullptr);
    ASSERT_EQ(inner_->subDocument->LoadFromString(
                  "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\"><Camera id=\"101\" type=\"1\" direction=\"0\" "
                  "pos=\"1:1\"/><AlarmDev id=\"12A3\" type=\"1\" pos=\"2:2\"/></Map></Maps>"
                  "<Images imgRoot=\"\" id=\"9\"><Image id=\"1\" name=\"Inner site\" title=\"\" image=\"i.jpg\"/>"
                  "</Images></MapInfo>"),
              0);
    // previous points outward. MakeDomainCode follows it from domain 7 to domain 5; without the
    // link the code would end after 007.
    inner_->previous = north_;
  }

  XMLMapParser document_;
  // These point to nodes found in the loaded documents; the fixture does not free them.
  XMLMapItem* root_ = nullptr;
  XMLDomain* north_ = nullptr;
  XMLDomain* inner_ = nullptr;
};

TEST_F(CodesTest, NodeAndDomainCodes) {
  std::string code;
  EXPECT_EQ(MakeDomainCode(north_, code), 0);
  // Ids are padded to three digits and joined with @, the innermost domain first. A longer id such
  // as 1234 is written in full.
  EXPECT_EQ(code, "005");
  EXPECT_EQ(MakeDomainCode(inner_, code), 0);
  EXPECT_EQ(code, "007@005");
  EXPECT_EQ(MakeDomainCode(nullptr, code), -1);
  XMLDomain wide;
  wide.id = 1234;
  MakeDomainCode(&wide, code);
  EXPECT_EQ(code, "1234");

  // For most types the domain code follows the id. For an alarm device it goes in before the last
  // two characters: 12A3 in domain 5 becomes 12@005A3, and 99 has nothing before them, so it
  // becomes @00599. Types without a node code return -1 but still leave the domain code in the
  // output, so the result has to be checked before the text is used.
  struct Case {
    std::string id;
    const XMLDomain* domain;
    int type;
    int result;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"101", nullptr, kCamera, 0, "101"},     {"101", north_, kCamera, 0, "101@005"},
      {"101", inner_, kIpc, 0, "101@007@005"}, {"12A3", nullptr, kAlarmDev, 0, "12A3"},
      {"12A3", north_, kAlarmDev, 0, "12@005A3"}, {"99", north_, kAlarmDev, 0, "@00599"},
      {"D1", north_, kDoor, 0, "D1@005"},      {"7", north_, kSubMap, -1, "005"},
      {"7", nullptr, kDomain, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " type " + std::to_string(c.type));
    std::string out;
    EXPECT_EQ(MakeNodeCode(c.id, c.domain, c.type, out), c.result);
    EXPECT_EQ(out, c.code);
  }
}

TEST_F(CodesTest, DomainLinksThatLoopEndTheCode) {
  // A domain already written ends the walk. Without that stop the code would grow forever.
  north_->previous = inner_;  // a loop: 7 -> 5 -> 7
  std::string code;
  EXPECT_EQ(MakeDomainCode(inner_, code), 0);
  EXPECT_EQ(code, "007@005");
  // A domain linked to itself is written once.
  north_->previous = north_;
  EXPECT_EQ(MakeDomainCode(north_, code), 0);
  EXPECT_EQ(code, "005");
}

TEST(NodeCodesTest, PositionsIconKeysAndSplits) {
  struct Pos {
    std::string text;
    int result, x, y;
  };
  for (const Pos& c : std::vector<Pos>{{"12:34", 0, 12, 34}, {"abc:7", 0, 0, 7}, {"", 0, 0, 0}, {"15", -102, 0, 0},
                                       {"-5:+6", 0, -5, 6}}) {
    SCOPED_TRACE(c.text);
    // Starting at 9 shows that both values are written even when parsing fails: 15 has no colon,
    // gives -102 and still leaves 0 and 0. Text that is not a number reads as 0, and an empty
    // position counts as success.
    int x = 9, y = 9;
    EXPECT_EQ(ParseNodePos(c.text, x, y), c.result);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  std::string key;
  // The direction matters for type 1, where 8 is out of range. Types 10 and 2 get their key even
  // with 99 or -1.
  EXPECT_EQ(GetIconKey(1, 8, key), -102);
  EXPECT_EQ(GetIconKey(1, 3, key), 0);
  EXPECT_EQ(key, "CAMERARD");
  EXPECT_EQ(GetIconKey(10, 99, key), 0);
  EXPECT_EQ(key, "IPC");
  EXPECT_EQ(GetIconKey(2, -1, key), 0);
  EXPECT_EQ(key, "SPEEDDOME");
  EXPECT_EQ(GetIconKey(7, 0, key), -102);

  uint32_t id = 0;
  std::string rest;
  // The first form has the domain in the middle: three digits after the @ are the id, and the
  // parts around it are joined again to 12A3. With nothing after the digits, as in 101@005, it
  // does not apply.
  EXPECT_EQ(SplitFirstDomain("12@005A3", id, rest), 0);
  EXPECT_EQ(id, 5u);
  EXPECT_EQ(rest, "12A3");
  EXPECT_EQ(SplitFirstDomain("12@", id, rest), -1);
  EXPECT_EQ(SplitFirstDomain("101@005", id, rest), -1);
  // This takes the outermost domain off the end and leaves 101@007, so repeated calls walk inward.
  EXPECT_EQ(SplitLastDomain("101@007@005", id, rest), 0);
  EXPECT_EQ(id, 5u);
  EXPECT_EQ(rest, "101@007");
  EXPECT_EQ(SplitLastDomain("101", id, rest), -1);

  EXPECT_TRUE(IsDomainCodeText("007@005"));
  // The last text consists of 1025 digits, characters that are allowed, so it can be refused only
  // for its length.
  for (const std::string& bad : std::vector<std::string>{"", "../7", "7a", "007 @5", std::string(1025, 0x37)}) {
    EXPECT_FALSE(IsDomainCodeText(bad));
  }
}

TEST_F(CodesTest, ResolveNodeCodeWalksTwoDomainLevelsOutermostFirstForEveryKind) {
  struct Case {
    std::string code;
    bool alarmDevice;
    int result;
    const XMLDomain* domain;
    std::string item;
  };
  // The domains are looked up, the item is not: D1 occurs in none of the documents and still comes
  // back with 0. A missing domain gives -2 at whichever level it occurs. In 101@005@009 the
  // outermost, 009, is already unknown, so 005 does not help.
  const std::vector<Case> cases = {
      {"101", false, 0, nullptr, "101"},
      {"201@005", false, 0, north_, "201"},
      {"101@007@005", false, 0, inner_, "101"},
      {"12@007@005A3", true, 0, inner_, "12A3"},  // nested alarm devices resolve too
      {"12@005A3", true, 0, north_, "12A3"},
      {"D1@007@005", false, 0, inner_, "D1"},
      {"101@009", false, -2, nullptr, ""},
      {"101@005@009", false, -2, nullptr, ""},
      {"", false, -1, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    XMLDomain* domain = nullptr;
    std::string item;
    EXPECT_EQ(ResolveNodeCode(document_, c.code, c.alarmDevice, domain, item), c.result);
    // On failure the outputs are left out of the comparison; the empty columns of those cases are
    // not expectations.
    if (c.result == 0) {
      EXPECT_EQ(domain, c.domain);
      EXPECT_EQ(item, c.item);
    }
  }
  // The domain is still found, but its document has no maps left, which has its own result, -3.
  inner_->subDocument->ClearMaps();
  XMLDomain* domain = nullptr;
  std::string item;
  EXPECT_EQ(ResolveNodeCode(document_, "101@007@005", false, domain, item), -3);
  std::string deep = "1";
  // Domain 5 does not occur inside its own document, so a code that names it 70 times cannot
  // resolve and has to end with an error.
  for (int i = 0; i < 70; ++i) deep += "@005";
  EXPECT_EQ(ResolveNodeCode(document_, deep, false, domain, item), -2);
}

TEST_F(CodesTest, SearchesBelowAndMapPaths) {
  EXPECT_NE(FindMapBelow(root_, 4), nullptr);  // two levels below
  EXPECT_EQ(FindMapBelow(root_, 1), nullptr);  // the map itself is not below
  ASSERT_NE(FindCameraBelow(root_, "401"), nullptr);
  EXPECT_EQ(FindCameraBelow(root_, "401")->map->id, 4);
  EXPECT_EQ(FindCameraBelow(root_, "999"), nullptr);
  EXPECT_EQ(FindDomainBelow(root_, 5), north_);
  EXPECT_EQ(FindDomainBelow(root_, 0), nullptr);

  std::string path;
  // The path runs from the map outward, through map 2 to the root.
  EXPECT_EQ(MakeMapPath(document_, FindMapBelow(root_, 4), nullptr, path), 0);
  EXPECT_EQ(path, "Floor 2<-Building A<-Site");
  // The path leaves a document through the map its domain sits on, so both links are set before
  // the inner path is asked for.
  north_->map = root_;
  inner_->map = FirstRootMap(north_->subDocument.get());
  EXPECT_EQ(MakeMapPath(document_, FirstRootMap(inner_->subDocument.get()), inner_, path), 0);
  EXPECT_EQ(path, "Inner site<-North site<-Site");
  EXPECT_EQ(MakeMapPath(document_, nullptr, nullptr, path), -1);

  std::set<const XMLDomain*> inside;
  CollectDomainsInside(north_, inside);
  // The starting domain belongs to the set as well.
  EXPECT_EQ(inside, (std::set<const XMLDomain*>{north_, inner_}));
  // The chain leads outward: from 7 it reaches 5, but from 5 it does not reach 7.
  EXPECT_TRUE(InDomainChain(inner_, north_));
  EXPECT_FALSE(InDomainChain(north_, inner_));
}

TEST(MapHistoryTest, BackForwardAndAddingDropsTheForwardPart) {
  // The maps belong to no document; the test compares their addresses.
  XMLMapItem a(1, "0:0", nullptr), b(2, "0:0", nullptr), c(3, "0:0", nullptr), d(4, "0:0", nullptr);
  MapHistory history;
  XMLMapItem* map = nullptr;
  XMLDomain* domain = nullptr;
  EXPECT_EQ(history.Back(map, domain), -1);
  EXPECT_EQ(history.Forward(map, domain), -1);
  history.Add(&a, nullptr);
  history.Add(&b, nullptr);
  history.Add(&c, nullptr);
  // Adding leaves the cursor on the newest entry, C, so the first step back gives B.
  ASSERT_EQ(history.Back(map, domain), 0);
  EXPECT_EQ(map, &b);
  ASSERT_EQ(history.Back(map, domain), 0);
  EXPECT_EQ(map, &a);
  // A refused step leaves the cursor where it is, which is why the next Forward gives B.
  EXPECT_EQ(history.Back(map, domain), -1);
  ASSERT_EQ(history.Forward(map, domain), 0);
  EXPECT_EQ(map, &b);
  // The cursor is on B, so the history becomes A, B, D with the cursor on D.
  history.Add(&d, nullptr);  // C goes
  EXPECT_EQ(history.Forward(map, domain), -1);
  ASSERT_EQ(history.Back(map, domain), 0);
  EXPECT_EQ(map, &b);
  ASSERT_EQ(history.Back(map, domain), 0);
  EXPECT_EQ(map, &a);

  // Entries of a reloaded domain go; the cursor stays on what it pointed at.
  XMLDomain gone;
  history.Clear();
  history.Add(&a, nullptr);
  history.Add(&b, &gone);
  history.Add(&c, nullptr);
  // B lies before the cursor, so when it goes the index drops from 2 to 1 and still means C.
  // Keeping 2 would point past the two entries that remain.
  history.DropDomains({&gone});
  const std::vector<MapHistory::Entry> entries = history.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].map, &c);
  EXPECT_EQ(history.Cursor(), 1);
}

}  // namespace
}  // namespace tavix::atlasviewer
