// The viewer control in a test host: loading, node information, flashing on a stepped
// clock, the mouse and its events, pictures (formats, broken files, downloads), domains,
// locating, the camera list, clearing, the thumbnail and the slider.
#include <QKeyEvent>
#include <QThread>
#include <dlfcn.h>

#include <cstring>

#include "controls/atlasviewer/ViewerPanels.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"
#include "platform/Folders.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "tests/controls/atlasviewer/ViewerFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PictureServer.h"
#include "ui/kit/ControlFactory.h"

namespace tavix::atlasviewer::test {
namespace {

using namespace atlasviewer;

// Joins the recorded events into one text with a newline after each, so a single comparison checks
// content, order and count at once. An empty list gives an empty text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Loads the control library by hand, registers it through its own export, and then makes the
// control purely by class id, as a host would. The order matters: the control can only be made
// between reg() and unreg(), and the lookups after unreg() prove that the program id, the class
// and the property page are all gone again.
TEST_F(ViewerTest, RegistersItsClassesAndIsMadeThroughTheRegistry) {
  const std::string file = platform::ModuleFolder() + "atlasviewer.dsx";
  // RTLD_NOW resolves every symbol at load time, so an unresolved reference fails here with the
  // text of dlerror() and not later in the middle of a call. The library is not closed in this
  // test, so its code stays mapped for the control made below.
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto reg = reinterpret_cast<int32_t (*)()>(::dlsym(library, "DllRegisterServer"));
  auto unreg = reinterpret_cast<int32_t (*)()>(::dlsym(library, "DllUnregisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);
  ASSERT_EQ(reg(), com::kS_OK);
  EXPECT_EQ(com::LookupClassOfProgId(kProgId), kClassId);
  const com::ClassDetails details = com::LookupClass(kClassId);
  EXPECT_EQ(details.miscStatus, kMiscStatus);
  EXPECT_EQ(details.typeName, kTypeName);
  EXPECT_EQ(details.kind, "Control");
  EXPECT_NE(details.typeLib.find("1876B64F"), std::string::npos);
  EXPECT_EQ(com::LookupProgId(kPropPageClassId), kPropPageProgId);

  {
    // The inner block ends the control's life before unreg() is called. Locals are destroyed in
    // reverse order, so the handle goes before the host widget that was passed as its parent.
    QWidget host;
    host.resize(800, 600);
    std::unique_ptr<ui::ControlHandle> handle = ui::CreateControlByClassId(kClassId, &host);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Widget()->objectName(), QStringLiteral("AtlasViewerCtrl"));
    handle->Widget()->setGeometry(0, 0, 800, 600);
    // The picture root: an empty text stays empty, a folder gains its separator once.
    struct Case {
      std::string set, get;
    };
    for (const Case& c : std::vector<Case>{{"", ""}, {"/maps", "/maps/"}, {"/maps/", "/maps/"}}) {
      ASSERT_TRUE(handle->SetProperty(kImgPath, c.set));
      ui::ControlValue value;
      ASSERT_TRUE(handle->GetProperty(kImgPath, &value));
      EXPECT_EQ(ui::ControlText(value), c.get) << c.set;
    }
    ASSERT_TRUE(handle->SetProperty(kImgPath, images_.string()));
    ui::ControlValue result;
    ASSERT_TRUE(handle->Call(kLoadXMLFile, {(dir_ / "EMap.XML").string()}, &result));
    EXPECT_EQ(ui::ControlInt(result), 0);
    // The handle gives out only a plain widget, so the control's state is read through its dynamic
    // properties here. The other tests ask the control object directly.
    EXPECT_NE(handle->Widget()->property("placedNodes").toString().indexOf("submap 2 800 600"), -1);
    EXPECT_EQ(handle->Widget()->property("mapPath").toString(), QStringLiteral("Site"));
    // Arguments are checked before the control sees them.
    EXPECT_FALSE(handle->Call(kEnableCameraNode, {std::string("1"), int64_t{70000}, int64_t{0}}, &result));
    EXPECT_EQ(handle->LastResult(), com::kDISP_E_OVERFLOW);
    EXPECT_FALSE(handle->Call(kSetNodeInfo, {std::string("1"), ui::ControlRecord{}}, &result));
    EXPECT_EQ(handle->LastResult(), com::kDISP_E_TYPEMISMATCH);
  }
  QApplication::processEvents();
  ASSERT_EQ(unreg(), com::kS_OK);
  EXPECT_EQ(com::LookupClassOfProgId(kProgId), "");
  EXPECT_FALSE(com::LookupClass(kClassId).Found());
  EXPECT_FALSE(com::LookupClass(kPropPageClassId).Found());
}

// Walks through the node states a host can cause: nothing enabled, enabled, informed, enabled
// again and cleared. The dump lists map id, kind, code, map position, state and name for each
// placed node, so each step is checked against the whole placement.
TEST_F(ViewerTest, LoadsTheRootMapAndPlacesOnlyWhatTheHostEnabled) {
  handle_->SetProperty(kImgPath, images_.string());
  EXPECT_EQ(Call(kLoadXMLFile, {std::string()}), -101);
  // A text of 1025 characters gets the same -101 as an empty one, while a well-formed path to a
  // missing file gets -102.
  EXPECT_EQ(Call(kLoadXMLFile, {std::string(1025, 'a')}), -101);
  EXPECT_EQ(Call(kLoadXMLFile, {(dir_ / "missing.xml").string()}), -102);
  ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "EMap.XML").string()}), 0);
  // Exactly one event after four calls also proves that the three refused loads reported nothing.
  EXPECT_EQ(Lines(events_), "onMapChanged(1,Site)\n");
  // Nothing enabled yet: the door, the sub map and the domain only.
  EXPECT_EQ(ctrl_->DumpPlacedNodes(),
            "1 door D1 600 600 0 \n"
            "1 submap 2 800 600 0 Floor 2\n"
            "1 domain 007 1000 600 0 Branch\n");
  LoadSite();
  EXPECT_EQ(ctrl_->DumpPlacedNodes(),
            "1 camera 10010000 200 200 1 Cam 00\n"
            "1 camera 10010001 400 200 1 Cam 01\n"
            "1 camera 10010002 600 200 1 Cam 02\n"
            "1 camera 10010003 800 200 1 Cam 03\n"
            "1 camera 1003 200 600 1 Cam 03\n"
            "1 alarmdev 1001A0 400 600 1 Input 0\n"
            "1 door D1 600 600 0 \n"
            "1 submap 2 800 600 0 Floor 2\n"
            "1 domain 007 1000 600 0 Branch\n");
  EXPECT_EQ(ctrl_->PicState(), 1);
  EXPECT_EQ(ctrl_->Picture().size(), QSize(1600, 1200));
  // The 1600 by 1200 picture in the 800 by 600 control gives 800 / 1600 = 0.5. While the map is
  // fitted, a node's screen position is therefore half its map position: the camera at 200,200
  // appears at 100,100. The mouse positions in the other tests rest on this.
  EXPECT_DOUBLE_EQ(ctrl_->View().minScale, 0.5);
  Save(Grab(), "root_fitted.png");

  // Node information: unknown codes, refused records and long codes.
  const EmapNodeInfo gate{"Gate", -1, 2, "second"};
  EXPECT_EQ(Call(kSetNodeInfo, {std::string("55555555"), ui::RecordOf(gate)}), -1);
  // D1 is placed on the map and is still refused, so being placed is not enough to take node
  // information.
  EXPECT_EQ(Call(kSetNodeInfo, {std::string("D1"), ui::RecordOf(gate)}), -1);
  EXPECT_EQ(ctrl_->SetNodeInfo("10010000", nullptr), -1);
  EXPECT_EQ(Call(kEnableCameraNode, {std::string(), int64_t{1}, int64_t{0}}), -101);
  EXPECT_EQ(Call(kEnableCameraNode, {std::string(1025, '1'), int64_t{1}, int64_t{0}}), -101);
  EXPECT_EQ(Call(kSetNodeInfo, {std::string("10010000"), ui::RecordOf(gate)}), 0);
  // The dump describes the last placement. kSetNodeInfo changes only the stored information, and
  // the new state and name appear once kRefreshCurrentMap has placed the nodes again.
  EXPECT_EQ(ctrl_->DumpPlacedNodes().find("10010000 200 200 2 Gate"), std::string::npos);  // not before a rebuild
  EXPECT_EQ(Call(kRefreshCurrentMap, {}), 0);
  EXPECT_NE(ctrl_->DumpPlacedNodes().find("10010000 200 200 2 Gate"), std::string::npos);
  // Enabling again forgets the information.
  EXPECT_EQ(Call(kEnableCameraNode, {std::string("10010000"), int64_t{1}, int64_t{1}}), 0);
  EXPECT_NE(ctrl_->DumpPlacedNodes().find("10010000 200 200 0 \n"), std::string::npos);
  // ClearNodeRight: cameras and alarm devices go, the rest stays.
  EXPECT_EQ(Call(kClearNodeRight, {}), 0);
  EXPECT_EQ(ctrl_->DumpPlacedNodes(),
            "1 door D1 600 600 0 \n"
            "1 submap 2 800 600 0 Floor 2\n"
            "1 domain 007 1000 600 0 Branch\n");
}

// The list call appends whole entries to whatever text the buffer already holds, and the result
// tells whether all of them fitted. The host has to hand over a terminated buffer, because the end
// of the existing text is where writing starts.
TEST_F(ViewerTest, CameraListWritesOnlyIntoTheHostsBuffer) {
  LoadSite();
  const std::string all = "10010000#10010001#10010002#10010003#1003#1001A0#D1#";
  // The count is 6 although the list for the same map holds seven codes, D1 being the seventh. The
  // count is therefore no measure for the size of the list buffer.
  EXPECT_EQ(Call(kGetCameraCountInEmap, {int64_t{1}, int64_t{0}}), 6);
  EXPECT_EQ(Call(kGetCameraCountInEmap, {int64_t{2}, int64_t{0}}), 1);  // a child of the shown map
  EXPECT_EQ(Call(kGetCameraCountInEmap, {int64_t{-1}, int64_t{0}}), -1);
  EXPECT_EQ(Call(kGetCameraCountInEmap, {int64_t{9}, int64_t{0}}), -1);
  struct Case {
    const char* what;
    size_t capacity;
    int64_t result;
    std::string text;
  };
  // The full list is 51 characters long, so 52 bytes are exactly enough. With 51 bytes the last
  // entry "D1#" is left out as a whole and 48 characters remain. With 10 bytes "10010000#" fits,
  // being 9 characters and the terminator, while a second entry would need 19. A list cut short
  // returns -2, and its text still ends cleanly at a separator.
  const std::vector<Case> cases = {
      {"exact", all.size() + 1, 0, all},
      {"one short: the last entry is not written", all.size(), -2, "10010000#10010001#10010002#10010003#1003#1001A0#"},
      {"room for the first only", 10, -2, "10010000#"},
      {"zero", 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sixteen bytes beyond the stated capacity are filled with a pattern to reveal any write past
    // the end. The first byte becomes a terminator because the call appends to existing text. With
    // capacity zero not even that byte belongs to the buffer, so it keeps the pattern.
    std::vector<char> memory(c.capacity + 16, '\x5A');
    if (c.capacity > 0) memory[0] = '\0';
    char* buffer = memory.data();
    EXPECT_EQ(Call(kGetCameraListInEmap,
                   {int64_t{1}, ui::ControlBuffer{buffer, c.capacity}, static_cast<int64_t>(c.capacity)}),
              c.result);
    if (c.capacity > 0) {
      EXPECT_EQ(std::string(buffer), c.text);
    }
    for (size_t i = c.capacity; i < memory.size(); ++i) ASSERT_EQ(memory[i], '\x5A') << "guard byte " << i;
  }
  // No terminator inside the buffer: nothing is written.
  std::vector<char> full(8, 'x');
  EXPECT_EQ(Call(kGetCameraListInEmap, {int64_t{1}, ui::ControlBuffer{full.data(), full.size()}, int64_t{8}}), -1);
  EXPECT_EQ(std::string(full.begin(), full.end()), "xxxxxxxx");
  // Appends after a text already there.
  std::vector<char> more(80, '\0');
  // The text already there counts against the capacity: 4 + 51 characters and the terminator make
  // 56 of the 80 bytes.
  std::strcpy(more.data(), "pre#");
  EXPECT_EQ(Call(kGetCameraListInEmap, {int64_t{1}, ui::ControlBuffer{more.data(), more.size()}, int64_t{80}}), 0);
  EXPECT_EQ(std::string(more.data()), "pre#" + all);
}

// Follows an alarm from refusal through blinking to its end. The clock stands still between calls
// to Advance, and the ticks are called by hand, so neither the thirty seconds nor the blink phase
// depends on how fast the test runs.
TEST_F(ViewerTest, FlashingBlinksOnTheSteppedClockAndEndsAfterThirtySeconds) {
  platform::ManualClock clock(0, 1700000000000LL);
  // Installed before the first alarm, so that the start time of an entry and the time of a later
  // tick come from the same clock.
  platform::SetClockSource(&clock);
  LoadSite();
  struct Refusal {
    int type;
    std::string code;
    int64_t result;
  };
  // These three prepare refusals further down: a code that is enabled but on no map (-102), one of
  // domain 009, which the map does not have (-2), and a placed camera whose state is 2, meaning
  // offline (-3).
  Enable("10010099", "Nowhere", 1);
  Enable("101@009", "Far", 1);
  Enable("10010003", "Cam 03", 2);
  ASSERT_EQ(Call(kRefreshCurrentMap, {}), 0);
  // The first rows pair a valid camera code with types that do not take it, and the 13 with D1 row
  // does the same for the door. They get the same -1 as the unknown code 55555555.
  for (const Refusal& r : std::vector<Refusal>{{4, "10010002", -1},
                                               {7, "10010002", -1},
                                               {16, "10010002", -1},
                                               {1, "55555555", -1},
                                               {13, "D1", -1},
                                               {1, "10010003", -3},
                                               {1, "101@009", -2},
                                               {1, "10010099", -102}}) {
    SCOPED_TRACE(std::to_string(r.type) + " " + r.code);
    EXPECT_EQ(Call(kFlashInMap, {int64_t{r.type}, r.code}), r.result);
  }
  // A refused alarm must leave no trace: an entry or a running timer here would mean that the
  // state was changed before the checks were finished.
  EXPECT_TRUE(ctrl_->FlashEntries().empty());
  EXPECT_FALSE(ctrl_->FlashTimerRunning());

  ASSERT_EQ(Call(kFlashInMap, {int64_t{1}, std::string("10010002")}), 0);
  ASSERT_EQ(ctrl_->FlashEntries().size(), 1u);
  EXPECT_EQ(ctrl_->FlashEntries()[0].nodeType, 2);  // the speed dome's own type
  EXPECT_EQ(ctrl_->property("flashCodes").toStringList(), QStringList{"10010002"});
  EXPECT_TRUE(ctrl_->FlashTimerRunning());
  // A flashing node is dumped with state 3 in place of its own 1, which comes back when the alarm
  // ends.
  EXPECT_NE(ctrl_->DumpPlacedNodes().find("10010002 600 200 3 "), std::string::npos);

  // The first tick after an alarm switches the lamp on and the second switches it off. Each
  // picture is taken right after its tick, so the two differ in the blink phase alone.
  ctrl_->FlashTick();
  ASSERT_TRUE(ctrl_->BlinkOn());
  const QImage on = Grab();
  ctrl_->FlashTick();
  ASSERT_FALSE(ctrl_->BlinkOn());
  const QImage off = Grab();
  Save(on, "blink_on.png");
  Save(off, "blink_off.png");
  // The phases differ only inside the lamp's mark box at (300, 100).
  int differing = 0;
  // The camera stands at 600,200 on the map and so at 300,100 on the screen, and the mark covers
  // 16 by 16 pixels from there. A difference outside that box would mean that blinking disturbs
  // other parts of the picture.
  for (int y = 0; y < on.height(); ++y) {
    for (int x = 0; x < on.width(); ++x) {
      if (on.pixel(x, y) == off.pixel(x, y)) continue;
      ++differing;
      ASSERT_TRUE(x >= 300 && x < 316 && y >= 100 && y < 116) << x << "," << y;
    }
  }
  // Guards against a vacuous pass: without it, two identical pictures would satisfy the loop
  // above.
  EXPECT_GT(differing, 20);

  // A second alarm 20 s later restarts the 30 s with one entry.
  clock.Advance(20000);
  // The repeated alarm must renew the start time of the existing entry and not add a second one.
  // At the tick 30 s later the first alarm is 50 s old, so the entry survives only if its time was
  // renewed. Exactly 30 s is still inside the limit and 31 s is past it.
  ASSERT_EQ(Call(kFlashInMap, {int64_t{1}, std::string("10010002")}), 0);
  ASSERT_EQ(ctrl_->FlashEntries().size(), 1u);
  clock.Advance(30000);
  ctrl_->FlashTick();
  EXPECT_EQ(ctrl_->FlashEntries().size(), 1u);  // 30 s: not yet
  clock.Advance(1000);
  ctrl_->FlashTick();
  EXPECT_TRUE(ctrl_->FlashEntries().empty());
  EXPECT_NE(ctrl_->DumpPlacedNodes().find("10010002 600 200 1 "), std::string::npos);
  EXPECT_TRUE(ctrl_->FlashTimerRunning());
  ctrl_->FlashTick();
  EXPECT_FALSE(ctrl_->FlashTimerRunning());  // the first tick that finds nothing stops it

  // A node on a child map lights the sub map's icon; stopping every alarm puts it out.
  ASSERT_EQ(Call(kFlashInMap, {int64_t{1}, std::string("10020001")}), 0);
  EXPECT_NE(ctrl_->DumpPlacedNodes().find("submap 2 800 600 1 "), std::string::npos);
  EXPECT_EQ(Call(kStopFlashInMap, {std::string("55555555")}), -1);
  EXPECT_EQ(Call(kStopFlashInMap, {std::string()}), 0);
  EXPECT_NE(ctrl_->DumpPlacedNodes().find("submap 2 800 600 0 "), std::string::npos);
  EXPECT_TRUE(ctrl_->FlashEntries().empty());
}

// Plays one long series of gestures and compares all events at the end, so the order between
// gestures is checked as well. The icons are hit 10 pixels inside their screen position, and
// 700,500 is an empty spot on the map.
TEST_F(ViewerTest, MouseGesturesFireTheEventsOfTheGolden) {
  LoadSite();
  Click(Qt::LeftButton, {110, 110});
  Click(Qt::LeftButton, {210, 110}, Qt::ControlModifier);
  Click(Qt::LeftButton, {210, 110}, Qt::ControlModifier);  // already selected: listed once
  Click(Qt::LeftButton, {700, 500});
  // A double click on a working camera reports the selection first and then the opening, so the
  // host sees two events for it.
  DoubleClick({310, 110});
  Enable("10010003", "Cam 03", 2);
  ASSERT_EQ(Call(kRefreshCurrentMap, {}), 0);
  DoubleClick({410, 110});  // offline: selected, nothing opened
  Click(Qt::RightButton, {110, 310});
  Click(Qt::RightButton, {410, 310});
  Click(Qt::RightButton, {510, 310});  // a domain counts as beside
  Click(Qt::RightButton, {700, 500});
  Click(Qt::LeftButton, {410, 310});
  // A middle click switches to frame selection: a frame over the first three cameras, then
  // a right click on one of them names all three.
  Click(Qt::MiddleButton, {700, 500});
  ASSERT_TRUE(ctrl_->TrackMode());
  // The frame from 90,90 to 360,130 takes in the cameras at x 100, 200 and 300 on the row y 100.
  // The fourth camera at x 400 lies to its right, and the row at y 300 lies below it.
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {90, 90});
  Move({200, 120}, Qt::LeftButton);
  Move({360, 130}, Qt::LeftButton);
  Save(Grab(), "track_frame.png");
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {360, 130});
  Click(Qt::RightButton, {110, 110});
  Click(Qt::MiddleButton, {700, 500});
  EXPECT_FALSE(ctrl_->TrackMode());
  const std::string golden =
      "onMapChanged(1,Site)\n"  // the refresh after the state change
      ;
  // Gestures without a line of their own matter too: the left click on the empty spot, drawing the
  // frame and both middle clicks report nothing. The frame's cameras are named only by the right
  // click that follows.
  EXPECT_EQ(Lines(events_),
            "onCameraSelected(1,10010000)\n"
            "onCameraSelected(1,10010001)\n"
            "onCameraSelected(1,10010001)\n"
            "onCameraSelected(2,10010002)\n"
            "onCameraDoubleClicked(2,10010002)\n" +
                golden +
                "onCameraSelected(3,10010003)\n"
                "onRBtnDownOnCtrl(1,10,1003,1)\n"
                "onRBtnDownOnCtrl(1,4,,2)\n"
                "onRBtnDownOnCtrl(0,0,,1)\n"
                "onRBtnDownOnCtrl(0,0,,1)\n"
                "onSubMapSelected(2,-1)\n"
                "OnTrackFrame(10010000#10010001#10010002#,0)\n");

  // Hovering names the node under the pointer: a camera, a sub map by its picture's name.
  ctrl_->grab();
  Move({110, 110}, Qt::NoButton);
  EXPECT_EQ(ctrl_->toolTip(), QStringLiteral("Cam 00"));
  Move({410, 310}, Qt::NoButton);
  EXPECT_EQ(ctrl_->toolTip(), QStringLiteral("Floor 2"));
  Move({510, 310}, Qt::NoButton);
  EXPECT_EQ(ctrl_->toolTip(), QStringLiteral("Branch"));
  Move({700, 500}, Qt::NoButton);
  // The tip was "Branch" just before, so this shows that leaving a node clears the text and does
  // not keep the last name.
  EXPECT_TRUE(ctrl_->toolTip().isEmpty());

  // Dragging moves the map only while it is zoomed.
  const int centreX = ctrl_->View().centerX;
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {600, 450});
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {550, 450});
  EXPECT_EQ(ctrl_->View().centerX, centreX);
  Wheel(120);
  // One wheel notch takes the slider from 10 to 8. The position counts against the zoom: 10 is the
  // smallest scale, and each step down adds a tenth of the range. With 0.5 as the minimum, two
  // steps of 0.1 give 0.7.
  EXPECT_NEAR(ctrl_->View().scaleX, 0.7, 1e-9);
  EXPECT_EQ(ctrl_->Slider()->GetPos(), 8);
  Grab();  // a paint places the origin
  const int zoomedX = ctrl_->View().centerX;
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {600, 450});
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {550, 450});
  // Dragging left by 50 pixels, from 600 to 550, raises the centre by 50: the map follows the
  // pointer, so the view moves the other way.
  EXPECT_EQ(ctrl_->View().centerX, zoomedX + 50);
}

TEST_F(ViewerTest, SubMapsHistoryAndTheSliderZoom) {
  LoadSite();
  DoubleClick({410, 310});
  EXPECT_EQ(Lines(events_), "onSubMapSelected(2,-1)\nonMapChanged(2,Floor 2<-Site)\n");
  EXPECT_EQ(ctrl_->Picture().size(), QSize(800, 600));
  EXPECT_EQ(ctrl_->DumpPlacedNodes(), "2 camera 10020001 100 100 1 Cam 01\n");
  // SetPos only moves the thumb here, and ZoomToSlider then applies the position to the view. The
  // 800 by 600 picture fits at scale 1.0 and the maximum is 2.0, so position 3 is seven steps away
  // from 10 and gives 1.7.
  ctrl_->Slider()->SetPos(3);
  ctrl_->ZoomToSlider();
  EXPECT_NEAR(ctrl_->View().scaleX, 1.0 + 7 * (2.0 - 1.0) / 10, 1e-9);
  Save(Grab(), "floor2_slider3.png");
  ctrl_->OnPreviousMap();
  EXPECT_EQ(ctrl_->CurrentMap()->id, 1);
  ctrl_->OnNextMap();
  EXPECT_EQ(ctrl_->CurrentMap()->id, 2);
  ctrl_->OnRootMap();
  EXPECT_EQ(ctrl_->CurrentMap()->id, 1);
  // Going to the root map starts the history afresh with one entry, unlike the steps back and
  // forward, which move within it.
  EXPECT_EQ(ctrl_->History().Entries().size(), 1u);

  // Keys on the slider post the change; the zoom follows once it is handled.
  struct Key {
    int key;
    int position;
  };
  // The rows depend on each other, because each key starts where the previous one left the thumb:
  // Down goes from 0 to 1 after Home, and Up goes from 10 to 9 after End. One page spans the whole
  // range. Reordering the rows would change the expected positions.
  for (const Key& k : std::vector<Key>{{Qt::Key_PageUp, 0}, {Qt::Key_PageDown, 10}, {Qt::Key_Home, 0},
                                       {Qt::Key_Down, 1}, {Qt::Key_End, 10}, {Qt::Key_Up, 9}}) {
    QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
    QApplication::sendEvent(ctrl_->Slider(), &press);
    // Without this the posted change would still be waiting, and the scale would be that of the
    // previous position.
    QApplication::processEvents();
    EXPECT_EQ(ctrl_->Slider()->GetPos(), k.position);
    EXPECT_NEAR(ctrl_->View().scaleX, SliderScale(ctrl_->View(), k.position), 1e-9);
  }
  ctrl_->OnZoomOut();
  EXPECT_EQ(ctrl_->Slider()->GetPos(), 10);
  ctrl_->OnZoomOut();  // at the maximum: nothing
  EXPECT_EQ(ctrl_->Slider()->GetPos(), 10);

  // A press 40 pixels off the thumb jumps it there; one 2 pixels off holds it where grasped.
  auto press = [this](int y) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent event(type, QPointF(7, y), QPointF(7, y), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(ctrl_->Slider(), &event);
    }
    QApplication::processEvents();
  };
  // At position 10 the thumb is at 103, and a position is 10 pixels high. A press at 63 is four
  // positions higher and gives 6. The next press at 65 falls on the thumb, which is now at 63, and
  // must not shift it.
  press(103 - 40);
  EXPECT_EQ(ctrl_->Slider()->GetPos(), 6);
  EXPECT_NEAR(ctrl_->View().scaleX, SliderScale(ctrl_->View(), 6), 1e-9);
  press(63 + 2);
  EXPECT_EQ(ctrl_->Slider()->GetPos(), 6);
}

// Covers the two panels that open over the map. OnThumbnail switches the thumbnail on and off, and
// the node list is reached through kHidePanel.
TEST_F(ViewerTest, ThumbnailAndNodeListPanels) {
  LoadSite();
  ctrl_->OnThumbnail();
  ASSERT_TRUE(ctrl_->Thumbnail()->isVisible());
  // The window lies in the lower right corner, at 800 - 198 = 602. Its top is at 451, one pixel
  // above the 600 - 148 = 452 that ThumbnailRect reports, so the two rectangles are not
  // interchangeable.
  EXPECT_EQ(ctrl_->Thumbnail()->geometry(), QRect(602, 451, 198, 148));
  EXPECT_EQ(ctrl_->ThumbnailRect(), QRect(QPoint(602, 452), QSize(198, 148)));
  Save(Grab(), "thumbnail.png");
  // The thumbnail button sits left of the window, centred on its height, for five seconds.
  QWidget* tab = ctrl_->ThumbnailButton();
  // With integer division this is x 592 and y 600 - 74 - 23 = 503.
  EXPECT_EQ(tab->geometry(), QRect(800 - 198 - 10, 600 - 148 / 2 - 47 / 2, 10, 47));
  EXPECT_TRUE(ctrl_->Thumbnail()->ButtonTimer().isActive());
  // Restarting the timer with 1 ms spares the test the five seconds. The loop lets the timeout be
  // delivered and gives up after 50 rounds, so a button that never hides fails the check below and
  // does not hang the test.
  ctrl_->Thumbnail()->ButtonTimer().start(1);
  for (int i = 0; i < 50 && tab->isVisible(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  EXPECT_FALSE(tab->isVisible());
  ctrl_->OnThumbnail();
  EXPECT_FALSE(ctrl_->Thumbnail()->isVisible());
  EXPECT_TRUE(tab->isVisible());
  EXPECT_EQ(tab->geometry(), ctrl_->ThumbnailButtonHome());

  // Despite the name, the value 1 shows the list and 2 hides it.
  Call(kHidePanel, {int64_t{1}});
  ASSERT_TRUE(ctrl_->NodeListShown());
  QTreeWidget* tree = ctrl_->NodeListPanel()->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* site = tree->topLevelItem(0);
  EXPECT_EQ(site->text(0), QStringLiteral("Site"));
  std::vector<std::string> captions;
  for (int i = 0; i < site->childCount(); ++i) captions.push_back(site->child(i)->text(0).toStdString());
  // The empty caption belongs to the door D1, which has no name. The domain comes before the sub
  // map here, the reverse of their order in the dump of placed nodes. That puts Floor 2 last, at
  // index 8, which is used below.
  EXPECT_EQ(captions, (std::vector<std::string>{"Cam 00", "Cam 01", "Cam 02", "Cam 03", "Cam 03", "Input 0", "",
                                                "Branch", "Floor 2"}));
  // The host fills the screen: the list opens inside, at the right below zoom-out.
  EXPECT_EQ(ctrl_->NodeListPanel()->pos(), ctrl_->mapToGlobal(QPoint(800 - 240, 188 + 20)));
  Save(GrabScreen(), "node_list.png");
  // A double click on the camera of Floor 2 shows its map.
  QTreeWidgetItem* floor = site->child(8);
  ASSERT_EQ(floor->childCount(), 1);
  ctrl_->NodeListPanel()->OpenItem(floor->child(0));
  EXPECT_EQ(ctrl_->CurrentMap()->id, 2);
  Call(kHidePanel, {int64_t{2}});
  EXPECT_FALSE(ctrl_->NodeListShown());
}

// The map hierarchy is a window of its own: beside the control where the screen has room,
// left of it at the screen's right edge, and hidden with the control.
TEST_F(ViewerTest, TheMapHierarchyOpensBesideTheMap) {
  // Moves the host to an exact place on the screen and makes the control fill it. The final check
  // matters because the expected list positions are computed from this geometry. It sits in a
  // lambda, so a failure there leaves only the lambda and the test runs on.
  auto placeHost = [this](QRect geometry) {
    host_->hide();
    host_->setGeometry(geometry);
    ctrl_->setGeometry(QRect(QPoint(0, 0), geometry.size()));
    host_->show();
    QApplication::processEvents();
    ASSERT_EQ(ctrl_->mapToGlobal(QPoint(0, 0)), geometry.topLeft());
  };
  placeHost(QRect(20, 60, 500, 375));
  LoadSite();
  ctrl_->OnMapHierarchy();
  ASSERT_TRUE(ctrl_->NodeListShown());
  CNodeListDlg* list = ctrl_->NodeListPanel();
  EXPECT_TRUE(list->isWindow());
  // The list starts 2 pixels right of the control, at 522. With its width of 240 it ends at 762,
  // still on the 800 pixel screen.
  EXPECT_EQ(list->pos(), QPoint(20 + 500 + 2, 60 - 10));
  EXPECT_FALSE(list->geometry().intersects(QRect(ctrl_->mapToGlobal(QPoint(0, 0)), ctrl_->size())));
  EXPECT_EQ(list->Tree()->topLevelItem(0)->text(0), QStringLiteral("Site"));
  Save(GrabScreen(), "node_list_beside.png");
  ctrl_->OnMapHierarchy();
  EXPECT_FALSE(ctrl_->NodeListShown());

  // At the screen's right edge it opens on the left.
  placeHost(QRect(800 - 420, 100, 420, 315));
  ctrl_->OnMapHierarchy();
  ASSERT_TRUE(ctrl_->NodeListShown());
  // On the right the list would have to start at 802, beyond the screen, so it goes to the left at
  // 380 - 240 - 2 = 138. The pointer from the first opening is used again, as closing the list
  // does not destroy the panel.
  EXPECT_EQ(list->pos(), QPoint(800 - 420 - 240 - 2, 100 - 10));
  Save(GrabScreen(), "node_list_left.png");
  // Hiding the control takes the list with it.
  ctrl_->hide();
  EXPECT_FALSE(ctrl_->NodeListShown());
}

// The close button is placed from the right edge: 300 - 10 - 31 = 259. The title keeps to the left
// edge.
TEST_F(ViewerTest, PopupFrameLaysOutItsTitleAndCloseButton) {
  CPopFrame frame(ctrl_);
  frame.resize(300, 200);
  frame.show();
  QApplication::processEvents();
  auto* title = frame.findChild<CStaticEx*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->geometry(), QRect(10, 2, 150, 16));
  EXPECT_EQ(title->TextColor(), 0u);
  EXPECT_EQ(frame.CloseButton()->geometry(), QRect(259, 0, 31, 18));
  EXPECT_EQ(frame.CloseButton()->NormalBitmap().size(), QSize(31, 18));
  // The rounded region follows every resize.
  frame.resize(200, 100);
  QApplication::processEvents();
  EXPECT_EQ(frame.mask().boundingRect(), QRect(0, 0, 200, 100));
  EXPECT_FALSE(frame.mask().contains(QPoint(0, 0)));  // a rounded corner
  EXPECT_TRUE(frame.mask().contains(QPoint(100, 50)));
  frame.CloseButton()->click();
  EXPECT_FALSE(frame.isVisible());
}

TEST_F(ViewerTest, BrokenPicturesShowThePlaceholder) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Read before the loop, because the cases overwrite this very file.
  const std::string jpeg = ReadBytes(images_ / "LocalDomain" / "site.jpg");
  const std::vector<Case> cases = {
      {"empty", ""}, {"truncated", jpeg.substr(0, 300)}, {"text", "this is no picture\n"}};
  handle_->SetProperty(kImgPath, images_.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(images_ / "LocalDomain" / "site.jpg", c.bytes));
    events_.clear();
    // A picture that cannot be read does not fail the load: the result is still 0 and the map
    // becomes current with its nodes. What changes is the state 2, the disabled slider, the
    // placeholder of 511 by 382 and the missing onMapChanged event.
    ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "EMap.XML").string()}), 0);
    EXPECT_EQ(ctrl_->PicState(), 2);
    EXPECT_FALSE(ctrl_->Slider()->Enabled());
    EXPECT_EQ(ctrl_->Picture().size(), QSize(511, 382));
    EXPECT_TRUE(events_.empty());
    EXPECT_NE(ctrl_->DumpPlacedNodes().find("submap 2"), std::string::npos);  // still placed
  }
  Save(Grab(), "placeholder.png");
}

// Fetches a missing picture from a local server, then tries names and addresses that must not lead
// to a request. The folder starts with a file the control did not write, so that clearing can be
// shown to tell the two apart.
TEST_F(ViewerTest, MissingPicturesAreFetchedFromADottedAddressOnly) {
  tavix::test::PictureServer server;
  const std::string jpeg = ReadBytes(images_ / "LocalDomain" / "site.jpg");
  server.SetFile("/maps/site.jpg", jpeg);
  const fs::path fresh = dir_ / "fresh";
  fs::create_directories(fresh / "LocalDomain");
  ASSERT_TRUE(WriteBytes(fresh / "LocalDomain" / "keep.jpg", "operator's own"));
  ctrl_->SetDownloadWaits(4000, 2000);
  handle_->SetProperty(kImgPath, fresh.string());
  // Writes a copy of the site document with another picture address and name, replacing the first
  // occurrence of each. The lengths 10 and 8 are those of the searched texts. The write is checked
  // with EXPECT because a lambda that returns a value cannot use ASSERT, which returns nothing.
  auto document = [&](const std::string& root, const std::string& image) {
    std::string text = ReadBytes(Data("EMap.XML"));
    text.replace(text.find("imgRoot=\"\""), 10, "imgRoot=\"" + root + "\"");
    text.replace(text.find("site.jpg"), 8, image);
    const fs::path path = dir_ / "fetch.xml";
    EXPECT_TRUE(WriteBytes(path, text));
    return path.string();
  };
  ASSERT_EQ(Call(kLoadXMLFile, {document(server.Url("/maps"), "site.jpg")}), 0);
  EXPECT_EQ(ctrl_->PicState(), 1);
  EXPECT_EQ(ctrl_->Picture().size(), QSize(1600, 1200));
  EXPECT_EQ(ReadBytes(fresh / "LocalDomain" / "site.jpg"), jpeg);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/maps/site.jpg");

  // This address ends in a slash and the one before did not. A failed fetch ends in state 3 and
  // must not leave a file behind.
  ASSERT_EQ(Call(kLoadXMLFile, {document(server.Url("/maps/"), "gone.jpg")}), 0);  // 404
  EXPECT_EQ(ctrl_->PicState(), 3);
  EXPECT_FALSE(fs::exists(fresh / "LocalDomain" / "gone.jpg"));
  // Taken after the 404, so the comparison at the end covers the names with a path in them, the
  // name that is no picture, and the host name given in place of a numeric address.
  const size_t before = server.Requests().size();
  for (const std::string& name : {std::string("../x.jpg"), std::string("a/b.jpg"), std::string("notes.txt")}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Call(kLoadXMLFile, {document(server.Url("/maps"), name)}), 0);
    EXPECT_EQ(ctrl_->PicState(), 3);
  }
  ASSERT_EQ(Call(kLoadXMLFile, {document("http://pictures.invalid:" + std::to_string(server.Port()), "other.jpg")}), 0);
  EXPECT_EQ(ctrl_->PicState(), 3);
  EXPECT_EQ(server.Requests().size(), before);

  // Clearing removes what the control fetched, never the operator's pictures.
  EXPECT_EQ(Call(kClearAtlaseditor, {}), 0);
  EXPECT_FALSE(fs::exists(fresh / "LocalDomain" / "site.jpg"));
  EXPECT_TRUE(fs::exists(fresh / "LocalDomain" / "keep.jpg"));
  EXPECT_EQ(ctrl_->CurrentMap(), nullptr);
  // With no map loaded the state goes back to 1 and does not stay at the 3 of the last load.
  EXPECT_EQ(ctrl_->PicState(), 1);
}

// Runs the same two steps for an empty and an unreadable file: first a fetch that fails, then one
// that succeeds. The number of requests shows that each load makes exactly one attempt.
TEST_F(ViewerTest, KeptPicturesThatAreEmptyOrBrokenAreFetchedAgain) {
  tavix::test::PictureServer server;
  const std::string jpeg = ReadBytes(images_ / "LocalDomain" / "site.jpg");
  const fs::path fresh = dir_ / "refetch";
  fs::create_directories(fresh / "LocalDomain");
  ctrl_->SetDownloadWaits(4000, 2000);
  handle_->SetProperty(kImgPath, fresh.string());
  std::string text = ReadBytes(Data("EMap.XML"));
  text.replace(text.find("imgRoot=\"\""), 10, "imgRoot=\"" + server.Url("/maps") + "\"");
  ASSERT_TRUE(WriteBytes(dir_ / "refetch.xml", text));
  const fs::path kept = fresh / "LocalDomain" / "site.jpg";
  for (const std::string& bad : {std::string(), std::string("this is no picture\n")}) {
    SCOPED_TRACE(bad.empty() ? "empty" : "broken");
    // The server has nothing: the bad file stays as it was.
    ASSERT_TRUE(WriteBytes(kept, bad));
    const size_t before = server.Requests().size();
    ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "refetch.xml").string()}), 0);
    // State 2 and not 3, since a file is there but cannot be shown. The failed fetch must not
    // delete or change it.
    EXPECT_EQ(ctrl_->PicState(), 2);
    EXPECT_EQ(ReadBytes(kept), bad);
    EXPECT_EQ(server.Requests().size(), before + 1);
    // Now it has the picture: fetched again and shown.
    server.SetFile("/maps/site.jpg", jpeg);
    ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "refetch.xml").string()}), 0);
    EXPECT_EQ(ctrl_->PicState(), 1);
    EXPECT_EQ(ReadBytes(kept), jpeg);
    EXPECT_EQ(server.Requests().size(), before + 2);
    // Takes the picture away from the server again, so the next round also begins with a fetch
    // that cannot help.
    server.SetFile("/maps/site.jpg", "");
  }
  // A good kept picture is not fetched again.
  const size_t before = server.Requests().size();
  ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "refetch.xml").string()}), 0);
  EXPECT_EQ(ctrl_->PicState(), 1);
  // The server holds no usable picture by now, so the display can only come from the kept file,
  // and the unchanged count confirms that it was not asked.
  EXPECT_EQ(server.Requests().size(), before);
}

// With no root set, a folder name appended to the empty text would point to the top of the file
// system, so the load must create nothing there. Once a root is set, the load creates it along
// with the domain's folder, and clearing removes both.
TEST_F(ViewerTest, EmptyPictureRootCreatesAndFetchesNothing) {
  ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "EMap.XML").string()}), 0);
  EXPECT_EQ(ctrl_->PicState(), 3);
  EXPECT_FALSE(fs::exists("/LocalDomain"));
  const fs::path made = dir_ / "made";
  handle_->SetProperty(kImgPath, made.string());
  ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "EMap.XML").string()}), 0);
  EXPECT_TRUE(fs::is_directory(made / "LocalDomain"));
  EXPECT_EQ(Call(kClearAtlaseditor, {}), 0);
  EXPECT_FALSE(fs::exists(made));  // made by the control and empty
}

TEST_F(ViewerTest, DomainsLoadByTheirCodeAndReloadsDropOldPointers) {
  LoadSite();
  const std::string file = (dir_ / "Domain7.XML").string();
  DoubleClick({510, 310});
  // Entering a domain that is not loaded only asks the host for its document, and the map stays
  // where it is.
  EXPECT_EQ(Lines(events_), "onDomainXmlNotFound(007,0)\n");
  struct Refusal {
    std::string path, code;
    int64_t result;
  };
  // The checks have an order that the results reveal: a missing path gives -1, a code that is not
  // plain digits -2, a domain the map does not know -3, and a file that cannot be loaded -4. Each
  // refusal must leave the shown map and domain untouched.
  for (const Refusal& r : std::vector<Refusal>{{"", "007", -1},
                                               {file, "", -2},
                                               {file, "../7", -2},
                                               {file, "7a", -2},
                                               {file, "007@005", -2},
                                               {file, "009", -3},
                                               {(dir_ / "missing.xml").string(), "007", -4}}) {
    SCOPED_TRACE(r.path + " " + r.code);
    EXPECT_EQ(Call(kLoadDomainXML, {r.path, r.code}), r.result);
    EXPECT_EQ(ctrl_->CurrentMap()->id, 1);
    EXPECT_EQ(ctrl_->CurrentDomain(), nullptr);
  }
  events_.clear();
  // "7" names the same domain; only the domain code's folder is used.
  ASSERT_EQ(Call(kLoadDomainXML, {file, std::string("7")}), 0);
  EXPECT_FALSE(fs::exists(images_ / "7"));
  // The domain's root map has the id 1, just like the site's. The id alone therefore does not tell
  // them apart, and the path text or CurrentDomain() is needed for that.
  EXPECT_EQ(Lines(events_), "onMapChanged(1,Branch site<-Site)\n");
  EXPECT_EQ(ctrl_->Picture().size(), QSize(640, 480));
  Enable("101@007", "Branch cam", 1);
  ASSERT_EQ(Call(kRefreshCurrentMap, {}), 0);
  EXPECT_NE(ctrl_->DumpPlacedNodes().find("1 camera 101@007 100 100 1 Branch cam"), std::string::npos);
  Save(Grab(), "domain_map.png");
  ASSERT_EQ(Call(kFlashInMap, {int64_t{1}, std::string("101@007")}), 0);
  ASSERT_EQ(ctrl_->FlashEntries().size(), 1u);

  // A reload while inside: the old sub-document's history and flash entries go, and the
  // domain is not linked to itself.
  ASSERT_EQ(Call(kLoadDomainXML, {file, std::string("007")}), 0);
  EXPECT_TRUE(ctrl_->FlashEntries().empty());
  XMLDomain* domain = ctrl_->CurrentDomain();
  ASSERT_NE(domain, nullptr);
  // The domain was entered from the site itself, so it has no previous domain. A reload from
  // inside must not record the domain as its own predecessor, which would make going back lead in
  // a circle.
  EXPECT_EQ(domain->previous, nullptr);
  // The reload replaced the sub-document, so any history entry of the domain has to point to the
  // root map of the new one. An entry still holding an old map would be a dangling pointer.
  for (const MapHistory::Entry& entry : ctrl_->History().Entries()) {
    if (entry.domain) {
      EXPECT_EQ(entry.map, FirstRootMap(domain->subDocument.get()));
    }
  }
  ctrl_->OnPreviousMap();
  EXPECT_EQ(ctrl_->CurrentMap()->id, 1);
  ctrl_->OnRootMap();
  EXPECT_EQ(ctrl_->CurrentDomain(), nullptr);
  events_.clear();
  DoubleClick({510, 310});  // loaded: entered without the host
  EXPECT_EQ(Lines(events_), "onMapChanged(1,Branch site<-Site)\n");
}

// Checks locating first and then the small calls for map nodes, domain names and icon zoom, mostly
// by their result codes.
TEST_F(ViewerTest, LocateShowsTheMapOfTheItemAndSelectsIt) {
  LoadSite();
  EXPECT_EQ(Call(kLocateToMap, {int64_t{1}, std::string("55555555")}), -1);
  Enable("77777777", "Unplaced", 1);
  // An item that is enabled but on no map gives -103, whereas an unknown code gives -1.
  EXPECT_EQ(Call(kLocateToMap, {int64_t{1}, std::string("77777777")}), -103);
  EXPECT_EQ(Call(kLocateToMap, {int64_t{2}, std::string("10010002")}), -103);  // cameras by type 1 only
  ASSERT_EQ(Call(kLocateToMap, {int64_t{1}, std::string("10020001")}), 0);
  EXPECT_EQ(ctrl_->CurrentMap()->id, 2);
  EXPECT_EQ(Lines(events_), "onMapChanged(2,Floor 2<-Site)\n");
  EXPECT_EQ(ctrl_->History().Entries().size(), 2u);
  EXPECT_EQ(Call(kLocateSubMap, {int64_t{1}, int64_t{0}}), 0);
  EXPECT_EQ(Call(kLocateSubMap, {int64_t{9}, int64_t{0}}), static_cast<int16_t>(-102));
  // These calls build on each other. Enabling 5 twice gives -104. Disabling 6 while 5 is enabled
  // gives -103, but disabling 5 a second time, when it is no longer enabled, gives -102. A switch
  // value other than 0 or 1 gives -109.
  EXPECT_EQ(Call(kEnableEmapNode, {int64_t{5}, int64_t{1}, int64_t{0}}), 0);
  EXPECT_EQ(Call(kEnableEmapNode, {int64_t{5}, int64_t{1}, int64_t{0}}), -104);
  EXPECT_EQ(Call(kEnableEmapNode, {int64_t{6}, int64_t{0}, int64_t{0}}), -103);
  EXPECT_EQ(Call(kEnableEmapNode, {int64_t{5}, int64_t{0}, int64_t{0}}), 0);
  EXPECT_EQ(Call(kEnableEmapNode, {int64_t{5}, int64_t{0}, int64_t{0}}), -102);
  EXPECT_EQ(Call(kEnableEmapNode, {int64_t{5}, int64_t{2}, int64_t{0}}), -109);
  EXPECT_EQ(Call(kInputDomainNameInfo, {std::string(), std::string("North"), int64_t{0}}), -1);
  EXPECT_EQ(Call(kInputDomainNameInfo, {std::string("007"), std::string("North"), int64_t{0}}), 0);
  // The sign decides and not merely a value other than zero: 5 switches icon zoom on, and -1
  // switches it off.
  EXPECT_EQ(Call(kEnableIconZoom, {int64_t{5}}), 0);
  EXPECT_TRUE(ctrl_->IconZoom());
  EXPECT_EQ(Call(kEnableIconZoom, {int64_t{-1}}), 0);
  EXPECT_FALSE(ctrl_->IconZoom());
}

// Loading, domain reloads, flashing and clearing over and over leave nothing pointing into a
// freed document (the sanitizer build runs this too).
TEST_F(ViewerTest, LoadReloadFlashAndClearChurn) {
  platform::ManualClock clock(0, 1700000000000LL);
  platform::SetClockSource(&clock);
  const std::string domainFile = (dir_ / "Domain7.XML").string();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    LoadSite();
    Enable("101@007", "Branch cam", 1);
    ASSERT_EQ(Call(kFlashInMap, {int64_t{1}, std::string("10020001")}), 0);
    ASSERT_EQ(Call(kLoadDomainXML, {domainFile, std::string("007")}), 0);
    ASSERT_EQ(Call(kFlashInMap, {int64_t{1}, std::string("101@007")}), 0);
    ctrl_->FlashTick();
    Grab();
    // The flash entry for 101@007, the history and the shown map all refer to the sub-document
    // that this call replaces. The steps back and forward, the tick, the click and the paint after
    // it would touch anything left over.
    ASSERT_EQ(Call(kLoadDomainXML, {domainFile, std::string("007")}), 0);  // again, from inside
    ctrl_->OnPreviousMap();
    ctrl_->OnNextMap();
    ctrl_->FlashTick();
    DoubleClick({110, 110});
    Grab();
    // Even rounds clear everything, while odd rounds load the site over the open domain, so both
    // ways of dropping a document are followed by a tick, a paint and a fresh start.
    if (round % 2 == 0) {
      ASSERT_EQ(Call(kClearAtlaseditor, {}), 0);
    } else {
      ASSERT_EQ(Call(kLoadXMLFile, {(dir_ / "EMap.XML").string()}), 0);
    }
    // 40 s is past the thirty second limit, so the tick takes the expiry path for any alarm that
    // outlived the clearing or loading.
    clock.Advance(40000);
    ctrl_->FlashTick();
    Grab();
  }
}

}  // namespace
}  // namespace tavix::atlasviewer::test
