// The card search conditions dialog on the generated skin: the search texts of both faces,
// when the trade lists are read, the boxes of empty answers, OK and Cancel, and the limits
// of the edits.
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "View/records/CCardConfigDlg.h"
#include "platform/MessageBox.h"
#include "tests/support/Artefacts.h"
#include "tests/support/EditInput.h"
#include "tests/support/GeneratedSkin.h"
#include "ui/CSupperEdit.h"

namespace tavix {
namespace {

using test::Translated;

// The device's answer, and how often it was asked.
struct FakeTradeSource {
  // A negative value makes the read fail; the lists then stay as the caller passed them.
  int result = 0;
  std::vector<std::string> types{"Deposit", "Withdraw", "Transfer"};
  std::vector<std::string> conditions{"None", "Swallowed", "Timeout"};
  // One entry per read in call order, failed reads included.
  std::vector<int> asked;

  // The lambda keeps a pointer to this object, so the fake has to outlive the dialog and stay
  // where it is.
  CCardConfigDlg::TradeListSource Source() {
    return [this](int device, std::vector<std::string>& t, std::vector<std::string>& c) {
      // Noted before the result is looked at, so that a refused read counts as asked.
      asked.push_back(device);
      if (result < 0) return result;
      t = types;
      c = conditions;
      return result;
    };
  }
};

class CardConfigDlgTest : public ::testing::Test {
 protected:
  std::string Card() const { return Translated("Card"); }
  std::string Field() const { return Translated("Field"); }
  CSupperEdit* Edit(int id) { return dlg.Item<CSupperEdit>(id); }
  void Set(int id, const std::string& text) { Edit(id)->setText(QString::fromStdString(text)); }
  QComboBox* Combo(int id) { return dlg.Item<QComboBox>(id); }

  // Members are built in this order: the skin is there before the dialog loads, and the device
  // before Source() is called on it. They are destroyed in reverse, so the dialog goes first.
  test::GeneratedSkin skin;
  FakeTradeSource device;
  CCardConfigDlg dlg{device.Source()};
};

// Building the dialog must not cost a request to the device; the lists wait for the first
// SetMode().
TEST_F(CardConfigDlgTest, StartsHiddenOnTheCardFaceWithoutAskingTheDevice) {
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.Face(), Card());
  EXPECT_EQ(dlg.GetItemText(CCardConfigDlg::kGroup), Card());
  EXPECT_TRUE(device.asked.empty());
  EXPECT_EQ(dlg.windowTitle().toStdString(), Translated("Card Information"));
}

TEST_F(CardConfigDlgTest, BuildsTheSearchTextOfEachFace) {
  struct Case {
    const char* name;
    bool card;
    int deviceResult;
    std::vector<std::string> values;  // card: number, count; field: four fields
    int tradeType, condition;
    std::string expected;
  };
  // The card text is number, type index, count and condition index, joined by "&&"; the number is
  // trimmed, so " 1234 " becomes 1234. In the field text each of the four values is followed by
  // "&&" and keeps its spaces. With no lists there is no selection, and both indexes read 0.
  const std::vector<Case> cases = {
      {"trimmed card number", true, 0, {" 1234 ", "5"}, 2, 0, "1234&&2&&5&&0"},
      {"fields with an empty one", false, 0, {"a", "", "c", "d"}, -1, -1, "a&&&&c&&d&&"},
      {"lists of a device not logged in", true, -1, {"77", ""}, -1, -1, "77&&0&&&&0"},
      {"untrimmed fields", false, 0, {" x", "y ", "", ""}, -1, -1, " x&&y &&&&&&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.result = c.deviceResult;
    // Device 0 empties the lists, so nothing is left over from the case before.
    dlg.SetMode(c.card ? Card() : Field(), 0, -1);
    if (c.card) {
      // Device 9 differs from the last device 0, so the lists are read with this case's result.
      dlg.SetMode(Card(), 9, 0);
      Set(CCardConfigDlg::kCardNo, c.values[0]);
      Set(CCardConfigDlg::kTradeCount, c.values[1]);
      // -1 leaves the list's own selection alone.
      if (c.tradeType >= 0) Combo(CCardConfigDlg::kTradeType)->setCurrentIndex(c.tradeType);
      if (c.condition >= 0) Combo(CCardConfigDlg::kCondition)->setCurrentIndex(c.condition);
    } else {
      const int ids[4] = {CCardConfigDlg::kField1, CCardConfigDlg::kField2, CCardConfigDlg::kField3,
                          CCardConfigDlg::kField4};
      for (int i = 0; i < 4; ++i) Set(ids[i], c.values[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(dlg.BuildSearchText(std::string()), c.expected);
    // The given face wins over the current one.
    EXPECT_EQ(dlg.BuildSearchText(c.card ? Card() : Field()), c.expected);
  }
  // The refused read in the third case must not raise a message box either.
  EXPECT_EQ(skin.script.CallCount(), 0u);
}

TEST_F(CardConfigDlgTest, TheGivenFaceChoosesTheText) {
  dlg.SetMode(Card(), 0, -1);
  Set(CCardConfigDlg::kCardNo, "12");
  Set(CCardConfigDlg::kField1, "f");
  // Any name but the card's gives the field text: "f" and three empty fields, each closed by "&&".
  EXPECT_EQ(dlg.BuildSearchText("Other"), "f&&&&&&&&");
  dlg.SetMode(Field(), 0, -1);
  // The card values are still there although the field face is shown, so switching faces does not
  // clear the edits.
  EXPECT_EQ(dlg.BuildSearchText(Card()), "12&&0&&&&0");
  EXPECT_EQ(dlg.BuildSearchText(std::string()), "f&&&&&&&&");
}

TEST_F(CardConfigDlgTest, TheFieldFaceRelabelsWithoutAskingTheDevice) {
  dlg.SetMode(Card(), 5, 0);
  ASSERT_EQ(device.asked.size(), 1u);
  // Needed for the isVisible() checks, which are false for all controls of a hidden dialog.
  dlg.show();
  // The device differs from the last one (7 and 5), which would cause a read on the card face but
  // not on this one.
  dlg.SetMode(Field(), 7, 5);
  EXPECT_EQ(device.asked.size(), 1u);
  EXPECT_EQ(dlg.GetItemText(CCardConfigDlg::kGroup), Translated("Field"));
  EXPECT_EQ(dlg.GetItemText(CCardConfigDlg::kLabel1), Translated("Field 1:"));
  EXPECT_EQ(dlg.GetItemText(CCardConfigDlg::kLabel4), Translated("Field 4:"));
  for (int id : {CCardConfigDlg::kCardNo, CCardConfigDlg::kTradeType, CCardConfigDlg::kTradeCount,
                 CCardConfigDlg::kCondition})
    EXPECT_FALSE(dlg.GetDlgItem(id)->isVisible()) << id;
  for (int id : {CCardConfigDlg::kField1, CCardConfigDlg::kField2, CCardConfigDlg::kField3, CCardConfigDlg::kField4})
    EXPECT_TRUE(dlg.GetDlgItem(id)->isVisible()) << id;
  // The lists are kept for the card face.
  EXPECT_EQ(Combo(CCardConfigDlg::kTradeType)->count(), 3);
  dlg.SetMode(Card(), 5, 5);
  // Device and last device are both 5 and the lists are still filled, so going back asks nothing.
  EXPECT_EQ(device.asked.size(), 1u);
  EXPECT_EQ(dlg.GetItemText(CCardConfigDlg::kLabel2), Translated("Trade type:"));
  EXPECT_TRUE(dlg.GetDlgItem(CCardConfigDlg::kTradeType)->isVisible());
  EXPECT_FALSE(dlg.GetDlgItem(CCardConfigDlg::kField2)->isVisible());
}

TEST_F(CardConfigDlgTest, TheListsAreReadAgainOnlyForAnotherDeviceOrAnEmptyList) {
  dlg.SetMode(Card(), 5, -1);
  // The last argument is the device shown before. It equals the second one here and the lists are
  // filled, so the single read of the first call stands.
  dlg.SetMode(Card(), 5, 5);
  EXPECT_EQ(device.asked, (std::vector<int>{5}));
  // A read selects the first entry of both lists.
  EXPECT_EQ(Combo(CCardConfigDlg::kTradeType)->currentIndex(), 0);
  EXPECT_EQ(Combo(CCardConfigDlg::kCondition)->currentText().toStdString(), "None");
  dlg.SetMode(Card(), 6, 5);
  EXPECT_EQ(device.asked, (std::vector<int>{5, 6}));
  // An empty answer leaves the lists empty, so the same device is asked again.
  device.conditions.clear();
  skin.script.QueueMessageBoxAnswer(platform::IDOK);
  dlg.SetMode(Card(), 7, 6);
  // Same device as before, yet it is asked again because its lists are empty. This gives the
  // second 7 in the record.
  dlg.SetMode(Card(), 7, 7);
  EXPECT_EQ(device.asked, (std::vector<int>{5, 6, 7, 7}));
  // Device 0 empties the lists without asking.
  dlg.SetMode(Card(), 0, 7);
  // Still four reads: device 0 added none.
  EXPECT_EQ(device.asked.size(), 4u);
  EXPECT_EQ(Combo(CCardConfigDlg::kTradeType)->count(), 0);
}

TEST_F(CardConfigDlgTest, EmptyAnswersShowAStopBoxAndAFailedReadNone) {
  struct Case {
    const char* name;
    int result;
    bool types, conditions;
    std::string box;  // English; empty: no box
  };
  // With both lists empty only the box about the types appears, so that check comes first. A
  // refused read stays silent although the fake has both lists.
  const std::vector<Case> cases = {
      {"no trade types", 0, false, true, "The trade type is empty!"},
      {"no conditions", 0, true, false, "The abnormal condition is empty!"},
      {"nothing at all", 0, false, false, "The trade type is empty!"},
      {"refused", -1, true, true, ""},
  };
  int device_id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the dialog, whose source points at it, so it is destroyed after it.
    FakeTradeSource fake;
    fake.result = c.result;
    if (!c.types) fake.types.clear();
    if (!c.conditions) fake.conditions.clear();
    CCardConfigDlg box{fake.Source()};
    skin.script.ClearCalls();
    // The ids run from 101 and differ from the last device 1, so each case causes a read.
    box.SetMode(Card(), ++device_id, 1);
    const std::vector<ui::ModalCall> calls = skin.script.CallsOf(ui::ModalKind::MessageBox);
    if (c.box.empty()) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].text, Translated(c.box));
      EXPECT_EQ(calls[0].caption, Translated("Tavix"));
      // The mask cuts the icon out of the type, so the box's buttons do not matter here.
      EXPECT_EQ(calls[0].type & platform::MB_ICONMASK, platform::MB_ICONSTOP);
    }
    // One empty list empties both: in "no conditions" three types were returned and still none is
    // offered.
    EXPECT_EQ(box.Item<QComboBox>(CCardConfigDlg::kTradeType)->count(), 0);
    EXPECT_EQ(box.Item<QComboBox>(CCardConfigDlg::kCondition)->count(), 0);
    EXPECT_EQ(fake.asked.size(), 1u);
  }
}

TEST_F(CardConfigDlgTest, OkKeepsTheTextAndHidesCancelOnlyHides) {
  dlg.SetMode(Card(), 3, 0);
  dlg.show();
  Set(CCardConfigDlg::kCardNo, "88");
  Set(CCardConfigDlg::kTradeCount, "4");
  Combo(CCardConfigDlg::kTradeType)->setCurrentIndex(1);
  dlg.Item<QPushButton>(CCardConfigDlg::kOk)->click();
  EXPECT_FALSE(dlg.isVisible());
  // Trade type 1 is the second entry; the condition was not touched and stays at 0.
  EXPECT_EQ(dlg.LastSearchText(), "88&&1&&4&&0");
  dlg.show();
  // Changed before Cancel, so the next check shows that only OK stores a text.
  Set(CCardConfigDlg::kCardNo, "99");
  dlg.Item<QPushButton>(CCardConfigDlg::kCancel)->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.LastSearchText(), "88&&1&&4&&0");
  // The values stay for the next query.
  EXPECT_EQ(dlg.BuildSearchText(std::string()), "99&&1&&4&&0");
}

TEST_F(CardConfigDlgTest, TheEditsKeepTheirByteLimitsAndRefuseTheSeparator) {
  struct Case {
    int id;
    const char* face;
    int bytes;
  };
  const std::vector<Case> cases = {
      {CCardConfigDlg::kCardNo, "Card", 20},  {CCardConfigDlg::kTradeCount, "Card", 10},
      {CCardConfigDlg::kField1, "Field", 20}, {CCardConfigDlg::kField2, "Field", 20},
      {CCardConfigDlg::kField3, "Field", 20}, {CCardConfigDlg::kField4, "Field", 20},
  };
  // An edit can take the focus for typing only while the dialog is shown.
  dlg.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Brings up the face that holds this edit; on the other face it would be hidden.
    dlg.SetMode(Translated(c.face), 0, -1);
    CSupperEdit* edit = Edit(c.id);
    edit->clear();
    edit->setFocus();
    // Digits are used because the trade count accepts nothing else, so one text serves all six
    // edits.
    const std::string full(static_cast<size_t>(c.bytes), '1');
    test::editinput::Type(edit, QString::fromStdString(full));
    EXPECT_EQ(edit->text().toStdString(), full);
    // One more character than the limit is refused, and the text already there is kept.
    test::editinput::Type(edit, QStringLiteral("2"));
    EXPECT_EQ(edit->text().toStdString(), full);
    edit->clear();
    // The typed text is 1&2\3. Both the ampersand and the backslash are dropped; an ampersand in a
    // value could be mistaken for part of the "&&" between the values.
    test::editinput::Type(edit, QStringLiteral("1&2\\3"));
    EXPECT_EQ(edit->text().toStdString(), "123");
  }
  // The count takes digits only.
  CSupperEdit* count = Edit(CCardConfigDlg::kTradeCount);
  // The loop ended on the field face, where the count is hidden, so the card face is brought back
  // before typing.
  dlg.SetMode(Card(), 0, -1);
  count->clear();
  test::editinput::Type(count, QStringLiteral("4a2"));
  EXPECT_EQ(count->text().toStdString(), "42");
}

TEST_F(CardConfigDlgTest, BothFacesRenderLegibly) {
  const std::filesystem::path dir = test::ArtefactFolder("records");
  dlg.SetMode(Card(), 5, 0);
  Set(CCardConfigDlg::kCardNo, "6222 0212 3456");
  Set(CCardConfigDlg::kTradeCount, "3");
  dlg.show();
  EXPECT_TRUE(dlg.grab().save(QString::fromStdString((dir / "card_face.png").string())));
  // The last device is given as 5 again. The labels checked below are those of this face, since it
  // is the one set last.
  dlg.SetMode(Field(), 5, 5);
  Set(CCardConfigDlg::kField1, "Branch 12");
  EXPECT_TRUE(dlg.grab().save(QString::fromStdString((dir / "field_face.png").string())));
  // Every label fits its text.
  for (int id : {CCardConfigDlg::kLabel1, CCardConfigDlg::kLabel2, CCardConfigDlg::kLabel3, CCardConfigDlg::kLabel4}) {
    QWidget* label = dlg.GetDlgItem(id);
    // Measures the text in the label's own font, so a longer translation or a larger font that
    // would be cut off fails here.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(QString::fromStdString(dlg.GetItemText(id))), label->width()) << id;
  }
}

}  // namespace
}  // namespace tavix
