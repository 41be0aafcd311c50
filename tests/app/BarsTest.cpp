// The main window's top and left bars, the about box and the program's stand-in panels on
// the generated skin: each top bar button reaches its action on the main window, the exit
// flow, the double click, the drag, the anchored buttons, and screenshots of each window.
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CRightBar.h"
#include "app/CAboutDlg.h"
#include "app/CBottomBar.h"
#include "app/CLeftBar.h"
#include "app/CTopBar.h"
#include "app/CChannelAttrDlg.h"
#include "app/IMainWindowActions.h"
#include "app/CPasswordModifyDlg.h"
#include "app/CProgressDlg.h"
#include "app/ShellPanels.h"
#include "core/ClientCoreViews.h"
#include "platform/MessageBox.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/ShellTestSupport.h"
#include "ui/ControlIds.h"
#include "ui/base/FileUtils.h"
#include "ui/kit/MenuModel.h"

namespace tavix {
namespace title_bar_test {
namespace {

namespace bar = ids::titlebar;

// The main window as the bars see it: every action is written down.
class RecordingActions : public IMainWindowActions {
 public:
  // The pointer is kept, not owned. The fixture passes its own mainWindow, which is declared
  // before the actions object and so outlives it.
  explicit RecordingActions(QWidget* main) : main_(main) {}
  void PostToggleMaximise() override { calls.push_back("PostToggleMaximise"); }
  void Minimise() override { calls.push_back("Minimise"); }
  // The screen coordinates are dropped and only the name and the owner are kept, so the expected
  // calls do not depend on where the bar lies on the screen.
  void ShowMainMenu(int, int, QWidget* owner) override { Owned("ShowMainMenu", owner); }
  void LockScreen() override { calls.push_back("LockScreen"); }
  void CloseAllPopups() override {
    calls.push_back("CloseAllPopups");
    // Sampled during the call, because the flag is back to true by the time the click returns and
    // a later look would miss the closed state.
    popupsAllowedAtClose = platform::PopupsAllowed();
  }
  void ExitProgram() override { calls.push_back("ExitProgram"); }
  // The mode becomes part of the text, so one string comparison checks both the action and its
  // argument: mode 16 is recorded as "SetSplitMode 16".
  void SetSplitMode(int mode) override { calls.push_back("SetSplitMode " + std::to_string(mode)); }
  void ToggleFullScreen() override { calls.push_back("ToggleFullScreen"); }
  void ShowViewQualityMenu(int, int, QWidget* owner) override { Owned("ShowViewQualityMenu", owner); }
  void ShowSmoothMenu(int, int, QWidget* owner) override { Owned("ShowSmoothMenu", owner); }
  QWidget* MainWindow() override { return main_; }

  std::vector<std::string> calls;
  std::vector<QWidget*> owners;
  // Starts as true, so a test that expects false passes only if CloseAllPopups really ran while
  // popups were switched off.
  bool popupsAllowedAtClose = true;

 private:
  // Only the menu actions add an owner, so the two lists differ in length and an index into calls
  // must not be used for owners.
  void Owned(const std::string& call, QWidget* owner) {
    calls.push_back(call);
    owners.push_back(owner);
  }
  QWidget* main_;
};

using Calls = std::vector<std::string>;

class BarsTest : public test::ShellFixture {
 protected:
  BarsTest() {
    // Must come before show(), or the window would appear on the real screen for a moment.
    mainWindow.setAttribute(Qt::WA_DontShowOnScreen);
    mainWindow.resize(1024, 753);
    // Shown (off screen), so that the bars get their size changes at once.
    mainWindow.show();
  }

  // Builds a bar from the configuration as it stands now, so the tests change the look or the
  // limits first and call this afterwards. The caller owns the bar and it goes before the
  // fixture's mainWindow does. With withPrompt false the bar gets an empty std::function, which is
  // the case of a program without an exit question.
  std::unique_ptr<CTopBar> MakeTopBar(bool withPrompt = true) {
    CTopBar::ExitPrompt prompt;
    if (withPrompt) {
      // The lambda holds the fixture, not a copy of its fields: promptAnswer is read when the
      // question is asked. The prompt writes into the same call list as the actions, which lets a
      // test check its place between CloseAllPopups and ExitProgram.
      prompt = [this](const std::string& title) {
        actions.calls.push_back("ExitPrompt");
        promptTitles.push_back(title);
        popupsAllowedInPrompt = platform::PopupsAllowed();
        return promptAnswer;
      };
    }
    auto topBar = std::make_unique<CTopBar>(actions, skin.Config(), &mainWindow, prompt);
    EXPECT_TRUE(topBar->Create());
    topBar->show();
    return topBar;
  }

  // Both button groups, the view and split buttons in a row after the title.
  void ShowEveryButton() {
    // A reference into the configuration itself, so the changes reach each bar made after this
    // call.
    TitleBarLook& look = skin.Config().TitleBarLook;
    look.HaveSystemButton = 1;
    look.HaveSwitchWindowButton = 1;
    int x = 420;
    // Gives each button a rectangle 20 wide and 22 high, written as left, top, right, bottom, with
    // a gap of 2. The first gets "420,4,440,26", the second "442,4,462,26". The order of the calls
    // below is therefore the order from left to right.
    auto place = [&x](SkinButtonKeys& keys) {
      keys.Position = std::to_string(x) + ",4," + std::to_string(x + 20) + ",26";
      keys.IsVisible = 1;
      x += 22;
    };
    place(look.ViewQuality);
    place(look.RealSmooth);
    for (SkinButtonKeys& keys : look.SplitButtons) place(keys);
    place(look.FullScreen);
  }

  // Fails in the same way for a missing control and for one that is not a skin button, since the
  // cast gives null for both. An empty rectangle also fails, as a user could not hit such a
  // button. The assertions leave only this helper, not the calling test, which goes on with its
  // own checks.
  void Click(QWidget& window, int id) {
    auto* button = dynamic_cast<CxSkinButton*>(test::Control(window, id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_FALSE(button->geometry().isEmpty()) << id;
    test::ClickButton(*button);
  }

  // sendEvent runs the handler before it returns, so the caller can check the result at once and
  // the event may live on the stack. The held argument is the button state after the event, so a
  // release of the only button passes NoButton. The screen point is separate from the local one
  // because a drag needs it to stay independent of the moving widget.
  static void Mouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons held, QPoint global,
                    Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, QPointF(at), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  }
  static void Mouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    Mouse(target, type, at, held, target.mapToGlobal(at));
  }
  // Sends only the second half of a real double click. The closing release leaves no button held
  // for the next event.
  static void DoubleClick(QWidget& target, int x) {
    Mouse(target, QEvent::MouseButtonDblClick, QPoint(x, 10), Qt::LeftButton);
    Mouse(target, QEvent::MouseButtonRelease, QPoint(x, 10), Qt::NoButton);
  }

  QWidget mainWindow;
  RecordingActions actions{&mainWindow};
  bool promptAnswer = false;
  std::vector<std::string> promptTitles;
  bool popupsAllowedInPrompt = true;
};

TEST_F(BarsTest, EachTopBarButtonReachesItsAction) {
  ShowEveryButton();
  struct Case {
    int id;
    // Compared as a whole list, so the order, a repeated call and an additional call all count.
    Calls calls;
  } cases[] = {
      {bar::kClose, {"CloseAllPopups", "ExitPrompt"}},
      {bar::kSizeSwitch, {"PostToggleMaximise"}},
      {bar::kMinimize, {"Minimise"}},
      {bar::kMenu, {"ShowMainMenu"}},
      {bar::kLock, {"LockScreen"}},
      {bar::kViewQuality, {"ShowViewQualityMenu"}},
      {bar::kRealSmooth, {"ShowSmoothMenu"}},
      {bar::k1Win, {"SetSplitMode 1"}},
      {bar::k4Win, {"SetSplitMode 4"}},
      {bar::k6Win, {"SetSplitMode 6"}},
      {bar::k7Win, {"SetSplitMode 7"}},
      {bar::k8Win, {"SetSplitMode 8"}},
      {bar::k9Win, {"SetSplitMode 9"}},
      {bar::k16Win, {"SetSplitMode 16"}},  // 2470
      {bar::k13Win, {"SetSplitMode 13"}},  // 2471
      {bar::k20Win, {"SetSplitMode 20"}},
      {bar::k25Win, {"SetSplitMode 25"}},
      {bar::k36Win, {"SetSplitMode 36"}},
      {bar::k49Win, {"SetSplitMode 49"}},
      {bar::k64Win, {"SetSplitMode 64"}},  // VideoWndMax 36: no menu
      {bar::kFullScreen, {"ToggleFullScreen"}},
      {bar::kAbout, {}},
  };
  // One bar serves all the cases, which is why the recorded calls, the owners and the script are
  // cleared before each click. The prompt answers false here, so the close button stops after the
  // question and no ExitProgram follows.
  auto topBar = MakeTopBar();
  for (const Case& c : cases) {
    actions.calls.clear();
    actions.owners.clear();
    skin.script.ClearCalls();
    Click(*topBar, c.id);
    EXPECT_EQ(actions.calls, c.calls) << c.id;
    // A menu must belong to the bar that was clicked. For buttons without a menu the list is empty
    // and the loop checks nothing; the call list above covers those.
    for (QWidget* owner : actions.owners) EXPECT_EQ(owner, topBar.get()) << c.id;
    // Only the about button opens a window of its own.
    const auto dialogs = skin.script.CallsOf(ui::ModalKind::Dialog);
    EXPECT_EQ(dialogs.size(), c.id == bar::kAbout ? 1u : 0u) << c.id;
    EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::Menu).size(), 0u) << c.id;
  }
}

// The maximum decides what the 64 button does. At 64 there is nothing larger to offer and the mode
// is set directly. At 121, which is 11 times 11, a menu lists the grids from 8 to 11, and the
// picked side length is squared: item 10 gives mode 100.
TEST_F(BarsTest, TheSixtyFourButtonOffersTheLargerGridsWithinTheMaximum) {
  ShowEveryButton();
  constexpr auto Split = bar::SplitMenuItem;  // the "n X n" item
  struct Case {
    int maxWindows;
    uint32_t answer;
    std::vector<uint32_t> offered;  // empty: no menu
    Calls calls;
  } cases[] = {
      {64, 0, {}, {"SetSplitMode 64"}},
      {121, Split(10), {Split(8), Split(9), Split(10), Split(11)}, {"SetSplitMode 100"}},
      {144, Split(11), {Split(8), Split(9), Split(10), Split(11), Split(12)}, {"SetSplitMode 121"}},
      {121, 0, {Split(8), Split(9), Split(10), Split(11)}, {}},  // dismissed: nothing changes
  };
  for (const Case& c : cases) {
    skin.Config().VideoWndMax = c.maxWindows;
    auto topBar = MakeTopBar();
    actions.calls.clear();
    skin.script.ClearCalls();
    // An answer is queued only where a menu is expected, so that none is left over for a later
    // case.
    if (!c.offered.empty()) skin.script.QueueMenuAnswer(c.answer);
    Click(*topBar, bar::k64Win);
    EXPECT_EQ(actions.calls, c.calls) << c.maxWindows << "/" << c.answer;
    const auto menus = skin.script.CallsOf(ui::ModalKind::Menu);
    // Stops the test on a wrong count, because the lines below read the first menu.
    ASSERT_EQ(menus.size(), c.offered.empty() ? 0u : 1u) << c.maxWindows;
    if (menus.empty()) continue;
    std::vector<uint32_t> offered;
    // The ids are gathered in menu order, so a missing, additional or misplaced item fails the
    // comparison.
    for (int i = 0; i < menus[0].menu->GetMenuItemCount(); ++i) offered.push_back(menus[0].menu->GetItem(i)->id);
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(menus[0].menu->GetItem(0)->text, "8 X 8");
  }
}

TEST_F(BarsTest, WithoutEitherGroupTheAboutButtonStays) {
  TitleBarLook& look = skin.Config().TitleBarLook;
  look.HaveSystemButton = 0;
  look.HaveSwitchWindowButton = 0;
  // Filled by field order: the rectangle comes first, then the visible flag. The about button
  // needs a place of its own here because this test does not call ShowEveryButton.
  look.About = {"420,4,440,26", 1, "About", "", 0};
  auto topBar = MakeTopBar();
  for (int id : {bar::kClose, bar::kMenu, bar::kLock, bar::kViewQuality, bar::k1Win, bar::kFullScreen}) {
    EXPECT_EQ(test::Control(*topBar, id), nullptr) << id;
  }
  // Queued before the click, since the click itself opens the dialog and returns only after it has
  // ended.
  skin.script.QueueDialogResult(platform::IDOK);
  Click(*topBar, bar::kAbout);
  EXPECT_EQ(skin.script.CallsOf(ui::ModalKind::Dialog).size(), 1u);
  // No menu button: a double click anywhere leaves the window as it is.
  DoubleClick(*topBar, 5);
  EXPECT_TRUE(actions.calls.empty());
}

TEST_F(BarsTest, ADoubleClickLeftOfTheMenuButtonTogglesMaximise) {
  auto topBar = MakeTopBar();
  // Taken from the finished layout instead of a fixed number, so the test follows the skin. The
  // edge itself belongs to the button: one pixel left of it toggles, the edge does not.
  const int menuLeft = test::Control(*topBar, bar::kMenu)->geometry().left();
  ASSERT_GT(menuLeft, 100);
  struct Case {
    int x;
    bool toggles;
  } cases[] = {{5, true}, {menuLeft - 1, true}, {menuLeft, false}, {topBar->width() - 2, false}};
  for (const Case& c : cases) {
    actions.calls.clear();
    DoubleClick(*topBar, c.x);
    EXPECT_EQ(actions.calls, c.toggles ? Calls{"PostToggleMaximise"} : Calls{}) << c.x;
  }
  // The edge is the button's place now: a wider bar moves it right.
  topBar->resize(topBar->width() + 200, topBar->height());
  actions.calls.clear();
  // The bar grew by 200 and the menu button moved with its right edge, so a point 100 past the old
  // edge is now left of the button. A bar that remembered the old edge would ignore this double
  // click.
  DoubleClick(*topBar, menuLeft + 100);
  EXPECT_EQ(actions.calls, Calls{"PostToggleMaximise"});
}

TEST_F(BarsTest, ExitAsksWithPopupsClosedAndExitsOnlyOnOk) {
  // Both answers must switch popups back on afterwards, which is why the refusal is run as well as
  // the consent.
  for (const bool ok : {false, true}) {
    promptAnswer = ok;
    actions.calls.clear();
    promptTitles.clear();
    auto topBar = MakeTopBar();
    Click(*topBar, bar::kClose);
    const Calls expected = ok ? Calls{"CloseAllPopups", "ExitPrompt", "ExitProgram"}
                              : Calls{"CloseAllPopups", "ExitPrompt"};
    EXPECT_EQ(actions.calls, expected);
    EXPECT_EQ(promptTitles, std::vector<std::string>{test::Translated("Exit")});
    EXPECT_FALSE(actions.popupsAllowedAtClose);
    EXPECT_FALSE(popupsAllowedInPrompt);
    EXPECT_TRUE(platform::PopupsAllowed());
  }
  // Without a prompt the program is not ended unasked.
  actions.calls.clear();
  // An empty prompt counts as a refusal: the popups are closed, but ExitProgram is not called.
  auto unasked = MakeTopBar(false);
  Click(*unasked, bar::kClose);
  EXPECT_EQ(actions.calls, Calls{"CloseAllPopups"});
  EXPECT_TRUE(platform::PopupsAllowed());
}

TEST_F(BarsTest, APressOnEitherBarDragsTheMainWindow) {
  auto topBar = MakeTopBar();
  CLeftBar leftBar(actions, skin.Config(), &mainWindow);
  ASSERT_TRUE(leftBar.Create());
  // The casts give both bars one common pointer type, which the braced list needs. Each turn puts
  // the window back at 200,100 first, so the second bar does not start from where the first one
  // left it.
  for (QWidget* strip : {static_cast<QWidget*>(topBar.get()), static_cast<QWidget*>(&leftBar)}) {
    mainWindow.move(200, 100);
    const QPoint press(60, 12);
    // Screen points: the bar moves with the window under the pointer.
    const QPoint at = strip->mapToGlobal(press);
    // Only the left button drags.
    Mouse(*strip, QEvent::MouseButtonPress, press, Qt::RightButton, at, Qt::RightButton);
    Mouse(*strip, QEvent::MouseMove, press, Qt::RightButton, at + QPoint(40, 25), Qt::NoButton);
    Mouse(*strip, QEvent::MouseButtonRelease, press, Qt::NoButton, at + QPoint(40, 25), Qt::RightButton);
    EXPECT_EQ(mainWindow.pos(), QPoint(200, 100)) << strip->metaObject()->className();
    Mouse(*strip, QEvent::MouseButtonPress, press, Qt::LeftButton, at);
    Mouse(*strip, QEvent::MouseMove, press, Qt::LeftButton, at + QPoint(40, 25));
    Mouse(*strip, QEvent::MouseMove, press, Qt::LeftButton, at + QPoint(-30, 5));
    Mouse(*strip, QEvent::MouseButtonRelease, press, Qt::NoButton, at + QPoint(-30, 5));
    // The place is measured from the press, not added up from move to move. The last pointer
    // offset is -30,5, which gives 170,105. Adding both moves would give 210,130 instead.
    EXPECT_EQ(mainWindow.pos(), QPoint(170, 105)) << strip->metaObject()->className();
    // Moving without a press moves nothing.
    Mouse(*strip, QEvent::MouseMove, press, Qt::NoButton, at + QPoint(90, 90));
    EXPECT_EQ(mainWindow.pos(), QPoint(170, 105));
  }
  // The drag moves the window through MainWindow(), which is not recorded, so any entry here would
  // mean that a press or move set off an action.
  EXPECT_TRUE(actions.calls.empty());
}

// A press moves the window only past the drag distance; a press while another widget holds
// the mouse (a drag under way) moves nothing.
TEST_F(BarsTest, ABarDragNeedsTheDragDistanceTheButtonAndNoOtherGrab) {
  auto topBar = MakeTopBar();
  QWidget& strip = *topBar;
  const QPoint press(60, 12);
  // Asked from the application, as the distance is a setting that can differ between platforms.
  // With a distance of 10, the move below covers 9 and must leave the window in place.
  const int distance = QApplication::startDragDistance();
  mainWindow.move(200, 100);
  QPoint at = strip.mapToGlobal(press);
  Mouse(strip, QEvent::MouseButtonPress, press, Qt::LeftButton, at);
  Mouse(strip, QEvent::MouseMove, press, Qt::LeftButton, at + QPoint(distance - 1, 0));
  EXPECT_EQ(mainWindow.pos(), QPoint(200, 100)) << "within the drag distance";
  Mouse(strip, QEvent::MouseButtonRelease, press, Qt::NoButton, at + QPoint(distance - 1, 0));
  EXPECT_EQ(mainWindow.pos(), QPoint(200, 100)) << "a click";

  // Qt lets only a visible widget grab the mouse, and the grabber, as a child, is visible only
  // while the main window is.
  mainWindow.show();
  QWidget grabber(&mainWindow);
  grabber.show();
  grabber.grabMouse();
  // Without a real grab the rest would prove nothing, so the test stops here. The move of 40,25
  // that follows is one that does drag the window when nobody holds the mouse.
  ASSERT_EQ(QWidget::mouseGrabber(), &grabber);
  Mouse(strip, QEvent::MouseButtonPress, press, Qt::LeftButton, at);
  Mouse(strip, QEvent::MouseMove, press, Qt::LeftButton, at + QPoint(40, 25));
  Mouse(strip, QEvent::MouseButtonRelease, press, Qt::NoButton, at + QPoint(40, 25));
  grabber.releaseMouse();
  EXPECT_EQ(mainWindow.pos(), QPoint(200, 100)) << "another widget holds the mouse";
}

TEST_F(BarsTest, WindowButtonsFollowTheRightEdgeAndTheOthersKeepTheirPlace) {
  ShowEveryButton();  // view and split buttons from x 420 on, the about button at 874
  auto topBar = MakeTopBar();
  const int stretchColumn = topBar->width() / 2;
  struct Case {
    int id;
    bool follows;
  } cases[] = {
      {bar::kClose, true},   {bar::kLock, true},   {bar::kMenu, true},
      {bar::kViewQuality, false}, {bar::k1Win, false},  {bar::k6Win, false},  // left of the stretched column
      {bar::k64Win, true},   {bar::kFullScreen, true}, {bar::kAbout, true},  // right of it: over moving pictures
  };
  std::vector<QRect> before;
  for (const Case& c : cases) {
    const QRect rect = test::Control(*topBar, c.id)->geometry();
    // Checks the table against the layout before the bar is resized. A button follows the right
    // edge if its left side is at or past the middle column; close, lock and menu are exempt from
    // that test, as they follow wherever they stand.
    EXPECT_EQ(rect.left() >= stretchColumn || c.id == bar::kClose || c.id == bar::kLock || c.id == bar::kMenu,
              c.follows)
        << c.id << " at " << rect.left();
    before.push_back(rect);
  }
  // Widening by 300 must shift the following buttons by exactly 300 and leave their height, size
  // and vertical place alone. The others must keep the same rectangle.
  topBar->resize(topBar->width() + 300, topBar->height());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(test::Control(*topBar, cases[i].id)->geometry(),
              cases[i].follows ? before[i].translated(300, 0) : before[i])
        << cases[i].id;
  }
}

TEST_F(BarsTest, AboutBoxTitleAndTexts) {
  CClientConfig& config = skin.Config();
  config.Tavix_ShortName = "Tavix";
  config.Tavix_FullName = "Tavix Video Surveillance Client";
  config.VersionDate = "2026-12-01";
  const std::string version = CAboutDlg::ProgramVersionText();
  // One or more digits, a point and exactly two digits: "1.05" fits, "1.5" does not.
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d\\d$").match(QString::fromStdString(version)).hasMatch()) << version;
  // The version is marked in the program file itself.
  EXPECT_EQ(GetFileVersionString(GetModulePath()), version);
  struct Case {
    std::string version;
    std::string title;
  } cases[] = {
      {"", test::Translated("About") + " Tavix "},  // the trailing blank stays
      {"2.1", test::Translated("About") + " Tavix 2.1"},
  };
  for (const Case& c : cases) {
    config.Version = c.version;
    CAboutDlg about(config);
    EXPECT_EQ(about.windowTitle().toStdString(), c.title);
  }
  // The loop has left config.Version at "2.1", yet the name text must show the version of the
  // program. The title and the name text take their versions from different sources.
  CAboutDlg about(config);
  EXPECT_EQ(about.NameText(), "Tavix Video Surveillance Client\r\n\t[" + test::Translated("Ver") + ":" + version +
                                  ";" + test::Translated("Date") + ":2026-12-01]");
  EXPECT_FALSE(about.NoticeText().empty());
  EXPECT_EQ(about.Item<QLabel>(CAboutDlg::kNoticeText)->text().toStdString(), about.NoticeText());
  // The label shows a plain line feed where NameText has a carriage return as well, so the two
  // texts are not equal and only the start is compared.
  EXPECT_TRUE(about.Item<QLabel>(CAboutDlg::kNameText)->text().startsWith("Tavix Video Surveillance Client\n"));
  // OK ends it.
  skin.script.QueueDialogDriver([](QDialog* shown) {
    test::editinput::Click(ui::CDialogControls::FindControl(shown, platform::IDOK), Qt::LeftButton);
    return shown->result();
  });
  EXPECT_EQ(about.Run(), QDialog::Accepted);
  EXPECT_FALSE(about.isVisible());
}

// A picture that cannot be found puts up a message box with its path. So each of the sixteen path
// fields is pointed at a missing file in turn and the bar is built: a box with that very path
// shows that the bar reads that field of its own look.
TEST_F(BarsTest, EachBarLoadsThePicturesOfItsOwnLook) {
  CClientConfig& config = skin.Config();
  const ClientCorePtr clientCore = MakeClientCore(config, test::QuietCoreParts());
  const CoreViews views = ViewsOf(*clientCore);
  // The up, over, down and disabled pictures of a look.
  auto fields = [](auto& look) {
    // Generic, because the looks have the same field names but need not share a type. The pointers
    // lead into the configuration, so writing through them changes what the next bar reads.
    return std::array<std::string*, 4>{&look.BackImage_Up, &look.BackImage_Over, &look.BackImage_Down,
                                       &look.BackImage_Disable};
  };
  const std::vector<std::pair<std::string, std::array<std::string*, 4>>> looks = {
      {"top", fields(config.TitleBarLook)},
      {"left", fields(config.LeftBarLook)},
      {"right", fields(config.RightBarLook)},
      {"bottom", fields(config.BottomBarLook)},
  };
  // Each bar lives only within its branch, as building it is enough to load the pictures.
  auto make = [&](const std::string& bar) {
    if (bar == "top") {
      MakeTopBar();
    } else if (bar == "left") {
      CLeftBar leftBar(actions, config, &mainWindow);
      leftBar.Create();
    } else if (bar == "right") {
      CRightBar rightBar(views.live, config, RightBarMakers{}, MenuPanelRoutes{}, &mainWindow);
      rightBar.Create();
    } else {
      CBottomBar bottomBar(actions, views.settings, config, &mainWindow);
      bottomBar.Create();
    }
  };
  for (const auto& [bar, pictures] : looks) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(bar + " picture " + std::to_string(i));
      const std::string kept = *pictures[i];
      // The bar's name and the index make each path unique, as in "missing-top0.bmp", so a box
      // about another picture cannot pass for this one.
      const std::string missing = config.ProgramDir + "missing-" + bar + std::to_string(i) + ".bmp";
      *pictures[i] = missing;
      // The script is not cleared between turns, so the boxes add up and only the increase counts.
      const size_t before = BoxCount();
      make(bar);
      *pictures[i] = kept;
      const std::vector<ui::ModalCall> boxes = skin.script.CallsOf(ui::ModalKind::MessageBox);
      // Exactly one new box, so the other pictures must load without complaint. The check also
      // makes back() valid on the next line.
      ASSERT_EQ(boxes.size(), before + 1);
      EXPECT_NE(boxes.back().text.find(missing), std::string::npos) << boxes.back().text;
    }
  }
}

TEST_F(BarsTest, Screenshots) {
  auto topBar = MakeTopBar();
  test::CheckBothSizes(*topBar, "shell_topbar", Qt::Horizontal);
  CLeftBar leftBar(actions, skin.Config(), &mainWindow);
  ASSERT_TRUE(leftBar.Create());
  EXPECT_EQ(leftBar.size(), QSize(46, 609));
  test::CheckWindowLook(leftBar, "shell_leftbar");
  CClientConfig& config = skin.Config();
  // Fixed texts, so that the names, the title's version and the date in the about picture do not
  // depend on the skin's own configuration.
  config.Tavix_ShortName = "Tavix";
  config.Tavix_FullName = "Tavix Video Surveillance Client";
  config.Version = "1.0";
  config.VersionDate = "2026-12-01";
  CAboutDlg about(config);
  // grab() draws the dialog without showing it, so no modal loop is needed.
  EXPECT_TRUE(test::SaveSkinArtefact(about.grab().toImage(), "shell_about"));
  test::CheckNoBox(skin.script);
}

}  // namespace
}  // namespace title_bar_test
}  // namespace tavix
