// The bitmap sets of the secondary dialogs on the generated skin: the title-bar sets
// (close, second title button where the dialog has one, title), the exit and unlock
// forms, the unlock child panel, the password change dialog and the alarm output panel.
#include <gtest/gtest.h>

#include <type_traits>

#include "tests/support/GeneratedSkin.h"
#include "ui/CAlarmOutputControlSkin.h"
#include "ui/CExitSoftDlgSkin.h"
#include "ui/CPasswordModifyDlgSkin.h"
#include "ui/CUnlockChildDlgSkin.h"
#include "ui/CUnlockDlgSkin.h"
#include "ui/ControlIds.h"
#include "ui/TitleDialogSkins.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix {
namespace secondary_skins_test {
namespace {

namespace gs = test::gs;

// Checked when the file compiles, because the tests below build CTitleDialogSkin from a
// TitleDialog value and never create either of these two derived types.
static_assert(std::is_base_of_v<CTitleDialogSkin, CDevConfigSkin> && std::is_base_of_v<CLoadBmp, CEmapVideoDlgSkin>);

// The title skin has to be told at construction which dialog it serves, so it gets a host of its
// own. The hosts defined below it are built from a frame alone.
class TitleHost : public gs::HostBase {
 public:
  // Bind runs in the body because it needs the finished skin: Which() gives the row of the chosen
  // dialog, and the row's record is a pointer to a CClientConfig member that picks that dialog's
  // section out of config.
  TitleHost(TitleDialog dialog, const CClientConfig& config)
      : skin(dialog) {
    Bind(gs::FrameOf((config.*skin.Which().record).MainSettings));
  }
  CLoadBmp& Skin() override { return skin; }
  CTitleDialogSkin skin;
};

using ExitHost = gs::SkinHost<CExitSoftDlgSkin>;
using UnlockHost = gs::SkinHost<CUnlockDlgSkin>;
using ChildHost = gs::SkinHost<CUnlockChildDlgSkin>;
using PswHost = gs::SkinHost<CPasswordModifyDlgSkin>;
using AlarmOutHost = gs::SkinHost<CAlarmOutputControlSkin>;

class SecondaryDialogSkinsTest : public ::testing::Test {
 protected:
  // A recorded box is a failure here whether or not it was given an answer, since building these
  // sets should never open one.
  void TearDown() override {
    for (const ui::ModalCall& call : script.Calls()) ADD_FAILURE() << "unexpected box: " << call.text;
  }
  ui::ScriptedModalService script;
  // Declared after script and holding a pointer to it, so it is destroyed first and never outlives
  // the service it points to.
  ui::ScopedModalService scope{&script};
  // Tests change this configuration before they build a host, because a host takes its positions
  // and texts from it while it is being built.
  gs::GeneratedSkinConfig config;
};

// Cuts at the first dot, so "a.b.ini" gives "a". Without a dot find returns npos and the whole
// name is kept.
std::string Stem(const std::string& file) { return file.substr(0, file.find('.')); }

// A secondId of 0 means the dialog has no second button. A multiset keeps duplicates, so a button
// created twice under one id would show up as a difference.
std::multiset<int> TitleIds(const CTitleDialogSkin::Row& row) {
  std::multiset<int> expected = {row.closeId};
  if (row.secondId != 0) expected.insert(row.secondId);
  return expected;
}

TEST_F(SecondaryDialogSkinsTest, TitleBarSetsBuildTheirButtonsAndTitle) {
  // Stops the test when the table is empty or short, as the loop below would then pass without
  // checking those dialogs. A new row needs this number raised.
  ASSERT_EQ(CTitleDialogSkin::Rows().size(), 23u);
  for (const CTitleDialogSkin::Row& row : CTitleDialogSkin::Rows()) {
    // Compared by address, so RowOf must return the entry of this very table. Two rows for one
    // dialog would fail here too, since one lookup cannot give both addresses.
    ASSERT_EQ(&CTitleDialogSkin::RowOf(row.dialog), &row);
    TitleHost host(row.dialog, *config);
    // Unary * binds tighter than .*, so the wrapper is dereferenced first and row.record then
    // selects this dialog's section.
    const SkinTitleButtons& record = *config.operator->().*row.record;
    // The 1 is the number of static texts expected: the title.
    gs::CheckControls(host, TitleIds(row), 1, row.file);
    EXPECT_EQ(host.skin.close.Caption(), "") << row.file;
    // Slot 0 belongs to the close button. Its text is used as a translated tool tip, while the
    // caption stays empty.
    EXPECT_EQ(host.skin.close.toolTip().toStdString(), test::Translated(record.Slots[0].TipText)) << row.file;
    EXPECT_EQ(host.skin.title.Text(), test::Translated(record.Title.Text)) << row.file;
    if (row.secondId != 0) {
      // secondSlot tells which slot of the section places the second button, so the position is
      // looked up through the row and not assumed to be slot 1.
      EXPECT_EQ(host.skin.second.geometry(), CLoadBmp::ToQRect(ParseRect(record.Slots[static_cast<size_t>(row.secondSlot)].Position)))
          << row.file;
    }
    // The skin draws no title button that the dialog does not create.
    for (int slot = 1; slot < record.SlotCount; ++slot) {
      // For a dialog without a second button nothing is skipped, whatever secondSlot holds, so
      // each slot after the first must be hidden and without area.
      if (row.secondId != 0 && slot == row.secondSlot) continue;
      EXPECT_EQ(record.Slots[static_cast<size_t>(slot)].IsVisible, 0) << row.file << " slot " << slot;
      EXPECT_TRUE(CLoadBmp::ToQRect(ParseRect(record.Slots[static_cast<size_t>(slot)].Position)).isEmpty())
          << row.file << " slot " << slot;
    }
    gs::CheckScreenshots(host, Stem(row.file));
  }
}

// Works in two passes: the first changes the section of each row, the second builds the hosts, so
// no host is built from a half-changed configuration.
TEST_F(SecondaryDialogSkinsTest, SlotsADialogDoesNotUseGiveNoButton) {
  // Every slot placed and shown, and a caption colour: still only the dialog's own
  // buttons, without captions.
  for (const CTitleDialogSkin::Row& row : CTitleDialogSkin::Rows()) {
    // A reference, so the changes land in the configuration that the hosts of the second pass
    // read.
    SkinTitleButtons& record = config.operator->()->*row.record;
    for (int i = 0; i < 3; ++i) {
      record.Slots[static_cast<size_t>(i)].IsVisible = 1;
      record.Slots[static_cast<size_t>(i)].Position = std::to_string(100 + i * 40) + ",3,130,27";
    }
    record.MainSettings.Btn_TextColor = "255,255,255";
  }
  for (const CTitleDialogSkin::Row& row : CTitleDialogSkin::Rows()) {
    TitleHost host(row.dialog, *config);
    EXPECT_EQ(gs::ControlIds(host), TitleIds(row)) << row.file;
    EXPECT_EQ(host.skin.close.Caption(), "") << row.file;
    // The second button is a member of the skin for every dialog, so its existence proves nothing.
    // Having a parent widget is what shows that it was created on the dialog.
    EXPECT_EQ(host.skin.second.parentWidget() != nullptr, row.secondId != 0) << row.file;
  }
}

// One form for the shared checks. The host is returned through its base type, so forms with
// different skins can run through the same loop; name labels failures and also names the
// screenshots.
struct FormCase {
  const char* name;
  std::function<std::unique_ptr<gs::HostBase>(const CClientConfig&)> build;
  std::multiset<int> ids;
  int texts;
};

// Each builder receives the configuration when it is called, so changes a test makes before build
// take effect. The alarm output panel hands over its section directly, where the others pass their
// MainSettings part.
std::vector<FormCase> Forms() {
  return {
      {"ExitSoft", [](const CClientConfig& k) { return std::make_unique<ExitHost>(gs::FrameOf(k.ExitSoft.MainSettings)); },
       {ids::exitsoft::kOk, ids::exitsoft::kCancel, ids::exitsoft::kUserName, ids::exitsoft::kPassword}, 4},
      {"Unlock", [](const CClientConfig& k) { return std::make_unique<UnlockHost>(gs::FrameOf(k.Unlock.MainSettings)); },
       {ids::unlock::kOk, ids::unlock::kCancel, ids::unlock::kUserName, ids::unlock::kPassword}, 4},
      {"UnlockChild",
       [](const CClientConfig& k) { return std::make_unique<ChildHost>(gs::FrameOf(k.UnlockChild.MainSettings)); },
       {ids::unlockchild::kUnlock}, 2},
      {"PswModify", [](const CClientConfig& k) { return std::make_unique<PswHost>(gs::FrameOf(k.PswModify.MainSettings)); },
       {ids::pswmodify::kOk, ids::pswmodify::kCancel, ids::pswmodify::kOldPassword, ids::pswmodify::kNewPassword,
        ids::pswmodify::kConfirm},
       4},
      {"alarmoutctl",
       [](const CClientConfig& k) { return std::make_unique<AlarmOutHost>(gs::FrameOf(k.AlarmOutPanelLook)); },
       {ids::alarmout::kClose, ids::alarmout::kOutputsOn, ids::alarmout::kOutputsOff}, 1},
  };
}

TEST_F(SecondaryDialogSkinsTest, FormSetsBuildTheirControlsOnTheGeneratedSkin) {
  for (const FormCase& f : Forms()) {
    auto host = f.build(*config);
    gs::CheckControls(*host, f.ids, f.texts, f.name);
    gs::CheckScreenshots(*host, f.name);
  }
}

TEST_F(SecondaryDialogSkinsTest, PseudoLanguageBracketsEveryCaption) {
  // Chosen before the first host is built, so each set gets its captions under the pseudo
  // language.
  test::UsePseudoLanguage();
  for (const CTitleDialogSkin::Row& row : CTitleDialogSkin::Rows()) {
    TitleHost host(row.dialog, *config);
    gs::CheckBracketed(host, row.file);
  }
  for (const FormCase& f : Forms()) {
    auto host = f.build(*config);
    gs::CheckBracketed(*host, f.name);
    // With no captions at all there would be nothing to find unbracketed, so the form must have at
    // least one.
    EXPECT_FALSE(gs::Captions(*host).empty()) << f.name;
  }
}

TEST_F(SecondaryDialogSkinsTest, ExitAndUnlockFormsDifferOnlyInTheirTitle) {
  // The exit form must ignore this title, and both forms must ignore the UnlockErr texts set
  // below: the title is expected empty and the error text keeps its fixed wording.
  config->ExitSoft.TiltleInfo.Text = "Exit Tavix";
  config->ExitSoft.UnlockErr.Text = "Some other words";
  config->Unlock.UnlockErr.Text = "Some other words";
  ExitHost exit(gs::FrameOf(config->ExitSoft.MainSettings));
  UnlockHost unlock(gs::FrameOf(config->Unlock.MainSettings));
  EXPECT_EQ(exit.skin.title.Text(), "");
  EXPECT_EQ(unlock.skin.title.Text(), test::Translated(config->Unlock.TiltleInfo.Text));
  // Guards the comparison above, which an empty configured title would satisfy even if the form
  // showed nothing.
  EXPECT_FALSE(unlock.skin.title.Text().empty());
  // The two skins have different types, so both are cast to their common base to let one list hold
  // them.
  for (CUnlockFormSkin* form : {static_cast<CUnlockFormSkin*>(&exit.skin), static_cast<CUnlockFormSkin*>(&unlock.skin)}) {
    EXPECT_EQ(form->unlockErr.Text(), test::Translated("Password is wrong!"));
    EXPECT_EQ(form->unlockErr.Align(), CStaticEx::kAlignCentre);
    EXPECT_EQ(form->title.Align(), CStaticEx::kAlignCentre);
    EXPECT_TRUE(form->userName.isReadOnly());
    EXPECT_FALSE(form->password.isReadOnly());
    EXPECT_EQ(form->password.echoMode(), QLineEdit::Password);
    // The character rules apply to the read-only user name as well as to the password: space and
    // dot are refused, underscore and letters such as Z pass.
    for (CSupperEdit* box : {&form->userName, &form->password}) {
      EXPECT_FALSE(box->AllowPaste());
      EXPECT_FALSE(box->IsCharAllowed(U' '));
      EXPECT_FALSE(box->IsCharAllowed(U'.'));
      EXPECT_TRUE(box->IsCharAllowed(U'_'));
      EXPECT_TRUE(box->IsCharAllowed(U'Z'));
    }
  }
}

TEST_F(SecondaryDialogSkinsTest, UnlockChildPlacesItsSecondTextBelowTheTitle) {
  // Positions are left, top, right, bottom, so this is a 100 by 20 rectangle at (10, 20). The
  // second text has the same size and starts 5 below the title's bottom edge, at 40 + 5 = 45.
  config->UnlockChild.TiltleInfo.Position = "10,20,110,40";
  config->UnlockChild.TiltleInfo.Text = "Not a key of the language file";
  {
    ChildHost child(gs::FrameOf(config->UnlockChild.MainSettings));
    EXPECT_EQ(child.skin.title.geometry(), QRect(10, 20, 100, 20));
    EXPECT_EQ(child.skin.second.geometry(), QRect(10, 45, 100, 20));
    // A text without a translation is shown as it stands, and the form adds the colon itself.
    EXPECT_EQ(child.skin.title.Text(), "Not a key of the language file:");
    EXPECT_EQ(child.skin.second.Text(), "");
  }
  // Hiding the title also takes the area from the second text, whose place is derived from it. The
  // widget is still created as a child of the host.
  config->UnlockChild.TiltleInfo.Isvisible = 0;
  ChildHost hidden(gs::FrameOf(config->UnlockChild.MainSettings));
  EXPECT_TRUE(hidden.skin.title.geometry().isEmpty());
  EXPECT_TRUE(hidden.skin.second.geometry().isEmpty());
  EXPECT_EQ(hidden.skin.second.parentWidget(), &hidden);
}

TEST_F(SecondaryDialogSkinsTest, PasswordChangeBoxesTakeTheirOwnRectangles) {
  // Emptying this field must leave the old password box without area, while the new password box
  // still follows TxtPsw_1_Position and the confirm box keeps its area.
  config->PswModify.TxtOldPsw_Text = "";
  PswHost psw(gs::FrameOf(config->PswModify.MainSettings));
  EXPECT_TRUE(psw.skin.oldPassword.geometry().isEmpty());
  EXPECT_EQ(psw.skin.newPassword.geometry(), CLoadBmp::ToQRect(ParseRect(config->PswModify.TxtPsw_1_Position)));
  EXPECT_FALSE(psw.skin.confirm.geometry().isEmpty());
  for (CSupperEdit* box : {&psw.skin.oldPassword, &psw.skin.newPassword, &psw.skin.confirm}) {
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(box->AllowPaste());
    EXPECT_FALSE(box->IsCharAllowed(U'&'));
  }
  EXPECT_EQ(psw.skin.passwordTitle.Align(), CStaticEx::kAlignCentre);
  EXPECT_EQ(psw.skin.ok.Caption(), test::Translated(config->PswModify.Ok.Text));
}

TEST_F(SecondaryDialogSkinsTest, AlarmOutputCaptionsTakeTheTitleBarColour) {
  // The colour is set in the title bar section although the host is built from the panel's own
  // section, which shows where the captions take it from.
  config->TitleBarLook.Btn_TextColor = "200,100,50";
  AlarmOutHost panel(gs::FrameOf(config->AlarmOutPanelLook));
  // SetTextColor returns the colour that was in force before the call, so passing 0 serves to read
  // it. The button is left with colour 0 afterwards.
  EXPECT_EQ(panel.skin.alarmOutCtlOpen.SetTextColor(0), ParseColor("200,100,50"));
  EXPECT_EQ(panel.skin.alarmOutCtlClose.Caption(), test::Translated(config->AlarmOutPanelLook.AlarmOutCtlClose.Text));
  EXPECT_EQ(panel.skin.close.Caption(), "");
}

}  // namespace
}  // namespace secondary_skins_test
}  // namespace tavix
