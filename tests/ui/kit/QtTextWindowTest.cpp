// The language service over real widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CTemplateDialog.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/QtTextWindow.h"

namespace tavix::ui {
namespace {

// Wraps real Qt widgets in the view the language service works on, then runs the translation pass
// over whole dialogs. The early tests read class name, text, no-translate mark and child list from
// single widgets, which are what decides whether and how a widget is translated. The fixture tests
// further down load a small German file into the instance behind CInitLanguage::GetInstance(), so
// the chosen language is state shared between tests and has to be cleared after each one. Dialogs
// built by hand get an explicit TranslateWidget call, while a CTemplateDialog comes out of its
// constructor already translated.
TEST(QtTextWindowTest, RuntimeClassNames) {
  QWidget parent;
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    std::string cls;
  };
  const std::vector<Case> cases = {
      {"line edit", [&] { return new QLineEdit(&parent); }, "CEdit"},
      {"plain edit", [&] { return new QPlainTextEdit(&parent); }, "CEdit"},
      {"rich edit", [&] { return new QTextEdit(&parent); }, "CEdit"},
      {"spin box", [&] { return new QSpinBox(&parent); }, "CEdit"},
      {"date picker", [&] { return new DateTimePicker(false, &parent); }, "CEdit"},
      {"address", [&] { return new IpAddressEdit(&parent); }, "CEdit"},
      {"label", [&] { return new QLabel(&parent); }, "CWnd"},
      {"button", [&] { return new QPushButton(&parent); }, "CWnd"},
      {"video grid",
       [&] {
         auto* w = new QWidget(&parent);
         // The dynamic property decides the reported name here: a bare QWidget would otherwise
         // have nothing that marks it as a grid.
         w->setProperty("tavixClass", "CVistagridctrl1");
         return w;
       },
       "CVistagridctrl1"},
  };
  // Each factory runs inside the loop, and the parent declared at the top owns and deletes what it
  // makes.
  for (const Case& c : cases) EXPECT_EQ(QtTextWindow(c.make()).GetRuntimeClassName(), c.cls) << c.name;
}

TEST(QtTextWindowTest, WindowTextsByWidgetKind) {
  QDialog dialog;
  dialog.setWindowTitle("Title");
  auto* label = new QLabel("Label", &dialog);
  auto* button = new QPushButton("Button", &dialog);
  auto* group = new QGroupBox("Group", &dialog);
  auto* plain = new QWidget(&dialog);
  struct Case {
    QWidget* widget;
    std::string before;
    // Reads the text straight from Qt, so a write through the wrapper is checked against the
    // widget itself and not just against the wrapper's own getter.
    std::function<QString()> shown;
  };
  const std::vector<Case> cases = {
      {&dialog, "Title", [&] { return dialog.windowTitle(); }},
      {label, "Label", [&] { return label->text(); }},
      {button, "Button", [&] { return button->text(); }},
      {group, "Group", [&] { return group->title(); }},
  };
  for (const Case& c : cases) {
    QtTextWindow window(c.widget);
    EXPECT_EQ(window.GetWindowText(), c.before);
    // The accented letter is two bytes in the std::string and one character in the QString, so the
    // round trip fails if either direction does not treat the string as UTF-8.
    window.SetWindowText("Neu é");
    EXPECT_EQ(c.shown(), QString::fromUtf8("Neu é"));
    EXPECT_EQ(window.GetWindowText(), "Neu é");
  }
  // A bare QWidget has no caption the wrapper knows: the text reads empty, and still does after a
  // write.
  QtTextWindow other(plain);
  EXPECT_EQ(other.GetWindowText(), "");
  other.SetWindowText("ignored");
  EXPECT_EQ(other.GetWindowText(), "");
  // A wrapper around null must answer like an empty window: no text, no children, and a write that
  // does nothing.
  QtTextWindow gone(nullptr);
  EXPECT_EQ(gone.GetWindowText(), "");
  gone.SetWindowText("x");
  EXPECT_TRUE(gone.GetChildren().empty());
}

TEST(QtTextWindowTest, SettingTheSameTextKeepsALabelsPicture) {
  QWidget parent;
  auto* picture = new QLabel(&parent);
  QPixmap pixmap(8, 8);
  pixmap.fill(Qt::red);
  picture->setPixmap(pixmap);
  // A label showing a pixmap has empty text. QLabel::setText drops the current content even for an
  // equal string, so the wrapper has to compare first and skip the call. The temporary wrapper is
  // gone by the next line and the label lives on.
  QtTextWindow(picture).SetWindowText("");
  EXPECT_FALSE(picture->pixmap().isNull());
}

TEST(QtTextWindowTest, NoTranslateMarksAndComboBoxes) {
  QWidget parent;
  auto* marked = new QLabel("x", &parent);
  marked->setProperty("tavixNoTranslate", true);
  EXPECT_TRUE(QtTextWindow(marked).IsNoTranslate());
  // Combo boxes and edits count as marked without any property, because their text is data or
  // typed by the user.
  EXPECT_TRUE(QtTextWindow(new QComboBox(&parent)).IsNoTranslate());
  EXPECT_FALSE(QtTextWindow(new QLabel("y", &parent)).IsNoTranslate());
  // An edit that names its own class is still an edit.
  auto* filterBox = new QLineEdit(&parent);
  filterBox->setProperty("tavixClass", "CSupperEdit");
  EXPECT_TRUE(QtTextWindow(filterBox).IsNoTranslate());
  EXPECT_TRUE(QtTextWindow(new QPlainTextEdit(&parent)).IsNoTranslate());
}

TEST(QtTextWindowTest, ChildrenAreDirectWidgetsInOrderWithoutInternalsAndWindows) {
  QDialog dialog;
  auto* first = new QLabel("first", &dialog);
  auto* internal = new QLabel("internal", &dialog);
  // Qt gives helper children of its own such names, for example qt_spinbox_lineedit, and they must
  // not turn up as controls.
  internal->setObjectName("qt_internal");
  auto* page = new QWidget(&dialog);
  new QLabel("grandchild", page);
  auto* owned = new QDialog(&dialog);  // an owned window, not a child window
  owned->setWindowTitle("owned");
  // A child that is no widget, to show that the list is not simply QObject::children().
  new QObject(&dialog);
  auto* last = new QPushButton("last", &dialog);
  std::vector<std::string> texts;
  for (auto& child : QtTextWindow(&dialog).GetChildren()) texts.push_back(child->GetWindowText());
  // Creation order is kept. The empty string in the middle is the page: it is listed itself, but
  // the label inside it is not.
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "", "last"}));
  (void)first;
  (void)last;
}

// Gives each test a German language file on disk and makes it the active one before the test body
// runs.
class TranslateWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto file = tavix::test::MakeTempDir("lang") / "German.ini";
    // "user typed", "Grid", "Locked" and "Inner" have entries on purpose: when such a text stays
    // as it was, the widget was really skipped and not merely without a translation.
    ASSERT_TRUE(tavix::test::WriteFile(file,
                                       "[String]\n"
                                       "Device Settings=Geräteeinstellungen\n"
                                       "Name:=Name des Geräts:\n"
                                       "Save=Speichern\n"
                                       "Stream=Datenstrom\n"
                                       "Record audio=Ton aufnehmen\n"
                                       "user typed=ÜBERSETZT\n"
                                       "Grid=GITTER\n"
                                       "Locked=GESPERRT\n"
                                       "Inner=INNEN\n"));
    // Kept in a member so that a test can switch the language off while it builds widgets and on
    // again afterwards.
    languageFile = file.string();
    CInitLanguage::GetInstance()->SetLanguageFile(languageFile);
  }
  // The language instance outlives the fixture, so without this reset the next test would start in
  // German.
  void TearDown() override { CInitLanguage::GetInstance()->SetLanguageFile(""); }

  std::string languageFile;
};

TEST_F(TranslateWidgetTest, TranslatesCaptionAndDirectChildrenOnly) {
  CInitLanguage::GetInstance()->SetLanguageFile("");  // build untranslated first
  QDialog dialog;
  dialog.setWindowTitle("Device Settings");
  auto* label = new QLabel("Name:", &dialog);
  auto* button = new QPushButton("Save", &dialog);
  auto* group = new QGroupBox("Stream", &dialog);
  auto* check = new QCheckBox("Record audio", &dialog);
  // Has no entry in the file, so the lookup must hand back the original text instead of an empty
  // one.
  auto* untranslated = new QLabel("No key for this", &dialog);
  auto* edit = new QLineEdit("user typed", &dialog);
  auto* grid = new QLabel("Grid", &dialog);
  grid->setProperty("tavixClass", "CVistagridctrl1");
  auto* locked = new QLabel("Locked", &dialog);
  locked->setProperty("tavixNoTranslate", true);
  auto* page = new QWidget(&dialog);
  // Sits one level deeper than the dialog's own children. One call covers the window caption and
  // one level, so a nested page needs its own call.
  auto* inner = new QLabel("Inner", page);
  CInitLanguage::GetInstance()->SetLanguageFile(languageFile);

  TranslateWidget(&dialog);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Geräteeinstellungen"));
  EXPECT_EQ(label->text(), QString::fromUtf8("Name des Geräts:"));
  EXPECT_EQ(button->text(), QStringLiteral("Speichern"));
  EXPECT_EQ(group->title(), QStringLiteral("Datenstrom"));
  EXPECT_EQ(check->text(), QStringLiteral("Ton aufnehmen"));
  EXPECT_EQ(untranslated->text(), QStringLiteral("No key for this"));
  EXPECT_EQ(edit->text(), QStringLiteral("user typed"));
  EXPECT_EQ(grid->text(), QStringLiteral("Grid"));
  EXPECT_EQ(locked->text(), QStringLiteral("Locked"));
  EXPECT_EQ(inner->text(), QStringLiteral("Inner"));
  // Null must be accepted quietly; reaching the end of the test is the check.
  TranslateWidget(nullptr);
}

TEST_F(TranslateWidgetTest, EmptyCaptionStaysEmptyWhileChildrenTranslate) {
  QDialog dialog;
  auto* label = new QLabel("Name:", &dialog);
  TranslateWidget(&dialog);
  // An empty caption has nothing to look up, and that must not stop the pass before it reaches the
  // children.
  EXPECT_EQ(dialog.windowTitle(), QString());
  EXPECT_EQ(label->text(), QString::fromUtf8("Name des Geräts:"));
}

TEST_F(TranslateWidgetTest, TemplateCaptionsAreTranslatedWhenCreated) {
  // Controls 11, 12 and 13 hold texts the file could translate but must keep them: an edit's
  // content, a static with the NoTranslate style and the entries of a list. Statics, the group box
  // and the caption change.
  const DialogTemplate form{"Device Settings", 100, 60,
                            {{10, CtrlKind::Static, "Name:", 0, 0, 50, 10, 0},
                             {11, CtrlKind::Edit, "Name:", 0, 12, 50, 10, 0},
                             {12, CtrlKind::Static, "Locked", 0, 24, 50, 10, CtrlStyle::NoTranslate},
                             {13, CtrlKind::ComboDropList, "Save|Stream", 0, 36, 50, 40, 0},
                             {14, CtrlKind::GroupBox, "Stream", 52, 0, 40, 40, 0}}};
  // Construction alone has to translate; TranslateWidget is not called until the end of the test.
  CTemplateDialog dialog(form);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Geräteeinstellungen"));
  EXPECT_EQ(dialog.GetItemText(10), "Name des Geräts:");
  EXPECT_EQ(dialog.GetItemText(11), "Name:");
  EXPECT_EQ(dialog.GetItemText(12), "Locked");
  EXPECT_EQ(dialog.Item<QComboBox>(13)->itemText(0), QStringLiteral("Save"));
  EXPECT_EQ(dialog.GetItemText(14), "Datenstrom");
  // Translating again leaves marked controls alone.
  TranslateWidget(&dialog);
  EXPECT_EQ(dialog.GetItemText(11), "Name:");
  EXPECT_EQ(dialog.GetItemText(12), "Locked");
}

}  // namespace
}  // namespace tavix::ui
