// The PTZ pad over devsim: held buttons move the camera of the pressed window and stop it
// when let go, however the button is let go; the pad greys with the selected window, the
// positioning switch greys the directions, and the lock button floats and docks the pad.
#include <QFocusEvent>

#include "config/OperatorRights.h"
#include "tests/View/liveview/PtzFixture.h"

namespace tavix::test {
namespace {

using Move = CPTZ8OriDlg::Move;

class PtzPadTest : public PtzFixture {
 protected:
  // A drag as the pointer does it: fixed screen positions, whatever moves under it.
  static void DragBy(QWidget& widget, QPoint from, QPoint delta) {
    const QPoint start = widget.mapToGlobal(from);
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(widget.mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + delta / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + delta, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + delta, Qt::LeftButton, Qt::NoButton);
  }
  CPTZ8OriSkin& Pad() { return pad_->SkinSet(); }
  void SetSpeed(int speed) { Pad().stepList.setCurrentIndex(speed - 1); }
  devsim::PtzView View(int channel) { return device_->ptz().View(channel, platform::MonotonicMs()); }
  // The fifteen buttons the selection greys, as "1" (enabled) and "0".
  std::string Enabled() {
    std::string out;
    for (CxSkinButton* b : Pad().Directions()) out += b->isEnabled() ? "1" : "0";
    out += " ";
    for (CxSkinButton* b : Pad().Lenses()) out += b->isEnabled() ? "1" : "0";
    out += Pad().sit.isEnabled() ? " 1" : " 0";
    return out;
  }
};

TEST(PtzPadMoves, ButtonsSendTheirCommandAtTheListedSpeed) {
  struct Case {
    int id;
    int speed;
    Move move;
  };
  namespace id = ptzpad;
  const Case cases[] = {
      {id::kUp, 5, {0, 0, 5}},         {id::kDown, 2, {1, 0, 2}},       {id::kLeft, 8, {2, 0, 8}},
      {id::kRight, 1, {3, 0, 1}},      {id::kLeftUp, 4, {32, 4, 4}},    {id::kRightUp, 6, {33, 6, 6}},
      {id::kLeftDown, 3, {34, 3, 3}},  {id::kRightDown, 7, {35, 7, 7}}, {id::kAddZoom, 8, {4, 0, 1}},
      {id::kReduceZoom, 8, {5, 0, 1}}, {id::kAddFocus, 2, {6, 0, 1}},   {id::kReduceFocus, 2, {7, 0, 1}},
      {id::kAddAperture, 5, {8, 0, 1}}, {id::kReduceAperture, 5, {9, 0, 1}},
  };
  for (const Case& c : cases) {
    const std::optional<Move> move = CPTZ8OriDlg::MoveOf(c.id, c.speed);
    ASSERT_TRUE(move) << c.id;
    EXPECT_EQ(*move, c.move) << c.id;
  }
  for (int other : {id::kSit, id::kLock, id::kDeploy, id::kStep, 0}) EXPECT_FALSE(CPTZ8OriDlg::MoveOf(other, 4));
}

TEST_F(PtzPadTest, UpAtSpeedFiveTiltsTheCameraAndReleaseStopsThePressedWindowAfterTheSelectionMoved) {
  MakePtz();
  EXPECT_EQ(Pad().stepList.currentText(), "4") << "the fourth speed at start";
  SetSpeed(5);
  Press(Pad().up);
  EXPECT_EQ(pad_->PressedWindow(), 0);
  Drain(1);
  EXPECT_EQ(DeviceLog(), (std::vector<std::string>{"0:0,0,5,0 stop 0"}));
  // devsim's camera tilts up: its view (which its picture is drawn from) moves.
  ASSERT_TRUE(Await([&] { return View(0).tilt <= -20; })) << "tilt " << View(0).tilt << " " << testing::PrintToString(DeviceLog());

  // Another live window gets selected while the button is held; letting go stops window 0.
  Select(1);
  EXPECT_EQ(Enabled(), "11111111 111111 1");
  Release(Pad().up);
  EXPECT_EQ(pad_->PressedWindow(), -1);
  Drain(2);
  EXPECT_EQ(DeviceLog(), (std::vector<std::string>{"0:0,0,5,0 stop 0", "0:0,0,5,0 stop 1"}));
  const devsim::PtzView stopped = View(0);
  // Frames keep coming and the view holds still; channel 1 never moved.
  const size_t frames = Control().Window(0)->PicturesShown();
  ASSERT_TRUE(Await([&] { return Control().Window(0)->PicturesShown() > frames + 3; }));
  EXPECT_EQ(View(0), stopped);
  EXPECT_EQ(View(1), devsim::PtzView{});
}

TEST_F(PtzPadTest, LosingTheButtonStopsThePressedWindow) {
  MakePtz();
  struct Case {
    const char* what;
    std::function<void()> interrupt;
  };
  const Case cases[] = {
      {"the pad is hidden", [&] { pad_->hide(); }},
      {"the button loses the mouse grab",
       [&] {
         QEvent ungrab(QEvent::UngrabMouse);
         QApplication::sendEvent(&Pad().left, &ungrab);
       }},
      {"a pop-up takes the focus",
       [&] {
         QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
         QApplication::sendEvent(&Pad().left, &out);
       }},
      {"the window deactivates",
       [&] {
         QEvent deactivate(QEvent::WindowDeactivate);
         QApplication::sendEvent(&Pad().left, &deactivate);
       }},
      {"an empty window gets selected (the pad greys)", [&] { Select(3); }},
  };
  size_t logged = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pad_->show();
    Select(0);
    SetSpeed(3);
    Press(Pad().left);
    c.interrupt();
    EXPECT_EQ(pad_->PressedWindow(), -1);
    logged += 2;
    Drain(logged);
    const std::vector<std::string> log = DeviceLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "0:2,0,3,0 stop 0");
    EXPECT_EQ(log.back(), "0:2,0,3,0 stop 1");
    // The late release of the mouse sends nothing more.
    Release(Pad().left);
    DrainQueue();
    EXPECT_EQ(SdkPtz(), (std::vector<std::string>{"ptz 0 2 0 3 0 0", "ptz 0 2 0 3 0 1"}));
  }
}

TEST_F(PtzPadTest, EmptyOrSplitWindowGreysThePadAndPositioningGreysTheDirections) {
  MakePtz();
  EXPECT_EQ(Enabled(), "11111111 111111 1");
  Select(3);
  EXPECT_EQ(Enabled(), "00000000 000000 0") << "empty window";
  Select(0);
  EXPECT_EQ(Enabled(), "11111111 111111 1");
  DownloadsTestAccess::Main(*core_, 0).pictureCount = 2;
  pad_->Refresh();
  EXPECT_EQ(Enabled(), "00000000 000000 0") << "split window";
  DownloadsTestAccess::Main(*core_, 0).pictureCount = 1;
  pad_->Refresh();

  // The switch turns the window's rectangle positioning on: directions grey, lens stays.
  Click(Pad().sit);
  EXPECT_EQ(display_->Grid().GetRectSelect(0), 1);
  EXPECT_EQ(Enabled(), "00000000 111111 1");
  Select(1);
  EXPECT_EQ(Enabled(), "11111111 111111 1") << "window 1 positions by buttons";
  Select(0);
  EXPECT_EQ(Enabled(), "00000000 111111 1");
  Click(Pad().sit);
  EXPECT_EQ(display_->Grid().GetRectSelect(0), 0);
  EXPECT_EQ(Enabled(), "11111111 111111 1");
  // A press on a grey button sends nothing.
  Select(3);
  Click(Pad().up);
  DrainQueue();
  EXPECT_TRUE(SdkPtz().empty());
}

TEST_F(PtzPadTest, LockFloatsAndDocksThePadForOperatorsWithThePtzRight) {
  MakePtz();
  ASSERT_TRUE(pad_->Docked());
  EXPECT_EQ(pad_->parentWidget(), bar_.get());
  pad_->grab().toImage().save(QString::fromStdString(PtzArtefactDir() + "/ptz_pad_docked.png"));

  // The title strip of a docked pad expands it.
  const CRect title = CLoadBmp::ParseRectText(config_->PtzPadLook.TiltleInfo.Position);
  ClickAt(*pad_, QPoint(title.left + 40, (title.top + title.bottom) / 2));
  EXPECT_EQ(expands_, (std::vector<std::pair<int, int>>{{145, 1}}));
  expands_.clear();

  Click(Pad().lock);
  EXPECT_FALSE(pad_->Docked());
  EXPECT_EQ(pad_->parentWidget(), &pad_->Container());
  EXPECT_TRUE(pad_->Container().isVisible());
  EXPECT_FALSE(Pad().deploy.isEnabled());
  EXPECT_EQ(pad_->Container().size(), pad_->size());
  EXPECT_EQ(expands_, (std::vector<std::pair<int, int>>{{145, 1}}));
  pad_->Container().grab().toImage().save(QString::fromStdString(PtzArtefactDir() + "/ptz_pad_floating.png"));

  // Floating: the title strip drags the container instead.
  expands_.clear();
  const QPoint before = pad_->Container().pos();
  DragBy(*pad_, QPoint(title.left + 40, (title.top + title.bottom) / 2), QPoint(30, 25));
  EXPECT_TRUE(expands_.empty());
  EXPECT_EQ(pad_->Container().pos(), before + QPoint(30, 25));

  // A floating pad still steers.
  Press(Pad().right);
  Release(Pad().right);
  DrainQueue();
  EXPECT_EQ(SdkPtz(), (std::vector<std::string>{"ptz 0 3 0 4 0 0", "ptz 0 3 0 4 0 1"}));

  Click(Pad().lock);
  EXPECT_TRUE(pad_->Docked());
  EXPECT_EQ(pad_->parentWidget(), bar_.get());
  EXPECT_FALSE(pad_->Container().isVisible());
  EXPECT_TRUE(Pad().deploy.isEnabled());

  // Without the PTZ right the lock does nothing.
  LoginAs("viewer", "pw", RIGHTS_ALL & ~RIGHT_PTZ_COMMAND);
  Click(Pad().lock);
  EXPECT_TRUE(pad_->Docked());
  EXPECT_EQ(pad_->parentWidget(), bar_.get());
}

}  // namespace
}  // namespace tavix::test
