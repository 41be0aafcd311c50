// The tool and management menu panels: buttons and pop-up menus by rights and settings
// (tabled), every button's route, and the record plan and alarm outputs refused without
// their rights wherever they are reached.
#include <QAbstractButton>

#include "View/liveview/CMenuManageSettingDlg.h"
#include "View/liveview/RightBarMenus.h"
#include "tests/View/liveview/RightBarFixture.h"
#include "ui/ControlIds.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

// The command ids of a menu: separators "-", submenus "[...]".
std::string MenuIds(const ui::MenuModel& menu) {
  // Submenus are written by a recursive call, so a menu with one item, a separator and a submenu
  // of two reads "6227|-|[6253|6254]". An empty menu gives an empty string, which the tables use
  // for "no items".
  std::string out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const ui::MenuItem* item = menu.GetItem(i);
    if (!out.empty()) out += "|";
    // Separators are sorted out first, since they have no command id worth comparing.
    if (menu.IsSeparator(i)) {
      out += "-";
    } else if (item->submenu) {
      out += "[" + MenuIds(*item->submenu) + "]";
    } else {
      out += std::to_string(item->id);
    }
  }
  return out;
}

// The enabled buttons, by id.
std::string Enabled(const ButtonStates& states) {
  // Grey buttons are skipped and the rest keep the order of the states; the tables list them
  // ascending.
  std::string out;
  for (const auto& [id, enabled] : states) {
    if (!enabled) continue;
    if (!out.empty()) out += " ";
    out += std::to_string(id);
  }
  return out;
}

// One row of the table: the rights and settings that go in, then the four texts expected from
// MenuIds and Enabled. Rows are filled by position, and six neighbouring fields are bool, so a
// field added or moved here shifts the values of every row without a compile error.
struct StateCase {
  const char* name;
  long rights;
  // More than holding every right: user management (item 6247, button 2438) appears for the super
  // user and not for an operator with RIGHTS_ALL.
  bool super = false;
  // Swaps the start item 6221 for the stop item 6222; the operator still needs the plan right to
  // see either.
  bool planRunning = false;
  bool health = false;
  // Decides the menu item 6210, and that without any right. The matching button 2429 follows
  // alarmVideoInUse instead, so the item and the button can differ.
  bool exclusive = true;
  bool alarmVideoInUse = false;
  // Needed in addition to the right: 6245 and button 2437 stay away from the super user too while
  // there is no card.
  bool decodeCard = false;
  const char* toolMenu;
  const char* toolButtons;
  const char* manageMenu;
  const char* manageButtons;
};

MenuPanelState StateOf(const StateCase& c) {
  MenuPanelState s;
  const long rights = c.rights;
  // Every bit asked for must be held, not just one of them. The rights are captured by value, so
  // the state does not depend on the row it was made from.
  s.hasRight = [rights](long right) { return (rights & right) == right; };
  s.superUser = c.super;
  s.recordPlanRunning = c.planRunning;
  s.showHealthReport = c.health;
  s.exclusiveAlarmVideo = c.exclusive;
  s.alarmVideoInUse = c.alarmVideoInUse;
  s.decodeCard = c.decodeCard;
  return s;
}

// Runs each row through the menu builders and button state functions, which need no window, and
// then checks that the command checks agree with the menus. The rows with a single right show what
// that right adds to the row without any. They also pin the separators: a group without items
// leaves none behind, so device manage alone gives "6248" and nothing around it.
TEST(MenuPanelTables, ButtonsAndMenusFollowRightsAndSettings) {
  const StateCase cases[] = {
      {"super user", RIGHTS_ALL, true, false, false, true, false, false,
       "6221|-|6206|-|6246|-|6210|4017|-|4015|4016", "2422 2423 2424 2426 2427 2428 2430",
       "6227|6220|6212|6211|6234|-|6247|6248|6249|6207|6251|-|[6253|6254]",
       "2431 2432 2433 2434 2435 2436 2438 2439 2440 2441 2442 2443"},
      {"super user, plan runs, health, alarm video, decode card", RIGHTS_ALL, true, true, true, true, true, true,
       "6222|-|6206|-|4014|-|6246|-|6210|4017|-|4015|4016", "2422 2423 2424 2425 2426 2427 2428 2429 2430",
       "6227|6220|6212|6211|6234|6245|-|6247|6248|6249|6207|6251|-|[6253|6254]",
       "2431 2432 2433 2434 2435 2436 2437 2438 2439 2440 2441 2442 2443"},
      {"every right, not the super user", RIGHTS_ALL, false, false, false, false, false, false,
       "6221|-|6206|-|6246|-|4017|-|4015|4016", "2422 2423 2424 2426 2427 2428 2430",
       "6227|6220|6212|6211|6234|-|6248|6249|6207|6251|-|[6253|6254]",
       "2431 2432 2433 2434 2435 2436 2439 2440 2441 2442 2443"},
      {"no right", 0, false, false, false, true, false, false, "6246|-|6210|-|4015|4016", "2422 2426 2427 2428", "",
       "2431"},
      {"no right, alarm video elsewhere", 0, false, false, false, false, true, false, "6246|-|4015|4016",
       "2422 2426 2427 2428 2429", "", "2431"},
      {"device manage only", RIGHT_DEVICE_MANAGE, false, false, false, false, false, false, "6246|-|4015|4016",
       "2422 2426 2427 2428", "6248", "2431 2439"},
      {"record plan only", RIGHT_RECORD_PLAN_CONFIG, false, true, false, false, false, false,
       "6222|-|6246|-|4015|4016", "2422 2423 2426 2427 2428", "6220", "2431 2433"},
      {"alarm config only", RIGHT_ALARM_CONFIG, false, false, false, false, false, false,
       "6246|-|4017|-|4015|4016", "2422 2426 2427 2428 2430", "6212", "2431 2434"},
      {"decode card right without a card", RIGHT_DECCARD_CONFIG, false, false, false, false, false, false,
       "6246|-|4015|4016", "2422 2426 2427 2428", "", "2431"},
      {"decode card right with a card", RIGHT_DECCARD_CONFIG, false, false, false, false, false, true,
       "6246|-|4015|4016", "2422 2426 2427 2428", "6245", "2431 2437"},
      {"user config only", RIGHT_USER_CONFIG, false, false, false, false, false, false, "6246|-|4015|4016",
       "2422 2426 2427 2428", "[6253|6254]", "2431 2443"},
      {"e-map and video wall", RIGHT_EMAP_CONFIG | RIGHT_VORN, false, false, false, false, false, false,
       "6246|-|4015|4016", "2422 2426 2427 2428", "6234|-|6207", "2431 2436 2441"},
      {"e-map and extended screens", RIGHT_EMAP_CONFIG | RIGHT_EXTEND_SCREEN_MANAGE, false, false, false, false,
       false, false, "6246|-|4015|4016", "2422 2426 2427 2428", "6234|6251", "2431 2436 2442"},
      {"health report on", 0, false, false, true, false, false, false, "4014|-|6246|-|4015|4016",
       "2422 2425 2426 2427 2428", "", "2431"},
  };
  // Default texts will do, because the comparison looks at command ids.
  const ToolMenuTexts texts;
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MenuPanelState state = StateOf(c);
    // New models for each row, so that items from one case cannot add to the next.
    ui::MenuModel tool;
    BuildToolMenu(tool, state, texts);
    EXPECT_EQ(MenuIds(tool), c.toolMenu);
    EXPECT_EQ(Enabled(ToolButtonStates(state)), c.toolButtons);
    ui::MenuModel manage;
    BuildManageMenu(manage, state);
    EXPECT_EQ(MenuIds(manage), c.manageMenu);
    EXPECT_EQ(Enabled(ManageButtonStates(state)), c.manageButtons);
    // A command runs exactly when its item is offered.
    for (uint32_t command : {6221u, 6222u, 6206u, 4014u, 6246u, 4017u, 4015u, 4016u}) {
      // The menu holds either start or stop, whichever fits the plan's state. The other one is
      // skipped, as its absence says nothing about the operator's rights.
      if (command == 6221u && c.planRunning) continue;
      if (command == 6222u && !c.planRunning) continue;
      EXPECT_EQ(ToolCommandAllowed(command, state), tool.FindCommand(command) != nullptr) << command;
    }
    // 6253 and 6254 sit in a submenu, so FindCommand has to search nested menus for this
    // comparison to hold.
    for (uint32_t command : {6227u, 6220u, 6212u, 6211u, 6234u, 6245u, 6247u, 6248u, 6249u, 6207u, 6251u, 6253u,
                             6254u}) {
      EXPECT_EQ(ManageCommandAllowed(command, state), manage.FindCommand(command) != nullptr) << command;
    }
  }
}

// A scheme panel whose record plan and manager calls are logged.
class RecordingScheme : public InertScheme {
 public:
  // The log is held by reference and belongs to the test fixture, which must outlive the panel.
  RecordingScheme(std::vector<std::string>& log, QWidget* parent) : log_(log), window_(new QWidget(parent)) {
    window_->hide();
  }
  // The window is a child of the parent widget and may be deleted with it first. QPointer is null
  // by then, and deleting null does nothing, so the window is not deleted twice.
  ~RecordingScheme() override { delete window_.data(); }
  QWidget* Window() override { return window_; }
  bool RecordPlanRunning() override { return running_; }
  // Refused without the plan's right, as the real panel does.
  void StartRecordPlan() override {
    if (!HasRight(RIGHT_RECORD_PLAN_CONFIG)) return;
    running_ = true;
    log_.push_back("plan 0");
  }
  void StopRecordPlan() override {
    // Unlike the start, stopping asks for no right. The last test depends on this when it stops
    // the plan as an operator without rights.
    running_ = false;
    log_.push_back("plan 1");
  }
  void OnSchemeManage() override { log_.push_back("OnSchemeManage"); }

 private:
  std::vector<std::string>& log_;
  QPointer<QWidget> window_;
  bool running_ = false;
};

// Clicks the buttons of the two panels inside a whole right bar and compares what was logged.
// Calls that reach the scheme or the main dialog add a line to log_, and TakeLog returns and
// empties it, so a click is judged by its own lines as long as nothing was left over. MakeMenus
// has to run first, as it fills both panel pointers. The tests begin with the super user; Operator
// switches to a user with given rights.
class MenuPanelTest : public RightBarFixture {
 protected:
  void MakeMenus() {
    RightBarMakers makers;
    // Replaces just the scheme panel with the recording one; no other maker is set.
    makers.scheme = [this](QWidget* parent) { return std::make_unique<RecordingScheme>(log_, parent); };
    MakeBar(makers);
    manage_ = dynamic_cast<CMenuManageSettingDlg*>(bar_->MenuManage().Window());
    ASSERT_NE(manage_, nullptr);
    tool_ = bar_->ToolMenu();
    ASSERT_NE(tool_, nullptr);
    // Drops whatever building the bar logged, so the first click starts from an empty log.
    TakeLog();
  }
  static QAbstractButton* Button(CSkinDialog* panel, int id) {
    // Null when the id is missing or belongs to a control that is no button.
    return qobject_cast<QAbstractButton*>(panel->GetDlgItem(id));
  }
  // Clicks a button; "disabled" when it is grey.
  std::vector<std::string> Click(CSkinDialog* panel, int id) {
    QAbstractButton* button = Button(panel, id);
    if (button == nullptr) return {"missing"};
    // Qt ignores click() on a disabled button. Without this answer a grey button would look the
    // same as one that was clicked and did nothing.
    if (!button->isEnabled()) return {"disabled"};
    button->click();
    return TakeLog();
  }
  // The last menu tracked, as ids.
  std::string LastMenu() {
    const std::vector<ui::ModalCall> menus = Menus();
    // "none" covers both no menu and a tracked call without a model, so the caller can compare
    // without checking for null.
    return menus.empty() || !menus.back().menu ? "none" : MenuIds(*menus.back().menu);
  }

  // Both panels belong to the bar; these pointers are just for reaching them.
  CMenuManageSettingDlg* manage_ = nullptr;
  CMenuToolDlg* tool_ = nullptr;
};

TEST_F(MenuPanelTest, EveryManagementButtonReachesItsDialog) {
  MakeMenus();
  namespace m = ids::managemenu;
  // "main N" means the main dialog received command N. Schemes and device management have calls of
  // their own, and the decoder card button is grey because this setup has no card, even for the
  // super user.
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {m::kSchMge, {"OnSchemeManage"}},   {m::kRecPlan, {"main 6220"}},      {m::kAlarmConfig, {"main 6212"}},
      {m::kAlarmRecordPlanCfg, {"main 6211"}}, {m::kEmap, {"main 6234"}},    {m::kDecCardManage, {"disabled"}},
      {m::kUserManage, {"main 6247"}},    {m::kDevMge, {"ShowDevManageDlg"}}, {m::kNvdManage, {"main 6249"}},
      {m::kVORNManage, {"main 6207"}},    {m::kExtScreenConfig, {"main 6251"}},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(Click(manage_, id), expected) << id;
  // The user config button opens a small menu instead of acting at once, so its answer must be
  // queued before the click.
  script_.QueueMenuAnswer(menucmd::kImportUserConfig);
  EXPECT_EQ(Click(manage_, m::kUserConfig), (std::vector<std::string>{"main 6254"}));
  EXPECT_EQ(LastMenu(), "6253|6254");
  // The menu button: the super user's menu; the chosen item runs after it closed.
  script_.QueueMenuAnswer(menucmd::kDeviceManage);
  EXPECT_EQ(Click(manage_, m::kMenu), (std::vector<std::string>{"ShowDevManageDlg"}));
  // The same text as the first row of the table, which ties the live panel to the tested builder.
  // 6245 is absent for want of a card.
  EXPECT_EQ(LastMenu(), "6227|6220|6212|6211|6234|-|6247|6248|6249|6207|6251|-|[6253|6254]");
  // Dismissed: nothing.
  script_.QueueMenuAnswer(0u);
  // A dismissed menu answers 0, which must not be run as a command.
  EXPECT_TRUE(Click(manage_, m::kMenu).empty());
}

TEST_F(MenuPanelTest, EveryToolButtonReachesItsFunction) {
  MakeMenus();
  namespace t = ids::toolmenu;
  auto* recPlan = dynamic_cast<CxSkinButton*>(Button(tool_, t::kRecPlan));
  ASSERT_NE(recPlan, nullptr);
  EXPECT_EQ(recPlan->Caption(), Tr("Start Record Plan"));
  // The same button starts and stops: the plan's current state decides, and the caption changes
  // with it without a refresh.
  EXPECT_EQ(Click(tool_, t::kRecPlan), (std::vector<std::string>{"plan 0"}));
  EXPECT_TRUE(bar_->Scheme().RecordPlanRunning());
  EXPECT_EQ(recPlan->Caption(), Tr("Stop Record Plan"));
  EXPECT_EQ(Click(tool_, t::kRecPlan), (std::vector<std::string>{"plan 1"}));
  EXPECT_FALSE(bar_->Scheme().RecordPlanRunning());
  // Started elsewhere (hot key, tray): the caption follows at the bar's refresh.
  bar_->Scheme().StartRecordPlan();
  // The panel does not hear of a start made directly on the scheme, so the caption stays behind
  // until this refresh.
  bar_->Refresh();
  EXPECT_EQ(recPlan->Caption(), Tr("Stop Record Plan"));
  // Two lines from one click: "plan 0" is left from the direct start above, since the log was not
  // taken in between, and "plan 1" comes from the click.
  EXPECT_EQ(Click(tool_, t::kRecPlan), (std::vector<std::string>{"plan 0", "plan 1"}));

  EXPECT_EQ(Click(tool_, t::kNvdOperate), (std::vector<std::string>{"main 6206"}));
  EXPECT_EQ(Click(tool_, t::kLogQuery), (std::vector<std::string>{"main 6246"}));
  // Health report and alarm video wait for their setting and dialog.
  EXPECT_EQ(Click(tool_, t::kDevHealth), (std::vector<std::string>{"disabled"}));
  EXPECT_EQ(Click(tool_, t::kAlarmLinkVideo), (std::vector<std::string>{"disabled"}));
  config_->Tavix_ShowAllDevHealthDlg = 1;
  alarmVideoInUse_ = true;
  // Both buttons read their conditions at a refresh, so the changed setting and flag take effect
  // here.
  bar_->Refresh();
  EXPECT_EQ(Click(tool_, t::kDevHealth), (std::vector<std::string>{"ShowHealthReport"}));
  EXPECT_EQ(Click(tool_, t::kAlarmLinkVideo), (std::vector<std::string>{"main 6210"}));

  // The pop-ups.
  const std::pair<int, QWidget*> popups[] = {{t::kColor, bar_->Colour().Window()},
                                             {t::kAudio, bar_->Audio().Window()},
                                             {t::kAlarmOutputControl, bar_->AlarmOutputPopup()}};
  for (const auto& [id, popup] : popups) {
    ASSERT_NE(popup, nullptr);
    // Checked before the click, so that a popup already open cannot pass as opened by the button.
    EXPECT_FALSE(popup->isVisible()) << id;
    Click(tool_, id);
    EXPECT_TRUE(popup->isVisible()) << id;
    // Hidden again so that the audio check after the menu command below starts from a closed
    // popup.
    popup->hide();
  }
  // The menu button: the audio item.
  script_.QueueMenuAnswer(menucmd::kAudio);
  Click(tool_, t::kMenu);
  EXPECT_TRUE(bar_->Audio().Window()->isVisible());
  // 4014 is there because the health setting was switched on above, and the first item is 6221
  // because the plan was stopped again.
  EXPECT_EQ(LastMenu(), "6221|-|6206|-|4014|-|6246|-|6210|4017|-|4015|4016");
}

TEST_F(MenuPanelTest, TheToolMenuTextsComeFromTheSkinFiles) {
  MakeMenus();
  const ToolMenuTexts texts = ToolMenuTextsOf(*config_);
  EXPECT_EQ(texts.logQuery, Tr(config_->ToolMenuLook.LogQuery.TipText));
  EXPECT_EQ(texts.colour, Tr(config_->ColorPanelLook.TiltleInfo.Text));
  // Two empty texts would also be equal, so this keeps the comparison with the caption below
  // meaningful.
  EXPECT_FALSE(texts.colour.empty());
  auto* colour = dynamic_cast<CxSkinButton*>(Button(tool_, ids::toolmenu::kColor));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->Caption(), texts.colour);
  script_.QueueMenuAnswer(0u);
  Click(tool_, ids::toolmenu::kMenu);
  const std::vector<ui::ModalCall> menus = Menus();
  ASSERT_EQ(menus.size(), 1u);
  // Looked up by command id, so the check does not depend on the item's place in the menu.
  const ui::MenuItem* item = menus[0].menu->FindCommand(menucmd::kLogQuery);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text, texts.logQuery);
}

// The record plan and the alarm outputs act on devices: without their rights the buttons
// are grey, the items absent and the functions refused however they are reached.
TEST_F(MenuPanelTest, RecordPlanAndAlarmOutputsNeedTheirRights) {
  MakeMenus();
  // Leaves every other right in place, so anything missing below is due to these two.
  Operator(RIGHTS_ALL & ~(RIGHT_RECORD_PLAN_CONFIG | RIGHT_ALARM_CONFIG));
  namespace t = ids::toolmenu;
  EXPECT_EQ(Click(tool_, t::kRecPlan), (std::vector<std::string>{"disabled"}));
  EXPECT_EQ(Click(tool_, t::kAlarmOutputControl), (std::vector<std::string>{"disabled"}));
  script_.QueueMenuAnswer(0u);
  Click(tool_, t::kMenu);
  // Against the full menu, the plan item and the alarm outputs item 4017 are gone, each with its
  // surplus separator, while 6210 stays because it needs no right.
  EXPECT_EQ(LastMenu(), "6206|-|6246|-|6210|-|4015|4016");
  // Reached another way: refused.
  EXPECT_FALSE(tool_->RunCommand(menucmd::kStartRecordPlan));
  // RunCommand returns false for a refused command. It is called here without a menu, so the
  // refusal cannot come from the item being absent.
  EXPECT_FALSE(tool_->RunCommand(menucmd::kAlarmOutputs));
  // One level lower still: the scheme and the bar are called past the panel and have to check the
  // right themselves.
  bar_->Scheme().StartRecordPlan();
  bar_->ShowAlarmOutputPopup();
  EXPECT_FALSE(bar_->Scheme().RecordPlanRunning());
  EXPECT_FALSE(bar_->AlarmOutputPopup()->isVisible());
  // No refused attempt may have left a trace; the log is also empty for the clicks that follow.
  EXPECT_TRUE(TakeLog().empty());

  // With the rights back: both run.
  Operator(RIGHT_RECORD_PLAN_CONFIG | RIGHT_ALARM_CONFIG);
  // The button is enabled again without a call to Refresh in the test, so the change of operator
  // has to update the panel.
  EXPECT_EQ(Click(tool_, t::kRecPlan), (std::vector<std::string>{"plan 0"}));
  Click(tool_, t::kAlarmOutputControl);
  EXPECT_TRUE(bar_->AlarmOutputPopup()->isVisible());
  // Stopping is always allowed: log off and exit stop the plan whoever is logged in.
  Operator(0);
  bar_->Scheme().StopRecordPlan();
  // The plan started above is stopped although the current operator has no rights at all.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"plan 1"}));
}

}  // namespace
}  // namespace tavix::test
