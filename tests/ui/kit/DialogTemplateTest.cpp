// Dialog templates: unit conversion and a dialog with every control kind driven by id.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"
#include "ui/kit/CTemplateDialog.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/DialogTemplate.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/ReportListView.h"

namespace tavix::ui {
namespace {

// Checks dialog templates from the unit arithmetic up to a rendered picture. The unit tests fix
// how template coordinates become pixels and how a font yields the base of that conversion. A
// shared template is then built into a fresh dialog for each fixture test, which reaches the
// controls by id to set and read texts, numbers, checks, selections and limits. Further tests
// follow the id lookup while children come and go, and measure captions against control widths in
// several fonts. The last one saves the drawn dialog and examines the pixels of its controls.
TEST(DialogUnitsTest, ConvertWithTheBaseUnit) {
  struct Case {
    DluBase base;
    int units;
    int px;
    int py;
  };
  // Horizontally a unit is a quarter of base.x, vertically an eighth of base.y, and the quotient
  // is cut toward zero, not rounded. With base {11, 24}, 50 units give 50 * 11 / 4 = 137.5, so
  // 137; with {6, 13}, -4 units give -4 * 13 / 8 = -6.5, so -6, where rounding down would give -7.
  const std::vector<Case> cases = {
      {{6, 13}, 0, 0, 0},     {{6, 13}, 4, 6, 6},       {{6, 13}, 8, 12, 13},      {{6, 13}, 100, 150, 162},
      {{6, 13}, -4, -6, -6},  {{7, 17}, 3, 5, 6},       {{7, 17}, 8, 14, 17},      {{7, 17}, 60, 105, 127},
      {{11, 24}, 1, 2, 3},    {{11, 24}, 50, 137, 150},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DluToPixelsX(c.base, c.units), c.px) << c.base.x << " " << c.units;
    EXPECT_EQ(DluToPixelsY(c.base, c.units), c.py) << c.base.y << " " << c.units;
  }
  EXPECT_EQ(DluToPixels(DluBase{7, 17}, 4, 8, 40, 16), QRect(7, 17, 70, 34));
}

// The horizontal base is the letters' average width rounded; the vertical one the font's
// height. Fonts of several sizes, so the base cannot be a constant.
TEST(DialogUnitsTest, BaseComesFromTheFontMetrics) {
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  std::vector<DluBase> bases;
  for (int pixelSize : {9, 13, 20, 31}) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const DluBase base = DluBaseOf(font);
    // Divided as a double by the 52 letters so that the rounding itself is checked: a base rounded
    // to the nearest pixel lies at most 0.5 from the exact average, while one cut down could be
    // almost 1 away.
    const double average = metrics.horizontalAdvance(letters) / 52.0;
    EXPECT_LE(std::abs(base.x - average), 0.5) << pixelSize;
    EXPECT_EQ(base.y, metrics.height()) << pixelSize;
    bases.push_back(base);
  }
  for (size_t i = 1; i < bases.size(); ++i) {
    EXPECT_GT(bases[i].x, bases[i - 1].x);
    EXPECT_GT(bases[i].y, bases[i - 1].y);
  }
}

// Ids of the shared template. They start at 1001 to keep clear of 1 and 2, the OK and Cancel
// buttons; tests use 4242 as an id that no control has.
enum Ids {
  kCheck = 1001,
  kRadioMain,
  kRadioSub,
  kGroup,
  kStatic,
  kEdit,
  kPassword,
  kReadOnly,
  kNumber,
  kMultiLine,
  kDropList,
  kDropDown,
  kListBox,
  kReport,
  kTree,
  kSlider,
  kProgress,
  kTab,
  kPicker,
  kIp,
  kHotKey,
  kPicture,
  kHiddenStatic,
  kDisabledButton,
  kRadioOn,
  kRadioOff,
};

// Writes a solid 32 by 24 PNG into a temporary directory and returns its path, which the template
// carries as the caption of the Picture control. A save that failed surfaces later, as a null
// pixmap in the test of the control kinds.
std::string WritePicture() {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(QColor(30, 120, 200));
  const std::filesystem::path path = tavix::test::MakeTempDir("picture") / "logo.png";
  image.save(QString::fromStdString(path.string()));
  return path.string();
}

// Builds the template that the fixture and the font test share. A row gives id, kind, caption, x,
// y, width, height and style bits, with positions and sizes in dialog units. A '|' in the caption
// separates entries for combos, list box and tabs, and columns for the report list; for the
// Picture control the caption is a file path. Adding or removing a control also changes the counts
// that the caption and screenshot tests expect.
DialogTemplate AllControlsTemplate(const std::string& picturePath) {
  using S = CtrlStyle;
  // GroupStart on the first radio of a set opens a new exclusive group: Main and Sub form one,
  // Record on and Record off the other. Qt by itself treats radios with the same parent as one
  // exclusive set, so without this style a choice in one pair would clear the other.
  return DialogTemplate{
      "All controls",
      300,
      260,
      {
          {1, CtrlKind::DefPushButton, "OK", 190, 238, 50, 14, 0},
          {2, CtrlKind::PushButton, "Cancel", 244, 238, 50, 14, 0},
          {kGroup, CtrlKind::GroupBox, "Stream", 4, 4, 140, 44, 0},
          {kRadioMain, CtrlKind::RadioButton, "Main stream", 10, 16, 60, 10, S::GroupStart},
          {kRadioSub, CtrlKind::RadioButton, "Sub stream", 74, 16, 60, 10, 0},
          {kCheck, CtrlKind::CheckBox, "Record audio", 10, 30, 80, 10, 0},
          {kRadioOn, CtrlKind::RadioButton, "Record on", 150, 4, 60, 10, S::GroupStart},
          {kRadioOff, CtrlKind::RadioButton, "Record off", 214, 4, 60, 10, 0},
          {kStatic, CtrlKind::Static, "Device name:", 4, 54, 60, 10, 0},
          {kEdit, CtrlKind::Edit, "", 66, 52, 80, 12, 0},
          {kPassword, CtrlKind::Edit, "secret", 150, 52, 70, 12, S::Password},
          {kReadOnly, CtrlKind::Edit, "fixed", 224, 52, 70, 12, S::ReadOnly},
          {kNumber, CtrlKind::Edit, "", 4, 68, 40, 12, S::Number},
          {kMultiLine, CtrlKind::Edit, "line 1\nline 2", 48, 68, 98, 30, S::MultiLine},
          {kDropList, CtrlKind::ComboDropList, "H.264|H.265|MJPEG", 150, 68, 70, 60, 0},
          {kDropDown, CtrlKind::ComboDropDown, "554|8000", 224, 68, 70, 60, 0},
          {kListBox, CtrlKind::ListBox, "Camera 1|Camera 2|Camera 3", 4, 102, 70, 40, 0},
          {kReport, CtrlKind::ReportList, "Name|Address", 78, 102, 140, 40, S::CheckBoxes},
          {kTree, CtrlKind::Tree, "", 222, 102, 72, 40, 0},
          {kSlider, CtrlKind::Slider, "", 4, 146, 100, 12, 0},
          {kProgress, CtrlKind::Progress, "", 108, 148, 84, 8, 0},
          {kTab, CtrlKind::Tab, "General|Network", 196, 144, 98, 14, 0},
          {kPicker, CtrlKind::DateTimePicker, "", 4, 164, 80, 12, S::ShowNone},
          {kIp, CtrlKind::IpAddress, "", 88, 164, 80, 12, 0},
          {kHotKey, CtrlKind::HotKey, "", 172, 164, 80, 12, 0},
          {kPicture, CtrlKind::Picture, picturePath, 4, 182, 32, 24, 0},
          {kHiddenStatic, CtrlKind::Static, "Hidden hint", 40, 184, 80, 10, S::Hidden},
          {kDisabledButton, CtrlKind::PushButton, "Apply", 124, 182, 50, 14, S::Disabled},
      }};
}

// The width a control's caption needs: the text in the control's own font plus what the
// style draws around it (indicator, bevel, tab padding). 0 for controls without a caption.
int CaptionWidth(QWidget* widget) {
  const QFontMetrics metrics(widget->font());
  // QPushButton is tested before QAbstractButton because it derives from it; in the other order
  // push buttons would take the sizeHint() path and bring in the style's minimum button width.
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    if (button->text().isEmpty()) return 0;
    // The bevel around the text; without the text, so the style's minimum button width
    // (a preference, not room the caption needs) does not count.
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    const QSize bevel =
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, metrics.height()), button);
    return metrics.horizontalAdvance(button->text()) + bevel.width();
  }
  if (auto* box = qobject_cast<QAbstractButton*>(widget)) {  // check box, radio
    return box->text().isEmpty() ? 0 : box->sizeHint().width();
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    // The controls that appear inside the box are its siblings in the dialog, not its children, so
    // they do not widen this hint.
    return group->title().isEmpty() ? 0 : group->minimumSizeHint().width();
  }
  if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
    return tabs->count() == 0 ? 0 : tabs->sizeHint().width();
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text().isEmpty()) return 0;
    const QMargins margins = label->contentsMargins();
    return metrics.horizontalAdvance(label->text()) + margins.left() + margins.right() + 2 * label->margin();
  }
  return 0;
}

// Every captioned control of the host whose caption does not fit its width.
std::vector<std::string> CutCaptions(const QWidget& host) {
  std::vector<std::string> cut;
  // Direct children are enough, because the controls are parented straight to the host. A
  // recursive search would also pick up the inner widgets of compound controls, such as the line
  // edit of an editable combo.
  for (QWidget* widget : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int needed = CaptionWidth(widget);
    if (needed > widget->width()) {
      cut.push_back(widget->objectName().toStdString() + " needs " + std::to_string(needed) + " px, has " +
                    std::to_string(widget->width()));
    }
  }
  return cut;
}

// Sets the application font for a scope, so a dialog made inside it uses that font.
class ScopedAppFont {
 public:
  // saved_ is initialised before the body runs, so it holds the font in force before the change.
  // The application font is shared by the whole process; the destructor puts it back even when a
  // failed ASSERT leaves the test early, so later tests do not inherit it.
  explicit ScopedAppFont(const QFont& font) : saved_(QApplication::font()) { QApplication::setFont(font); }
  ~ScopedAppFont() { QApplication::setFont(saved_); }
  ScopedAppFont(const ScopedAppFont&) = delete;
  ScopedAppFont& operator=(const ScopedAppFont&) = delete;

 private:
  QFont saved_;
};

// GoogleTest constructs a new fixture for each test, so each starts with an untouched dialog and
// its own picture file, and edits made to a control do not reach the next test.
class AllControlsTest : public ::testing::Test {
 protected:
  AllControlsTest() : dialog(AllControlsTemplate(WritePicture())) {}
  CTemplateDialog dialog;
};

TEST_F(AllControlsTest, EveryKindIsCreatedAsTaggedDirectChild) {
  struct Case {
    int id;
    const char* kind;
    std::function<bool(QWidget*)> isKind;
  };
  // Besides the class, some entries check what the style or caption set up: password echo, an
  // editable combo, two tabs from "General|Network", no date for ShowNone. The tree entry rejects
  // a ReportListView, so a mix-up of these two kinds is noticed.
  const std::vector<Case> cases = {
      {1, "default button", [](QWidget* w) { auto* b = qobject_cast<QPushButton*>(w); return b && b->isDefault(); }},
      {2, "button", [](QWidget* w) { auto* b = qobject_cast<QPushButton*>(w); return b && !b->isDefault(); }},
      {kCheck, "check box", [](QWidget* w) { return qobject_cast<QCheckBox*>(w) != nullptr; }},
      {kRadioMain, "radio", [](QWidget* w) { return qobject_cast<QRadioButton*>(w) != nullptr; }},
      {kGroup, "group box", [](QWidget* w) { return qobject_cast<QGroupBox*>(w) != nullptr; }},
      {kStatic, "static", [](QWidget* w) { return qobject_cast<QLabel*>(w) != nullptr; }},
      {kEdit, "edit", [](QWidget* w) { return qobject_cast<QLineEdit*>(w) != nullptr; }},
      {kPassword, "password",
       [](QWidget* w) { auto* e = qobject_cast<QLineEdit*>(w); return e && e->echoMode() == QLineEdit::Password; }},
      {kReadOnly, "read-only", [](QWidget* w) { auto* e = qobject_cast<QLineEdit*>(w); return e && e->isReadOnly(); }},
      {kMultiLine, "multi-line", [](QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) != nullptr; }},
      {kDropList, "drop list", [](QWidget* w) { auto* c = qobject_cast<QComboBox*>(w); return c && !c->isEditable(); }},
      {kDropDown, "drop down", [](QWidget* w) { auto* c = qobject_cast<QComboBox*>(w); return c && c->isEditable(); }},
      {kListBox, "list box", [](QWidget* w) { return qobject_cast<QListWidget*>(w) != nullptr; }},
      {kReport, "report list",
       [](QWidget* w) { auto* r = dynamic_cast<ReportListView*>(w); return r && r->HasCheckBoxes(); }},
      {kTree, "tree", [](QWidget* w) { return qobject_cast<QTreeWidget*>(w) && !dynamic_cast<ReportListView*>(w); }},
      {kSlider, "slider", [](QWidget* w) { return qobject_cast<QSlider*>(w) != nullptr; }},
      {kProgress, "progress", [](QWidget* w) { return qobject_cast<QProgressBar*>(w) != nullptr; }},
      {kTab, "tab", [](QWidget* w) { auto* t = qobject_cast<QTabBar*>(w); return t && t->count() == 2; }},
      {kPicker, "date picker",
       [](QWidget* w) { auto* p = dynamic_cast<DateTimePicker*>(w); return p && p->ShowsNone(); }},
      {kIp, "address", [](QWidget* w) { return dynamic_cast<IpAddressEdit*>(w) != nullptr; }},
      {kHotKey, "hot key", [](QWidget* w) { return qobject_cast<QKeySequenceEdit*>(w) != nullptr; }},
      {kPicture, "picture",
       [](QWidget* w) { auto* l = qobject_cast<QLabel*>(w); return l && !l->pixmap().isNull(); }},
  };
  for (const Case& c : cases) {
    QWidget* widget = dialog.GetDlgItem(c.id);
    ASSERT_NE(widget, nullptr) << c.kind;
    EXPECT_TRUE(c.isKind(widget)) << c.kind;
    EXPECT_EQ(widget->parentWidget(), &dialog) << c.kind;
    EXPECT_EQ(widget->objectName(), QStringLiteral("ctrl_%1").arg(c.id)) << c.kind;
    EXPECT_EQ(CDialogControls::ControlId(widget), c.id) << c.kind;
  }
  EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
  EXPECT_EQ(dialog.Item<QLineEdit>(kCheck), nullptr);  // wrong type
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("All controls"));
  // The expected pixels come from the font the dialog really has, so the test does not depend on
  // the default font of the machine. With a base of {7, 17}, 300 by 260 units would be 525 by 552
  // pixels.
  const DluBase base = DluBaseOf(dialog.font());
  EXPECT_EQ(dialog.size(), QSize(DluToPixelsX(base, 300), DluToPixelsY(base, 260)));
  EXPECT_EQ(dialog.GetDlgItem(kEdit)->geometry(), DluToPixels(base, 66, 52, 80, 12));
}

TEST_F(AllControlsTest, EditsAndDataControlsAreMarkedNoTranslate) {
  for (int id : {kEdit, kDropList, kDropDown, kPicker, kIp, kHotKey}) {
    EXPECT_TRUE(dialog.GetDlgItem(id)->property("tavixNoTranslate").toBool()) << id;
  }
  // toBool() is false both for a property set to false and for one that was not set, so either
  // passes. The int() casts give the braced list one element type; bare enumerators next to the
  // literal 1 would not compile.
  for (int id : {int(kStatic), int(kCheck), int(kGroup), 1}) {
    EXPECT_FALSE(dialog.GetDlgItem(id)->property("tavixNoTranslate").toBool()) << id;
  }
}

TEST_F(AllControlsTest, TextsSetAndReadById) {
  struct Case {
    int id;
    std::string text;
  };
  // The same text must come back, including a line break, a character outside ASCII and a key
  // sequence in text form. "9000" is not among the entries of the drop-down, which takes it
  // because that combo is editable.
  const std::vector<Case> cases = {
      {kStatic, "Kamera-Name:"}, {kEdit, "Entrée 1"}, {kCheck, "Audio"},       {kGroup, "Streams"},
      {kMultiLine, "a\nb"},      {kDropDown, "9000"}, {kIp, "10.0.0.1"},       {1, "Save"},
      {kHotKey, "Ctrl+F5"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(dialog.SetItemText(c.id, c.text)) << c.id;
    EXPECT_EQ(dialog.GetItemText(c.id), c.text) << c.id;
  }
  EXPECT_EQ(dialog.GetItemText(kReadOnly), "fixed");
  EXPECT_EQ(dialog.GetItemText(kPassword), "secret");
  // A drop list shows only its items: setting its text selects the matching one.
  EXPECT_TRUE(dialog.SetItemText(kDropList, "MJPEG"));
  EXPECT_EQ(dialog.GetCurSel(kDropList), 2);
  // Matching is case-sensitive, and a text without a matching entry leaves the earlier choice in
  // place.
  EXPECT_FALSE(dialog.SetItemText(kDropList, "mjpeg"));
  EXPECT_EQ(dialog.GetItemText(kDropList), "MJPEG");
  EXPECT_FALSE(dialog.SetItemText(4242, "x"));
  EXPECT_EQ(dialog.GetItemText(4242), "");
}

TEST_F(AllControlsTest, IntegersSignedAndUnsigned) {
  struct Case {
    std::string text;
    bool signedOk;
    int signedValue;
    bool unsignedOk;
    uint32_t unsignedValue;
  };
  // The edges are those of 32 bits: 2147483648 is one too big as signed yet fits as unsigned,
  // 4294967296 is too big for both, and a minus sign rules out the unsigned reading. Spaces around
  // a number are accepted, trailing letters are not. A refused text gives 0 with ok false.
  const std::vector<Case> cases = {
      {"42", true, 42, true, 42},
      {" 17 ", true, 17, true, 17},
      {"-42", true, -42, false, 0},
      {"-2147483648", true, INT32_MIN, false, 0},
      {"2147483647", true, INT32_MAX, true, 2147483647u},
      {"2147483648", false, 0, true, 2147483648u},
      {"4294967295", false, 0, true, 4294967295u},
      {"4294967296", false, 0, false, 0},
      {"12abc", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"-", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dialog.SetItemText(kEdit, c.text));
    // Both calls share ok, so each has to write it in either direction: for "-42" the second call
    // must turn true into false, for "2147483648" false into true.
    bool ok = true;
    EXPECT_EQ(dialog.GetDlgItemInt(kEdit, &ok, true), c.signedValue) << c.text;
    EXPECT_EQ(ok, c.signedOk) << c.text;
    // The function returns an int, so values above INT32_MAX come back as negative numbers with
    // the same bits: 4294967295 arrives as -1, and the cast restores it.
    EXPECT_EQ(static_cast<uint32_t>(dialog.GetDlgItemInt(kEdit, &ok, false)), c.unsignedValue) << c.text;
    EXPECT_EQ(ok, c.unsignedOk) << c.text;
  }
  EXPECT_TRUE(dialog.SetDlgItemInt(kEdit, -7));
  EXPECT_EQ(dialog.GetItemText(kEdit), "-7");
  EXPECT_TRUE(dialog.SetDlgItemInt(kEdit, -1, false));
  EXPECT_EQ(dialog.GetItemText(kEdit), "4294967295");
  EXPECT_TRUE(dialog.SetDlgItemInt(kStatic, 3));
  EXPECT_EQ(dialog.GetDlgItemInt(kStatic), 3);
  bool ok = true;
  EXPECT_EQ(dialog.GetDlgItemInt(4242, &ok), 0);
  EXPECT_FALSE(ok);
}

TEST_F(AllControlsTest, ChecksAndRadioGroups) {
  EXPECT_TRUE(dialog.CheckDlgButton(kCheck, 1));
  EXPECT_EQ(dialog.IsDlgButtonChecked(kCheck), 1);
  EXPECT_TRUE(dialog.CheckDlgButton(kCheck, 2));
  EXPECT_EQ(dialog.IsDlgButtonChecked(kCheck), 2);
  EXPECT_TRUE(dialog.CheckDlgButton(kCheck, 0));
  EXPECT_EQ(dialog.IsDlgButtonChecked(kCheck), 0);

  // Radios are exclusive within their group only.
  EXPECT_TRUE(dialog.CheckDlgButton(kRadioOn, 1));
  // Record on was switched on first, so a change in this group that leaked into the other one
  // would show as a 0 for it below.
  EXPECT_TRUE(dialog.CheckDlgButton(kRadioMain, 1));
  EXPECT_TRUE(dialog.CheckDlgButton(kRadioSub, 1));
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadioMain), 0);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadioSub), 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadioOn), 1);
  // A dialog may clear every radio of a group.
  EXPECT_TRUE(dialog.CheckDlgButton(kRadioSub, 0));
  // Qt ignores setChecked(false) on the checked button of an exclusive set, so clearing has to get
  // past that rule. The group must still accept a choice afterwards, which the check of Main
  // confirms.
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadioSub), 0);
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadioMain), 0);
  EXPECT_TRUE(dialog.CheckDlgButton(kRadioMain, 1));
  EXPECT_EQ(dialog.IsDlgButtonChecked(kRadioMain), 1);

  EXPECT_FALSE(dialog.CheckDlgButton(kRadioMain, 2));
  EXPECT_FALSE(dialog.CheckDlgButton(kStatic, 1));
  EXPECT_FALSE(dialog.CheckDlgButton(kCheck, 3));
}

TEST_F(AllControlsTest, SelectionsOfListLikeControls) {
  auto* report = dialog.Item<ReportListView>(kReport);
  ASSERT_NE(report, nullptr);
  report->InsertItem(0, "Gate");
  report->InsertItem(1, "Yard");
  struct Case {
    int id;
    int count;
  };
  // Picks the last entry, then entry 0, then one past the end. Setting 0 just before the refused
  // index matters for the checks after the loop: a cleared selection shows as -1, one left alone
  // as 0.
  for (const Case& c : std::vector<Case>{{kDropList, 3}, {kDropDown, 2}, {kListBox, 3}, {kTab, 2}, {kReport, 2}}) {
    EXPECT_TRUE(dialog.SetCurSel(c.id, c.count - 1)) << c.id;
    EXPECT_EQ(dialog.GetCurSel(c.id), c.count - 1) << c.id;
    EXPECT_TRUE(dialog.SetCurSel(c.id, 0)) << c.id;
    EXPECT_EQ(dialog.GetCurSel(c.id), 0) << c.id;
    EXPECT_FALSE(dialog.SetCurSel(c.id, c.count)) << c.id;
  }
  // Out of range clears the selection where the control can have none.
  for (int id : {kDropList, kListBox, kReport}) EXPECT_EQ(dialog.GetCurSel(id), -1) << id;
  EXPECT_EQ(dialog.GetCurSel(kTab), 0);
  EXPECT_EQ(dialog.GetItemText(kDropList), "");
  EXPECT_EQ(dialog.GetCurSel(kStatic), -1);
  EXPECT_FALSE(dialog.SetCurSel(kStatic, 0));
}

TEST_F(AllControlsTest, EnableAndShow) {
  EXPECT_FALSE(dialog.GetDlgItem(kDisabledButton)->isEnabled());
  // isHidden() reports the control's own state. isVisible() would be false for the children of a
  // dialog that is not on screen, whatever their own state, and so could not tell them apart.
  EXPECT_TRUE(dialog.GetDlgItem(kHiddenStatic)->isHidden());
  EXPECT_TRUE(dialog.EnableItem(kDisabledButton, true));
  EXPECT_TRUE(dialog.GetDlgItem(kDisabledButton)->isEnabled());
  EXPECT_TRUE(dialog.ShowItem(kHiddenStatic, true));
  EXPECT_FALSE(dialog.GetDlgItem(kHiddenStatic)->isHidden());
  EXPECT_TRUE(dialog.ShowItem(kEdit, false));
  EXPECT_TRUE(dialog.GetDlgItem(kEdit)->isHidden());
  EXPECT_TRUE(dialog.EnableItem(kEdit, false));
  EXPECT_FALSE(dialog.GetDlgItem(kEdit)->isEnabled());
  EXPECT_FALSE(dialog.EnableItem(4242, true));
  EXPECT_FALSE(dialog.ShowItem(4242, true));
}

TEST_F(AllControlsTest, LimitTextCountsCharactersAndRefusesTypingBeyond) {
  auto* edit = dialog.Item<QLineEdit>(kEdit);
  // The limit counts whole characters, unlike QLineEdit's own maxLength, which counts UTF-16
  // units.
  ASSERT_TRUE(dialog.LimitText(kEdit, 5));
  edit->setText("abcd");
  // Refused whole, not shortened: "abcd" plus "ef" makes six characters, and the edit stays at
  // four instead of taking the "e".
  edit->insert("ef");  // typed or pasted text is validated
  EXPECT_EQ(edit->text(), QStringLiteral("abcd"));
  // Four characters plus this one make five, which the limit allows although the text then holds
  // six UTF-16 units.
  edit->insert(QString::fromUtf8("\xF0\x9D\x84\x9E"));  // one character, two UTF-16 units
  EXPECT_EQ(dialog.GetItemText(kEdit), "abcd\xF0\x9D\x84\x9E");
  // Text set by the program is not cut.
  EXPECT_TRUE(dialog.SetItemText(kEdit, "longer than five"));
  EXPECT_EQ(dialog.GetItemText(kEdit), "longer than five");

  // The number edit keeps its digits-only rule under a limit.
  auto* number = dialog.Item<QLineEdit>(kNumber);
  ASSERT_TRUE(dialog.LimitText(kNumber, 3));
  number->insert("12a");
  EXPECT_EQ(number->text(), QString());
  number->insert("123");
  number->insert("4");
  EXPECT_EQ(number->text(), QStringLiteral("123"));

  ASSERT_TRUE(dialog.LimitText(kMultiLine, 3));
  EXPECT_EQ(dialog.GetItemText(kMultiLine), "lin");
  EXPECT_TRUE(dialog.LimitText(kDropDown, 4));
  EXPECT_FALSE(dialog.LimitText(kIp, 4));
  EXPECT_FALSE(dialog.LimitText(kStatic, 4));
}

TEST_F(AllControlsTest, NotifiesCommandsByIdButNotForProgramSelections) {
  std::vector<std::pair<int, int>> seen;
  dialog.SetCommandHandler([&seen](int id, int code) { seen.emplace_back(id, code); });
  dialog.Item<QCheckBox>(kCheck)->click();
  // Selecting by id from code must stay silent, while the direct call on the list widget must
  // report. That call picks row 2 and not row 1 again, because a list signals its current row when
  // the row changes.
  dialog.SetCurSel(kListBox, 1);
  dialog.Item<QListWidget>(kListBox)->setCurrentRow(2);  // as the user would
  // Texts differ from selections here: SetItemText() reports a change even though the program made
  // it.
  dialog.SetItemText(kEdit, "x");
  const std::vector<std::pair<int, int>> expected = {
      {kCheck, CDialogControls::kClicked},
      {kListBox, CDialogControls::kSelChange},
      {kEdit, CDialogControls::kEditChange},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(AllControlsTest, ControlsAddedLaterJoinTheIdLookup) {
  ControlSpec control{3001, CtrlKind::Static, "Late", 0, 0, 10, 10, 0};
  QWidget* late = dialog.CreateControl(control);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(dialog.GetDlgItem(3001), late);
  auto* manual = new QLabel(&dialog);
  CDialogControls::TagControl(manual, 3002);
  EXPECT_EQ(dialog.GetDlgItem(3002), manual);
  // Without a parent there is nowhere to create a control and nothing to search, so both calls
  // answer null.
  CDialogControls orphan(nullptr);
  EXPECT_EQ(orphan.CreateControl(control), nullptr);
  EXPECT_EQ(orphan.GetDlgItem(3001), nullptr);
}

// The id lookup follows every change to the parent's children after its first use: each
// step changes the children, then every id is looked up and must name what a walk over
// the children in their order finds first.
TEST(DialogControlsLookupTest, FollowsChildrenAddedRemovedMovedAndTaggedAgain) {
  QWidget host;
  QWidget elsewhere;
  CDialogControls controls(&host);
  std::vector<QPointer<QLabel>> made;
  auto make = [&](int id) {
    auto* label = new QLabel(&host);
    CDialogControls::TagControl(label, id);
    made.emplace_back(label);
    return label;
  };
  QLabel* a = make(10);
  QLabel* b = make(11);
  QLabel* twin = make(10);  // a second control of id 10: the first in child order wins
  auto* untagged = new QLabel(&host);
  auto* comer = new QLabel(&elsewhere);
  CDialogControls::TagControl(comer, 12);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The steps build on each other and run once, in this order. Id 10 first names a, then twin once
  // a is deleted, then nothing when twin becomes 14. Id 11 names b, then nothing after b has left,
  // then the label that had no tag.
  const Step steps[] = {
      {"first use", [] {}},
      {"a control added", [&] { make(13); }},
      {"the first of two alike deleted", [&] { delete a; }},
      {"a tagged control moved in", [&] { comer->setParent(&host); }},
      {"a control moved out", [&] { b->setParent(&elsewhere); }},
      {"a control tagged again", [&] { CDialogControls::TagControl(twin, 14); }},
      {"an untagged child tagged", [&] { CDialogControls::TagControl(untagged, 11); }},
      {"two alike, the later raised", [&] {
         // raise() moves a widget to the end of its parent's child list, so the label made second
         // now comes first and must be the answer for 15.
         QLabel* first = make(15);
         make(15);
         first->raise();
       }},
  };
  // The reference answer: a plain scan in child order that remembers nothing between calls, so it
  // cannot go out of date the way a stored index could.
  auto walk = [&](int id) -> QWidget* {
    for (QObject* child : host.children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (widget && CDialogControls::ControlId(widget) == id) return widget;
    }
    return nullptr;
  };
  for (const Step& step : steps) {
    step.change();
    // The full range is looked up after each step, so a stale entry for an id the step did not
    // touch is caught too. Ids 9 and 16 are not used in this part and cover misses at both ends.
    for (int id = 9; id <= 16; ++id) {
      EXPECT_EQ(controls.GetDlgItem(id), walk(id)) << step.what << ", id " << id;
      EXPECT_EQ(CDialogControls::FindControl(&host, id), walk(id)) << step.what << ", id " << id;
    }
  }
  // A parent that went and a new one at its address start from nothing.
  for (int round = 0; round < 20; ++round) {
    // A new widget may get the address of the one just deleted. If answers were remembered by
    // address alone, the id of the round before, 19 + round, would then lead to a deleted label;
    // it must give null instead.
    auto* parent = new QWidget;
    CDialogControls::TagControl(new QLabel(parent), 20 + round);
    EXPECT_NE(CDialogControls::FindControl(parent, 20 + round), nullptr);
    EXPECT_EQ(CDialogControls::FindControl(parent, 19 + round), nullptr) << round;
    delete parent;
  }
}

TEST_F(AllControlsTest, CaptionsFitTheirControls) {
  // The count guards the comparison after it: if CaptionWidth() gave 0 for a captioned kind by
  // mistake, that kind would pass without being measured. The hidden label counts as well, since
  // the search ignores visibility.
  int captioned = 0;
  for (QWidget* widget : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (CaptionWidth(widget) > 0) ++captioned;
  }
  EXPECT_EQ(captioned, 12);  // 3 buttons, 4 radios, check box, group box, 2 statics, tabs
  EXPECT_EQ(CutCaptions(dialog), std::vector<std::string>{});
}

// The units scale with the dialog's font, so a caption that fits in one font fits in all.
TEST(DialogFontTest, CaptionsFitInSmallAndLargeFonts) {
  const std::string picture = WritePicture();
  // A default QSize is -1 by -1, so the first dialog passes the size comparison. The later ones
  // must outgrow the one before, which is why the pixel sizes rise.
  QSize previous;
  for (int pixelSize : {10, 16, 24}) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    // Declared before the dialog, so the font is in force when the dialog is built and is put back
    // after the dialog is destroyed.
    ScopedAppFont scoped(font);
    CTemplateDialog dialog(AllControlsTemplate(picture));
    ASSERT_EQ(dialog.font().pixelSize(), pixelSize);
    EXPECT_EQ(CutCaptions(dialog), std::vector<std::string>{}) << pixelSize;
    EXPECT_EQ(dialog.size(), QSize(DluToPixelsX(DluBaseOf(font), 300), DluToPixelsY(DluBaseOf(font), 260)));
    EXPECT_GT(dialog.width(), previous.width()) << pixelSize;
    EXPECT_GT(dialog.height(), previous.height()) << pixelSize;
    previous = dialog.size();
  }
}

// A page hosting template controls lays them out in the page's own font.
TEST(DialogFontTest, ControlsOfAPageFollowThePageFont) {
  QWidget page;
  QFont font = page.font();
  font.setPixelSize(30);
  // Set before a control is created, so that the conversion takes its base from this font and not
  // from the application's.
  page.setFont(font);
  CDialogControls controls(&page);
  QWidget* check = controls.CreateControl({7, CtrlKind::CheckBox, "Record audio", 10, 30, 80, 10, 0});
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->geometry(), DluToPixels(DluBaseOf(font), 10, 30, 80, 10));
  // A height of 10 units is 10/8 of the font's height, so a line of text fits.
  EXPECT_GE(check->height(), QFontMetrics(font).height());
  EXPECT_EQ(CutCaptions(page), std::vector<std::string>{});
}

TEST_F(AllControlsTest, ScreenshotShowsEveryControl) {
  auto* report = dialog.Item<ReportListView>(kReport);
  report->InsertItem(0, "Gate");
  report->SetItemText(0, 1, "192.168.1.20");
  report->SetCheck(0, true);
  dialog.Item<QProgressBar>(kProgress)->setValue(60);
  dialog.Item<QSlider>(kSlider)->setValue(30);
  dialog.SetItemText(kIp, "192.168.1.64");
  dialog.SetCurSel(kDropList, 0);
  dialog.Item<QTreeWidget>(kTree)->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Site")}));
  const std::filesystem::path path = tavix::test::ArtifactDir() / "dialog_template_all_controls.png";
  // A picture left by an earlier run is removed first, so it cannot stand in for a save that
  // failed. This overload does not throw.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  const QPixmap shot = dialog.grab();
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QString::fromStdString(path.string())));

  // The saved file, read back, is the whole dialog.
  const QImage image = QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  // At a ratio of 1, widget coordinates are also image coordinates, which the pixel loops below
  // rely on.
  ASSERT_EQ(shot.devicePixelRatio(), 1.0);
  ASSERT_EQ(image.size(), dialog.size());
  const QRgb background = dialog.palette().color(QPalette::Window).rgb();
  ASSERT_EQ(image.pixel(0, 0), background);  // the margin left of the first control

  int drawn = 0;
  for (QWidget* widget : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Children without a control id are not part of the template, and a hidden control has no
    // pixels to look for.
    if (CDialogControls::ControlId(widget) == 0 || widget->isHidden()) continue;
    const QRect area = widget->geometry();
    const std::string name = widget->objectName().toStdString();
    ASSERT_FALSE(area.isEmpty()) << name;
    ASSERT_TRUE(image.rect().contains(area)) << name;
    // Counts pixels that differ from the window colour. A single one is enough, because how much a
    // control paints depends on the style.
    int painted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (image.pixel(x, y) != background) ++painted;
      }
    }
    EXPECT_GT(painted, 0) << name << " is not drawn";
    ++drawn;
  }
  // The template has 28 rows, less the hidden label. The count also exposes a loop that skipped
  // controls and so checked too little.
  EXPECT_EQ(drawn, 27);  // every control but the hidden one
}

}  // namespace
}  // namespace tavix::ui
