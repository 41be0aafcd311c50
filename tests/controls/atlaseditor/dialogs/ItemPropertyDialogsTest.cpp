// The item property dialogs: each dialog's fields from a filled record, read-only fields,
// the camera's direction buttons and compact layouts, the alarm and spot point variants,
// the language file, and screenshots of each.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "controls/atlaseditor/dialogs/ItemPropertyDialogs.h"
#include "tests/controls/atlaseditor/dialogs/DialogsFixture.h"

namespace tavix::atlaseditor::test {
namespace {

using FieldList = std::vector<std::pair<int, std::string>>;

// Fills each kind of dialog with known values and checks what its controls show, hide, accept and
// write back. The Filled functions build a dialog without opening it; a table pairs them with the
// expected texts, and later tests reuse them. Tests that need an open dialog queue a driver on the
// modal seam before calling DoModal, and the driver checks the controls, clicks and returns the
// result. Layout tests call InitDialog alone and compare the positions of dialogs that are never
// shown.
struct FieldCase {
  const char* name;
  std::function<std::unique_ptr<CEditorDialog>()> make;
  const char* caption;
  FieldList fields;         // control id and the text it shows
  std::vector<int> hidden;  // controls that must not show
};

// The channel is above 2147483647, the largest signed 32-bit value, so it reads back as 4000000000
// only if it is handled as unsigned all the way to the control.
std::unique_ptr<CEditorDialog> FilledDevice() {
  auto dlg = std::make_unique<CDevInfoDlg>();
  dlg->id = 1001;
  dlg->idText = "1001";
  dlg->channel = 4000000000u;
  dlg->address = "192.168.1.64";
  dlg->maker = "zenthe";
  dlg->model = "NVR-3216";
  dlg->title = "Gate recorder";
  dlg->typeText = "NVR";
  dlg->description = "North gate";
  return dlg;
}

// The direction text is the same whatever direction is passed, so a test can tell a text left
// alone from one rewritten by a button press. Type 1 gives the full layout with direction buttons;
// the types in the compact layout test hide them.
std::unique_ptr<CEditorDialog> FilledCamera(int cameraType, int direction) {
  auto dlg = std::make_unique<CCameraInfoDlg>();
  dlg->idText = "1001C02";
  dlg->x = "120";
  dlg->y = "48";
  dlg->typeText = "CameraGeneral";
  dlg->directionText = "DirectRightDown";
  dlg->direction = direction;
  dlg->cameraType = cameraType;
  dlg->title = "Lobby";
  dlg->channel = "3";
  dlg->device = "Gate recorder";
  return dlg;
}

// The negative type checks that the sign survives on the way to the control.
std::unique_ptr<CEditorDialog> FilledDoor() {
  auto dlg = std::make_unique<CDoorInfoDlg>();
  dlg->id = 77;
  dlg->idText = "D7701";
  dlg->title = "Back door";
  dlg->device = "Door controller 1";
  dlg->type = -2;
  dlg->channel = "2";
  dlg->physicalId = "PH-0042";
  dlg->x = "15";
  dlg->y = "0";
  return dlg;
}

// The same record serves both kinds, so a field missing from the output variant is hidden by its
// kind and not for lack of a value.
std::unique_ptr<CEditorDialog> FilledAlarmPoint(int kind) {
  auto dlg = std::make_unique<CAlarmPointInfoDlg>(kind);
  dlg->idText = "A3";
  dlg->title = "Window contact";
  dlg->device = "Alarm box";
  dlg->type = 5;
  dlg->channel = "4";
  dlg->physicalId = "AP-9";
  dlg->level = 2;
  dlg->x = "300";
  dlg->y = "200";
  return dlg;
}

// The levels cover the ways a double is written: 10.25 keeps its fraction, -3 shows no decimal
// point, and 1e-7 turns into the exponent form 1e-07.
std::unique_ptr<CEditorDialog> FilledSpot(int kind) {
  auto dlg = std::make_unique<CSpotInfoDlg>(kind);
  dlg->idText = "S1";
  dlg->title = "Boiler";
  dlg->type = 3;
  dlg->channel = "1";
  dlg->physicalId = "PE-1";
  dlg->storeSpanTime = 60;
  dlg->changeRate = 0.5;
  dlg->level1 = 10.25;
  dlg->level2 = -3;
  dlg->level3 = 1e-7;
  dlg->x = "7";
  dlg->y = "8";
  dlg->device = "Plant sensors";
  return dlg;
}

// Built once, on the first call. A control listed as hidden must still exist in the dialog; the
// test fails on a missing one as well as on a visible one.
const std::vector<FieldCase>& Cases() {
  static const std::vector<FieldCase> cases = {
      {"device", FilledDevice, "Device Infomation",
       {{224, "1001"}, {213, "4000000000"}, {214, "192.168.1.64"}, {210, "zenthe"}, {215, "NVR-3216"},
        {212, "Gate recorder"}, {216, "NVR"}, {211, "North gate"}},
       {211, CDevInfoDlg::kDescriptionLabel}},
      {"camera", [] { return FilledCamera(1, 3); }, "Camera Infomation",
       {{224, "1001C02"}, {228, "120"}, {229, "48"}, {223, "CameraGeneral"}, {227, "DirectRightDown"}, {212, "Lobby"},
        {230, "3"}, {213, "Gate recorder"}},
       {246, 247, 248, 249, 250}},
      {"door", FilledDoor, "Door Information",
       {{224, "D7701"}, {214, "Back door"}, {213, "Door controller 1"}, {225, "-2"}, {231, "2"}, {253, "PH-0042"},
        {228, "15"}, {229, "0"}},
       {}},
      {"alarm input", [] { return FilledAlarmPoint(CAlarmPointInfoDlg::kInput); }, "AlarmPoint Info",
       {{224, "A3"}, {212, "Window contact"}, {213, "Alarm box"}, {223, "5"}, {230, "4"}, {253, "AP-9"}, {252, "2"},
        {228, "300"}, {229, "200"}},
       {}},
      {"alarm output", [] { return FilledAlarmPoint(CAlarmPointInfoDlg::kOutput); }, "AlarmPoint Info",
       {{224, "A3"}, {212, "Window contact"}, {223, "5"}, {230, "4"}, {253, "AP-9"}},
       {252, 259}},
      {"spot input", [] { return FilledSpot(1); }, "Spot Info",
       {{224, "S1"}, {212, "Boiler"}, {223, "3"}, {230, "1"}, {253, "PE-1"}, {258, "60"}, {264, "0.5"}, {257, "10.25"},
        {260, "-3"}, {261, "1e-07"}, {228, "7"}, {229, "8"}, {266, "Plant sensors"}},
       {}},
      {"spot output", [] { return FilledSpot(CSpotInfoDlg::kOutput); }, "Spot Info",
       {{224, "S1"}, {212, "Boiler"}, {223, "3"}, {253, "PE-1"}, {266, "Plant sensors"}},
       {263, 264, 258, 254, 256, 257, 259, 260, 261, 262}},
  };
  return cases;
}

class ItemPropertyDialogsTest : public DialogsTest {};

TEST_F(ItemPropertyDialogsTest, EachDialogShowsItsRecordInReadOnlyFields) {
  for (const FieldCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CEditorDialog> dlg = c.make();
    // The checks sit inside the driver, so without this flag a dialog that never ran it would pass
    // with nothing checked.
    bool driven = false;
    modal.QueueDialogDriver([&](QDialog* shown) {
      driven = true;
      EXPECT_EQ(shown->windowTitle().toStdString(), c.caption);
      for (const auto& [id, text] : c.fields) {
        EXPECT_EQ(dlg->GetItemText(id), text) << "control " << id;
      }
      for (const int id : c.hidden) {
        QWidget* control = dlg->GetDlgItem(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        // EXPECT_NE does not stop the test, so the pointer is tested again before it is used.
        EXPECT_TRUE(control && !control->isVisible()) << "control " << id;
      }
      for (QLineEdit* edit : shown->findChildren<QLineEdit*>()) EXPECT_TRUE(edit->isReadOnly());
      ClickId(*dlg, itemctl::kOk);
      return shown->result();
    });
    EXPECT_EQ(dlg->DoModal(), platform::IDOK);
    EXPECT_TRUE(driven);
  }
}

TEST_F(ItemPropertyDialogsTest, ClosingOtherwiseAnswersCancel) {
  CDoorInfoDlg dlg;
  // A queued result answers DoModal without a driver: nothing is clicked, and Rejected comes back
  // as IDCANCEL.
  modal.QueueDialogResult(QDialog::Rejected);
  EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
}

TEST_F(ItemPropertyDialogsTest, OkRefusesAFieldThatIsNoNumber) {
  CDoorInfoDlg dlg;
  dlg.type = 4;
  modal.QueueDialogDriver([&](QDialog* shown) {
    // Read-only stops typing, not SetItemText, so the test can still plant a bad value. The 4 in
    // front does not save it: the whole text has to be a number.
    dlg.SetItemText(CDoorInfoDlg::kType, "4x");
    ClickId(dlg, itemctl::kOk);
    EXPECT_TRUE(shown->isVisible());  // still open
    dlg.SetItemText(CDoorInfoDlg::kType, "12");
    ClickId(dlg, itemctl::kOk);
    return shown->result();
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  // Exactly one box: the first OK was refused with a message, the second passed and wrote 12 to
  // the member.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please enter an integer."});
  EXPECT_EQ(dlg.type, 12);
}

// A refused field: the message of its kind in the language file's words, the window title
// as caption, the field focused, the dialog open, and no member written (not even the
// fields read before it).
TEST_F(ItemPropertyDialogsTest, ARefusedFieldKeepsEveryMemberAndFocusesItsControl) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CEditorDialog>()> make;
    int field;
    const char* text;
    const char* message;
  };
  // Each value just misses its field's range or form: 2147483648 is one above the signed 32-bit
  // maximum, 4294967296 one above the unsigned one, -1 is below zero, and 1e3x is a valid number
  // with a letter after it.
  const Case cases[] = {
      {"signed, too large", FilledDoor, CDoorInfoDlg::kType, "2147483648", "Please enter an integer."},
      {"unsigned, negative", FilledDevice, CDevInfoDlg::kChannel, "-1", "Please enter a positive integer."},
      {"unsigned, too large", FilledDevice, CDevInfoDlg::kChannel, "4294967296", "Please enter a positive integer."},
      {"double, trailing text", [] { return FilledSpot(1); }, CSpotInfoDlg::kLevel2, "1e3x", "Please enter a number."},
  };
  const fs::path ini = tavix::test::MakeTempDir("lang") / "jqchs.ini";
  ASSERT_TRUE(tavix::test::WriteFile(
      ini, "[String]\nPlease enter an integer.=Entier\nPlease enter a positive integer.=Positif\n"
           "Please enter a number.=Nombre\nSpot Info=Point\nDevice Infomation=Appareil\nDoor Information=Porte\n"));
  // Set before the dialogs are made and opened, so that captions and messages come out in these
  // words. TearDown resets it for the next test.
  SetLangFile(ini.string());
  const std::map<std::string, std::string> translated = {
      {"Please enter an integer.", "Entier"}, {"Please enter a positive integer.", "Positif"},
      {"Please enter a number.", "Nombre"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service lives for the whole test; clearing it here lets each case count exactly one box
    // of its own.
    modal.ClearCalls();
    std::unique_ptr<CEditorDialog> dlg = c.make();
    modal.QueueDialogDriver([&](QDialog* shown) {
      // The id field is bound first: it is read before the refused one.
      const std::string idText = dlg->GetItemText(itemctl::kId);
      const std::string fieldText = dlg->GetItemText(c.field);
      dlg->SetItemText(itemctl::kId, "changed");
      dlg->SetItemText(c.field, c.text);
      ClickId(*dlg, itemctl::kOk);
      EXPECT_TRUE(shown->isVisible());
      EXPECT_EQ(shown->focusWidget(), dlg->GetDlgItem(c.field));
      // Shown again from the members: both hold what they held.
      dlg->UpdateData(false);
      EXPECT_EQ(dlg->GetItemText(itemctl::kId), idText);
      EXPECT_EQ(dlg->GetItemText(c.field), fieldText);
      // The refused OK left the dialog open with no result of its own, so the driver closes it as
      // a cancel.
      return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_EQ(dlg->DoModal(), platform::IDCANCEL);
    const std::vector<ui::ModalCall> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A message missing from the table makes at() throw, so a case cannot pass with an
    // untranslated text.
    EXPECT_EQ(boxes[0].text, translated.at(c.message));
    EXPECT_EQ(boxes[0].caption, dlg->windowTitle().toStdString());
    EXPECT_EQ(boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
}

// Gives the id of the checked direction button, or -1 if none is checked. It goes on after the
// first hit so that a second checked button is reported as a failure.
int SelectedButton(CCameraInfoDlg& dlg) {
  int found = -1;
  for (const auto& button : CCameraInfoDlg::Buttons()) {
    auto* widget = dlg.Item<QAbstractButton>(button.id);
    if (widget && widget->isChecked()) {
      EXPECT_EQ(found, -1) << "two buttons show as selected";
      found = button.id;
    }
  }
  return found;
}

TEST_F(ItemPropertyDialogsTest, CameraDirectionButtonsFollowTheEditableFlag) {
  struct Case {
    const char* name;
    int direction;
    int editable;
    int press;  // button id
    int selectedAtOpen;
    int selectedAfter;
    int directionAfter;
    const char* textAfter;
  };
  // Button ids and directions do not run in step: 235 is direction 0, 240 is 6 and 241 is 3.
  // Pressing the selected button again keeps it selected. Direction 9 matches no button, and then
  // a press changes nothing even though the dialog is editable: the direction stays 9 and the text
  // stays as filled.
  const Case cases[] = {
      {"editable, right-down then up", 3, 1, 235, 241, 235, 0, "DirectUp"},
      {"editable, left", 3, 1, 240, 241, 240, 6, "DirectLeft"},
      {"editable, the selected one again", 3, 1, 241, 241, 241, 3, "DirectRightDown"},
      {"not editable", 3, 0, 235, 241, 241, 3, "DirectRightDown"},
      {"no direction selected", 9, 1, 235, -1, -1, 9, "DirectRightDown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto made = FilledCamera(1, c.direction);
    // The cast holds because FilledCamera makes no other type; the test needs the camera's own
    // members, which the base class pointer does not give.
    auto& dlg = static_cast<CCameraInfoDlg&>(*made);
    dlg.editable = c.editable;
    modal.QueueDialogDriver([&](QDialog* shown) {
      EXPECT_EQ(SelectedButton(dlg), c.selectedAtOpen);
      ClickId(dlg, c.press);
      EXPECT_EQ(SelectedButton(dlg), c.selectedAfter);
      EXPECT_EQ(dlg.GetItemText(CCameraInfoDlg::kDirection), c.textAfter);
      ClickId(dlg, itemctl::kOk);
      return shown->result();
    });
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(dlg.direction, c.directionAfter);
  }
}

TEST_F(ItemPropertyDialogsTest, CamerasWithoutDirectionShowOneIconAndAShorterDialog) {
  struct Case {
    int cameraType;
    int iconField;
  };
  const Case cases[] = {{5, 247}, {11, 249}, {10, 248}, {2, 250}, {3, 246}};
  auto full = FilledCamera(1, 0);
  // InitDialog builds and lays out the controls without opening the dialog, which is enough to
  // read heights and positions. The full type 1 layout is the measure for the compact ones.
  full->InitDialog();
  const int fullHeight = full->height();
  const int okY = full->GetDlgItem(itemctl::kOk)->y();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameraType);
    auto made = FilledCamera(c.cameraType, 0);
    made->InitDialog();
    // The constant is in classic pixels; it goes to dialog units and then to this dialog's own
    // pixels, so the expected shift follows the dialog's scale instead of a fixed count. The
    // height and the OK button must both change by it.
    const int shift = made->DluToPixelsY(ClassicPixelsToDluY(CCameraInfoDlg::kCompactShiftPixels));
    EXPECT_EQ(fullHeight - made->height(), shift);
    EXPECT_EQ(okY - made->GetDlgItem(itemctl::kOk)->y(), shift);
    // isHidden tells whether the control itself was hidden. isVisible would be false for every
    // control here, because the dialog is never shown.
    EXPECT_TRUE(made->GetDlgItem(CCameraInfoDlg::kDirection)->isHidden());
    EXPECT_TRUE(made->GetDlgItem(CCameraInfoDlg::kDirectionLabel)->isHidden());
    for (const auto& button : CCameraInfoDlg::Buttons()) EXPECT_TRUE(made->GetDlgItem(button.id)->isHidden());
    // Exactly one of the five icon fields stays, the one for this camera type: type 5 keeps 247
    // and hides 246, 248, 249 and 250.
    for (int field = 246; field <= 250; ++field) {
      EXPECT_EQ(made->GetDlgItem(field)->isHidden(), field != c.iconField) << field;
    }
    auto* icon = made->Item<QLabel>(c.iconField);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
  }
}

TEST_F(ItemPropertyDialogsTest, SpotOutputIsShorterThanSpotInput) {
  auto input = FilledSpot(1);
  auto output = FilledSpot(CSpotInfoDlg::kOutput);
  input->InitDialog();
  output->InitDialog();
  // The same conversion as for the compact camera layout. The position group moves up by the full
  // amount the dialog loses, so no gap is left where the hidden fields were.
  const int shift = output->DluToPixelsY(ClassicPixelsToDluY(CSpotInfoDlg::kCompactShiftPixels));
  EXPECT_EQ(input->height() - output->height(), shift);
  EXPECT_EQ(input->GetDlgItem(itemctl::kPosGroup)->y() - output->GetDlgItem(itemctl::kPosGroup)->y(), shift);
  // Nothing shown below the OK button of the shorter dialog.
  EXPECT_LE(output->GetDlgItem(itemctl::kOk)->geometry().bottom(), output->height());
}

TEST_F(ItemPropertyDialogsTest, TextsComeFromTheControlsLanguageFileButEditsKeepTheirValues) {
  const fs::path ini = tavix::test::MakeTempDir("lang") / "jqchs.ini";
  // Three cases in one file: a translated caption, a translated label, and a key with an empty
  // value, which must fall back to the key itself and not blank the label.
  ASSERT_TRUE(tavix::test::WriteFile(ini, "[String]\nDoor Information=Porte\nTitle:=Titre :\nID:=\n"));
  SetLangFile(ini.string());
  CDoorInfoDlg dlg;
  dlg.title = "Title:";  // a value that is also a key
  dlg.InitDialog();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Porte");
  EXPECT_EQ(dlg.GetItemText(CDoorInfoDlg::kTitle), "Title:");
  std::vector<std::string> labels;
  // The labels are searched by text among all children, so the test does not depend on their ids
  // or order.
  for (QLabel* label : dlg.findChildren<QLabel*>()) labels.push_back(label->text().toStdString());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Titre :"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "ID:"), labels.end());  // empty value: the key
}

TEST_F(ItemPropertyDialogsTest, Screenshots) {
  struct Shot {
    const char* name;
    std::function<std::unique_ptr<CEditorDialog>()> make;
  };
  const Shot shots[] = {
      {"atlaseditor_device_info", FilledDevice},
      {"atlaseditor_camera_info", [] { return FilledCamera(1, 3); }},
      {"atlaseditor_camera_info_alarmdev", [] { return FilledCamera(5, 0); }},
      {"atlaseditor_door_info", FilledDoor},
      {"atlaseditor_alarm_input_info", [] { return FilledAlarmPoint(CAlarmPointInfoDlg::kInput); }},
      {"atlaseditor_alarm_output_info", [] { return FilledAlarmPoint(CAlarmPointInfoDlg::kOutput); }},
      {"atlaseditor_spot_input_info", [] { return FilledSpot(1); }},
      {"atlaseditor_spot_output_info", [] { return FilledSpot(CSpotInfoDlg::kOutput); }},
  };
  for (const Shot& shot : shots) {
    std::unique_ptr<CEditorDialog> dlg = shot.make();
    // The driver takes the picture while the dialog is open, then returns Accepted without
    // clicking OK, so no field is read back. The result of DoModal does not matter here.
    modal.QueueDialogDriver([&](QDialog* shown) {
      SaveShot(*shown, shot.name);
      return static_cast<int>(QDialog::Accepted);
    });
    dlg->DoModal();
  }
}

}  // namespace
}  // namespace tavix::atlaseditor::test
