/*
 * Runs the page helpers on real Qt widgets, with no control or device behind them. The tests are
 * independent, but the steps inside each one build on each other: the order of the combo
 * insertions fixes the indexes expected later, and the language file must be written before it is
 * loaded. Null widgets are passed in as well and give -1, false or an empty string.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "controls/paramdesk/CLangText.h"
#include "controls/paramdesk/PageHelpers.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::paramdesk::helpers {
namespace page_helpers_test {
namespace {

TEST(PageHelpers, ComboItemsByDataAndNumber) {
  EXPECT_EQ(AddComboItem(nullptr, -1, "x", 1), -1);
  EXPECT_EQ(SelectComboByData(nullptr, 1), -1);
  QComboBox combo;
  // An empty combo has no last item to fall back on, so the result is -1.
  EXPECT_EQ(SelectComboByData(&combo, 1), -1);
  EXPECT_EQ(AddComboItem(&combo, -1, "PAL", 10), 0);
  EXPECT_EQ(AddComboItem(&combo, -1, "NTSC", 20), 1);
  // Position -1 appends, while 0 inserts in front and moves PAL to index 1 and NTSC to 2.
  EXPECT_EQ(AddComboItem(&combo, 0, "SECAM", 30), 0);
  // A number above zero is added to the caption with two digits; 0 leaves the caption bare.
  InsertNumberedItem(&combo, -1, "Channel", 3, nullptr);
  InsertNumberedItem(&combo, -1, "All", 0, nullptr);
  ASSERT_EQ(combo.count(), 5);
  EXPECT_EQ(combo.itemText(3).toStdString(), "Channel 03");
  EXPECT_EQ(combo.itemText(4).toStdString(), "All");
  struct Case {
    int64_t value;
    int selected;
  };
  // No match selects the last item.
  for (const Case& c : {Case{20, 2}, Case{30, 0}, Case{10, 1}, Case{99, 4}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SelectComboByData(&combo, c.value), c.selected);
    EXPECT_EQ(combo.currentIndex(), c.selected);
  }
}

TEST(PageHelpers, EditsAndAddressBoxes) {
  QLineEdit edit;
  edit.setText("3a00");
  // True means the text was rewritten, so the same call on the resulting 255 returns false.
  EXPECT_TRUE(ClampEditNumber(&edit, 1, 255));
  EXPECT_EQ(edit.text().toStdString(), "255");
  EXPECT_FALSE(ClampEditNumber(&edit, 1, 255));
  EXPECT_FALSE(ClampEditNumber(nullptr, 1, 255));
  // The limit counts the bytes of the field: two two-byte letters and one of three more.
  edit.setMaxLength(5);
  // The box holds all five characters, but they take seven bytes, so the helper cuts after 2 + 2 +
  // 1. The literal is split because the hex escape would otherwise take in the letters abc.
  edit.setText(QString::fromUtf8("\xC3\xA9\xC3\xA9" "abc"));
  EXPECT_EQ(GetEditTextLimited(&edit), "\xC3\xA9\xC3\xA9" "a");
  EXPECT_EQ(GetEditTextLimited(nullptr), "");

  ui::IpAddressEdit box;
  EXPECT_EQ(GetIpText(&box), "");
  SetIpText(&box, " 300.1.2.3 ");
  // The spaces are dropped and 300 keeps only its low byte: 300 - 256 = 44.
  EXPECT_EQ(GetIpText(&box), "44.1.2.3");
  SetIpText(&box, "");
  EXPECT_EQ(GetIpText(&box), "");
  SetIpText(nullptr, "1.2.3.4");
  EXPECT_EQ(GetIpText(nullptr), "");
}

TEST(PageHelpers, TranslateWindowTouchesTheCaptionAndDirectChildrenOnly) {
  const auto file = std::filesystem::path(::testing::TempDir()) / "page-helpers-lang.ini";
  {
    // The inner scope closes the stream, so the text is on disk before SetFile is given the path.
    std::ofstream out(file);
    out << "[String]\nC_LOG=Journal\nLOG=Log\nSAVE=0\nInfo=Details\n";
  }
  CLangText lang;
  lang.SetFile(file.string());
  QWidget window;
  window.setWindowTitle("Info");
  auto* label = new QLabel("LOG", &window);
  auto* button = new QPushButton("SAVE", &window);
  auto* edit = new QLineEdit("LOG", &window);
  auto* inner = new QWidget(&window);
  auto* grandchild = new QLabel("LOG", inner);
  TranslateWindow(&window, lang);
  EXPECT_EQ(window.windowTitle().toStdString(), "Details");
  EXPECT_EQ(label->text().toStdString(), "Journal");  // the C_ key first
  EXPECT_EQ(button->text().toStdString(), "SAVE");    // a value starting with 0 is none
  // A direct child too, but the text of an edit box is left alone even when it matches a key.
  EXPECT_EQ(edit->text().toStdString(), "LOG");
  EXPECT_EQ(grandchild->text().toStdString(), "LOG");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace page_helpers_test
}  // namespace tavix::paramdesk::helpers
