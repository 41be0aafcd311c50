// The PTZ panel over devsim: tours and patterns toggled from the window's running command
// (with the core's stop and pause before a new command), presets that bring the camera
// back, the auxiliary and camera-menu dialogs, the pop-up menus, and the timer that greys
// the panel for a window that shows no single live picture.
#include <QPushButton>

#include "platform/MessageBox.h"
#include "tests/View/liveview/PtzFixture.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

using Strings = std::vector<std::string>;

// Checks that a click on the PTZ panel becomes the right sequence of device commands. A click
// posts work to the device call queue, whose SDK calls and recorded pauses SdkPtz() hands over and
// clears, while devsim's log keeps growing over the whole test. Each test therefore calls MakePtz
// first, lets the queue finish before it compares commands, and ticks the panel by hand before it
// reads captions that follow the running command. Menus and modal dialogs are answered by a
// script, which must be loaded before the click that opens them.
class PtzPanelTest : public PtzFixture {
 protected:
  CPTZSkin& Panel() { return panel_->SkinSet(); }
  devsim::PtzView View(int channel) { return device_->ptz().View(channel, platform::MonotonicMs()); }
  // Calls the timer handler directly, so no test has to wait for the real interval.
  void Tick() { panel_->OnTimer(CPTZDlg::kTimerId); }
  // Enabled state of the fifteen controls the timer sets, in the skin's order.
  std::string Enabled() {
    CPTZSkin& s = Panel();
    std::string out;
    for (QWidget* w : std::initializer_list<QWidget*>{&s.aux, &s.flip, &s.autoPan, &s.autoScan, &s.light, &s.wiper,
                                                      &s.presetList, &s.goPreset, &s.setupPreset, &s.autoTourList,
                                                      &s.runAutoTour, &s.setupAutoTour, &s.patternList, &s.runPattern,
                                                      &s.setupPattern}) {
      out += w->isEnabled() ? "1" : "0";
    }
    return out;
  }
  // What the skin allows with a target: Aux, Flip, Light and Wiper follow their flags.
  std::string EnabledWithTarget() {
    // The string has the same order as Enabled(): Aux and Flip, then "11" for AutoPan and
    // AutoScan, then Light and Wiper, then nine ones for the preset, tour and pattern controls,
    // fifteen in all.
    const PtzPanelLook& look = config_->PtzPanelLook;
    auto flag = [](int enable) { return enable == 1 ? std::string("1") : std::string("0"); };
    return flag(look.Aux.Enable) + flag(look.Flip.Enable) + "11" + flag(look.Light.Enable) + flag(look.Wiper.Enable) +
           "111111111";
  }
  // Holds a pad button until devsim's camera moved, then lets go.
  void MoveCamera(CxSkinButton& button, std::function<bool(const devsim::PtzView&)> moved) {
    // Press and release log one command each, hence before + 2. The release waits for the
    // movement, because the two sent back to back could stop the camera before it reached the
    // wanted view.
    const size_t before = device_->ptz().LogCount();
    Press(button);
    ASSERT_TRUE(Await([&] { return moved(View(0)); }));
    Release(button);
    Drain(before + 2);
  }
  // Chooses the menu item (0: dismisses) on a click of the button; the menu tracked.
  std::shared_ptr<ui::MenuModel> ClickWithMenu(CxSkinButton& button, uint32_t answer) {
    // The answer has to be queued before the click, since the menu is tracked while the click is
    // being handled. The result is null unless exactly one menu was tracked, so a non-null check
    // also catches a button that opened none.
    script_.QueueMenuAnswer(answer);
    Click(button);
    const std::vector<ui::ModalCall> menus = Menus();
    return menus.size() == 1 ? menus[0].menu : nullptr;
  }
};

TEST_F(PtzPanelTest, TourThreeRunsAndStopsThroughTheCoresPendingStopAndTextsFollow) {
  MakePtz();
  ASSERT_TRUE(Panel().runAutoTour.isEnabled());
  EXPECT_EQ(Panel().runAutoTour.Caption(), Tr("Run"));
  Panel().autoTourList.setCurrentIndex(2);  // tour 3

  Click(Panel().runAutoTour);
  Drain(1);
  // The fields match a devsim log entry: channel, command, three parameters, stop. Tours are sent
  // zero-based, so tour 3 goes out as 2.
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 13 2 0 76 0"}));
  Tick();
  EXPECT_EQ(Panel().runAutoTour.Caption(), Tr("Stop"));
  EXPECT_EQ(Panel().runPattern.Caption(), Tr("Run"));

  Click(Panel().runAutoTour);
  // One start plus the two commands of the stop make three log entries; the pause is recorded in
  // the SDK sequence but never reaches the device.
  Drain(3);
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 13 0 0 96 0", "pause 100", "ptz 0 13 2 0 96 0"}));
  EXPECT_EQ(DeviceLog(), (Strings{"0:13,2,0,76 stop 0", "0:13,0,0,96 stop 0", "0:13,2,0,96 stop 0"}));
  Tick();
  EXPECT_EQ(Panel().runAutoTour.Caption(), Tr("Run"));

  // Two quick presses toggle twice: the second decides after the first ran.
  Click(Panel().runPattern);
  Click(Panel().runPattern);
  // Three entries from the tour, one pattern start and two pattern stop commands make six.
  Drain(6);
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 47 1 0 0 0", "ptz 0 48 0 0 0 0", "pause 100", "ptz 0 48 1 0 0 0"}));

  // Pattern 2 while tour 1 runs: the core stops the tour first.
  Panel().autoTourList.setCurrentIndex(0);
  Panel().patternList.setCurrentIndex(1);
  Click(Panel().runAutoTour);
  Click(Panel().runPattern);
  DrainQueue();
  // Patterns are sent one-based, unlike tours: list index 1 goes out as 2, while tour index 0
  // stays 0. The second click yields everything after the first entry: the stop of the tour, the
  // pause, then the new pattern.
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 13 0 0 76 0", "ptz 0 13 0 0 96 0", "pause 100", "ptz 0 47 2 0 0 0"}));
  Tick();
  EXPECT_EQ(Panel().runAutoTour.Caption(), Tr("Run"));
  EXPECT_EQ(Panel().runPattern.Caption(), Tr("Stop"));
}

TEST_F(PtzPanelTest, PresetFiveSetThenGoneToRestoresTheView) {
  MakePtz();
  MoveCamera(pad_->SkinSet().right, [](const devsim::PtzView& v) { return v.pan >= 40; });
  const devsim::PtzView stored = View(0);
  Panel().presetList.setCurrentIndex(4);
  // The move logged two entries, so the set command is the third, found below as log[2].
  const size_t afterSet = device_->ptz().LogCount() + 1;
  Click(Panel().setupPreset);
  Drain(afterSet);
  MoveCamera(pad_->SkinSet().up, [](const devsim::PtzView& v) { return v.tilt <= -40; });
  // Without a real change of view, the comparison after the recall would prove nothing.
  ASSERT_NE(View(0), stored);

  Click(Panel().goPreset);
  // Three entries up to the set, two for the upward move and one for the recall: six.
  Drain(afterSet + 3);
  EXPECT_EQ(View(0), stored);
  const Strings log = DeviceLog();
  EXPECT_EQ(log[2], "0:11,0,5,0 stop 0");
  EXPECT_EQ(log.back(), "0:10,0,5,0 stop 0");
}

TEST_F(PtzPanelTest, AuxiliaryNumbersOutsideOneTo127AreRefusedWithAMessage) {
  MakePtz();
  struct Case {
    std::string text;
    int button;
    std::string sent;  // empty: refused
  };
  // Zero, 128 and an empty text lie just outside the range or hold no number; 127 and 1 are its
  // two ends.
  const std::vector<Case> cases = {
      {"0", CAuxFunDlg::kOpenAux, ""},          {"128", CAuxFunDlg::kOpenAux, ""},
      {"", CAuxFunDlg::kCloseAux, ""},          {"127", CAuxFunDlg::kOpenAux, "ptz 0 52 127 0 0 0"},
      {"1", CAuxFunDlg::kCloseAux, "ptz 0 53 1 0 0 0"},
  };
  // The driver runs inside the modal dialog and tries every case in the same one, so a refused
  // number must leave the dialog usable for the next.
  script_.QueueDialogDriver([&](QDialog* dialog) {
    auto* aux = dynamic_cast<CAuxFunDlg*>(dialog);
    EXPECT_NE(aux, nullptr);
    if (aux == nullptr) return 0;
    for (const Case& c : cases) {
      aux->SetItemText(CAuxFunDlg::kNumber, c.text);
      aux->Item<QPushButton>(c.button)->click();
    }
    aux->Item<QPushButton>(CAuxFunDlg::kCancel)->click();
    return 0;
  });
  script_.QueueMenuAnswer(CPTZDlg::kMenu1);
  Click(Panel().aux);
  const std::vector<ui::ModalCall> menus = script_.CallsOf(ui::ModalKind::Menu);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(MenuText(*menus[0].menu), Tr("Aux Control") + ":2024|" + Tr("Menu Control") + ":2025");
  DrainQueue();
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 52 127 0 0 0", "ptz 0 53 1 0 0 0"}));
  const std::vector<ui::ModalCall> boxes = script_.CallsOf(ui::ModalKind::MessageBox);
  // One message for each of the three refused cases; the two accepted ones add none.
  ASSERT_EQ(boxes.size(), 3u);
  for (const ui::ModalCall& box : boxes) {
    EXPECT_EQ(box.text, Tr("AuxCommand value must between 1 and 127!"));
    EXPECT_EQ(box.caption, Tr("Tavix"));
    EXPECT_FALSE(box.popupsAllowed);
  }
}

TEST_F(PtzPanelTest, CameraMenuButtonsSendTheirCommandsAndCancelClosesTheMenuFirst) {
  MakePtz();
  using D = CPTZMenuControlDlg;
  script_.QueueDialogDriver([&](QDialog* dialog) {
    auto* menu = dynamic_cast<CPTZMenuControlDlg*>(dialog);
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) return 0;
    for (int id : {D::kOpenMenu, D::kCloseMenu, D::kEnter, D::kBack, D::kUp, D::kDown, D::kLeft, D::kRight, D::kCancel}) {
      menu->Item<QPushButton>(id)->click();
    }
    EXPECT_FALSE(menu->isVisible()) << "Cancel closes the dialog";
    return 0;
  });
  ClickWithMenu(Panel().aux, CPTZDlg::kMenu2);
  DrainQueue();
  Strings expected;
  // Nine buttons give nine commands: 54 to 61 in button order, then 55 again, the close command,
  // sent by Cancel.
  for (int command : {54, 55, 56, 57, 58, 59, 60, 61, 55}) {
    expected.push_back("ptz 0 " + std::to_string(command) + " 0 0 0 0");
  }
  EXPECT_EQ(SdkPtz(), expected);
}

TEST_F(PtzPanelTest, MenusOfScanLightTourAndPatternSendTheirCommands) {
  MakePtz();
  // The chosen indices differ so that a mixed-up list shows: preset 7 is sent as 7, tour index 1
  // as 1 and pattern index 2 as 3. A tour's setup command carries tour and preset together, as in
  // "36 1 7".
  Panel().presetList.setCurrentIndex(6);
  Panel().autoTourList.setCurrentIndex(1);
  Panel().patternList.setCurrentIndex(2);
  struct Case {
    CxSkinButton* button;
    uint32_t item;
    std::string sent;
  };
  CPTZSkin& s = Panel();
  const Case cases[] = {
      {&s.light, CPTZDlg::kMenu2, "ptz 0 14 1 0 0 0"},        {&s.wiper, CPTZDlg::kMenu1, "ptz 0 14 0 0 0 0"},
      {&s.setupAutoTour, CPTZDlg::kMenu1, "ptz 0 36 1 7 0 0"}, {&s.setupAutoTour, CPTZDlg::kMenu2, "ptz 0 37 1 7 0 0"},
      {&s.setupPattern, CPTZDlg::kMenu1, "ptz 0 45 3 0 0 0"},  {&s.setupPattern, CPTZDlg::kMenu2, "ptz 0 46 3 0 0 0"},
      {&s.autoScan, CPTZDlg::kMenu3, "ptz 0 41 0 0 0 0"},      {&s.autoScan, CPTZDlg::kMenu4, "ptz 0 42 0 0 0 0"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(ClickWithMenu(*c.button, c.item), nullptr) << c.sent;
    DrainQueue();
    EXPECT_EQ(SdkPtz(), (Strings{c.sent}));
  }
  Click(s.flip);
  DrainQueue();
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 50 0 0 0 0"}));

  // A running scan offers Stop and greys its limits.
  auto menu = ClickWithMenu(s.autoScan, CPTZDlg::kMenu1);
  ASSERT_NE(menu, nullptr);
  // This is the menu as it stood before its answer took effect, so it still offers Start.
  EXPECT_EQ(MenuText(*menu), Tr("Start") + ":2024|" + Tr("SetLeftLimit") + ":2026|" + Tr("SetRightLimit") + ":2027");
  // The start must have run before the next click, because the menu's items depend on the running
  // command.
  DrainQueue();
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 43 0 0 0 0"}));
  menu = ClickWithMenu(s.autoScan, CPTZDlg::kMenu2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(MenuText(*menu), Tr("Stop") + ":2025|" + Tr("SetLeftLimit") + ":2026|" + Tr("SetRightLimit") + ":2027");
  EXPECT_EQ(menu->GetItem(0)->flags & ui::MF_GRAYED, 0u);
  EXPECT_NE(menu->GetItem(1)->flags & ui::MF_GRAYED, 0u);
  EXPECT_NE(menu->GetItem(2)->flags & ui::MF_GRAYED, 0u);
  DrainQueue();
  // Stopping a scan sends the same command twice around the pause.
  EXPECT_EQ(SdkPtz(), (Strings{"ptz 0 44 0 0 0 0", "pause 100", "ptz 0 44 0 0 0 0"}));
}

TEST_F(PtzPanelTest, EmptyOrSplitWindowGreysEverythingWithinATick) {
  MakePtz();
  EXPECT_EQ(Enabled(), EnabledWithTarget());
  Select(3);
  EXPECT_EQ(Enabled(), std::string(15, '0')) << "empty window";
  // The deploy button is not among the fifteen, so the panel can still be folded without a target.
  EXPECT_TRUE(Panel().deploy.isEnabled());
  Select(0);
  EXPECT_EQ(Enabled(), EnabledWithTarget());
  // The count is changed behind the panel's back, so nothing greys until the next tick. TearDown
  // brings it back to at most 1 if the test ends early.
  DownloadsTestAccess::Main(*core_, 0).pictureCount = 2;
  Tick();
  EXPECT_EQ(Enabled(), std::string(15, '0')) << "split window";
  EXPECT_EQ(Panel().runAutoTour.Caption(), Tr("Run"));
  DownloadsTestAccess::Main(*core_, 0).pictureCount = 1;
  Tick();
  EXPECT_EQ(Enabled(), EnabledWithTarget());
}

TEST_F(PtzPanelTest, ListsHoldOneToTheirMaximaCutAt255AndTheTitleStripExpands) {
  MakePtz();
  EXPECT_EQ(Panel().presetList.count(), 128);
  EXPECT_EQ(Panel().autoTourList.count(), 8);
  EXPECT_EQ(Panel().patternList.count(), 5);
  EXPECT_EQ(Panel().presetList.currentText(), "1");
  panel_->grab().toImage().save(QString::fromStdString(PtzArtefactDir() + "/ptz_panel.png"));

  config_->SpecialSettings.PresetMaxValue = 300;
  // A second panel is created after the setting changed, to fill its lists from the new maximum:
  // 300 is cut to 255, and the last item, index 254, reads "255".
  CPTZDlg other(*core_, *config_, *display_, *calls_);
  ASSERT_TRUE(other.Create());
  EXPECT_EQ(other.SkinSet().presetList.count(), 255);
  EXPECT_EQ(other.SkinSet().presetList.itemText(254), "255");

  const CRect title = CLoadBmp::ParseRectText(config_->PtzPanelLook.TiltleInfo.Position);
  ClickAt(*panel_, QPoint(title.left + 30, (title.top + title.bottom) / 2));
  // One pixel below the title strip: this click must not expand, so three clicks give two entries,
  // from the strip and from the deploy button.
  ClickAt(*panel_, QPoint(title.left + 30, title.bottom + 1));
  Click(Panel().deploy);
  EXPECT_EQ(expands_, (std::vector<std::pair<int, int>>{{136, 1}, {136, 1}}));
}

}  // namespace
}  // namespace tavix::test
