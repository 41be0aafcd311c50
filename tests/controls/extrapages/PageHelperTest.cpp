// The pages' helper on real widgets: address boxes, numeric edits, combo items and limits.
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/model/CPageLang.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::extrapages {
namespace page_helper_test {
namespace {

TEST(PageHelperTest, AddressBoxesReadAndSetAsDottedText) {
  CPageHelper helper;
  ui::IpAddressEdit box;
  EXPECT_EQ(helper.GetIPText(&box), "0.0.0.0");
  EXPECT_EQ(helper.GetIPText(nullptr), "0.0.0.0");
  // A field above 255 is neither refused nor clamped but keeps its low byte: 300 - 256 = 44.
  EXPECT_EQ(helper.SetIPText(&box, "192.168.1.300"), 1);
  EXPECT_EQ(helper.GetIPText(&box), "192.168.1.44");
  EXPECT_EQ(helper.SetIPText(&box, ""), 1);
  EXPECT_EQ(helper.GetIPText(&box), "0.0.0.0");
  EXPECT_FALSE(box.IsBlank());  // four zero fields, not cleared
  EXPECT_EQ(helper.SetIPText(nullptr, "1.2.3.4"), 0);
}

TEST(PageHelperTest, NumericEditsAreRewrittenOnlyWhenTheyChange) {
  CPageHelper helper;
  struct Row {
    const char* text;
    uint32_t minimum, maximum;
    const char* shown;
    int rewrites;
  };
  // In "3a00" the digits after the letter count too: 300, clamped to 255 in a single change. Empty
  // text becomes the minimum, and "12" is left alone.
  const Row rows[] = {{"3a00", 0, 255, "255", 1}, {"12", 0, 255, "12", 0}, {"", 10, 255, "10", 1}};
  for (const Row& row : rows) {
    QLineEdit edit;
    edit.setText(row.text);
    int rewrites = 0;
    // Connected after the first setText, so the count holds just the changes ClampEditNumber
    // makes.
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++rewrites; });
    helper.ClampEditNumber(&edit, row.minimum, row.maximum);
    EXPECT_EQ(edit.text().toStdString(), row.shown) << row.text;
    EXPECT_EQ(rewrites, row.rewrites) << row.text;
  }
  QLineEdit digits;
  digits.setMaxLength(8);
  digits.setText("1-2");
  // The result is 0 when characters had to be dropped and 1 when the text was digits already,
  // hence 1 on the second call.
  EXPECT_EQ(helper.KeepDigitsOnly(&digits), 0);
  EXPECT_EQ(digits.text(), "12");
  EXPECT_EQ(helper.KeepDigitsOnly(&digits), 1);
  EXPECT_EQ(helper.KeepDigitsOnly(nullptr), 0);
  helper.ClampEditNumber(nullptr, 0, 1);
}

TEST(PageHelperTest, ComboItemsAndNumberedItems) {
  const auto ini = std::filesystem::temp_directory_path() / ("extrapages-helper-" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so the file is complete before
  // SetLanguagePath names it.
  std::ofstream(ini) << "[String]\nChannel=Kanal\n";
  CPageLang lang;
  lang.SetLanguagePath(ini.string());
  CPageHelper helper;
  QComboBox combo;
  // A number is appended as a space and two digits, and 0 appends nothing. Without a language the
  // text stays as given, so "COM " keeps its own space before the added one.
  helper.InsertNumberedItem(&combo, 0, "Channel", 1, &lang);
  helper.InsertNumberedItem(&combo, 1, "COM ", 2, nullptr);
  helper.InsertNumberedItem(&combo, 2, "Channel", 0, &lang);
  EXPECT_EQ(combo.itemText(0), "Kanal 01");
  EXPECT_EQ(combo.itemText(1), "COM  02");
  EXPECT_EQ(combo.itemText(2), "Kanal");
  EXPECT_FALSE(combo.itemData(0).isValid());
  QComboBox rates;
  // Positions -1 and 5 both append, and the result is the index used. The insert at 0 then gives
  // 32, 64, 128, which puts 64 at index 1.
  EXPECT_EQ(helper.AddComboItem(&rates, -1, "64", 64), 0);
  EXPECT_EQ(helper.AddComboItem(&rates, 5, "128", 128), 1);
  EXPECT_EQ(helper.AddComboItem(&rates, 0, "32", 32), 0);
  EXPECT_EQ(helper.SelectComboByData(&rates, 64), 1);
  EXPECT_EQ(helper.SelectComboByData(&rates, 999), 2);  // none: the last item
  EXPECT_EQ(helper.AddComboItem(nullptr, 0, "x", 1), -1);
  QComboBox empty;
  EXPECT_EQ(helper.SelectComboByData(&empty, 1), -1);
  std::filesystem::remove(ini);
}

TEST(PageHelperTest, LimitsAreBytesAtWholeCharacters) {
  CPageHelper helper;
  QLineEdit edit;
  // The literal is split because "c" and "d" are hex digits and would otherwise join the \xA9
  // escape.
  edit.setText(QString::fromUtf8("ab\xC3\xA9" "cd"));  // "abécd": 6 bytes
  // The edit itself is cut to three characters, "abé", which take 4 bytes. The limit of 3 bytes
  // would split the é, so it is dropped whole.
  edit.setMaxLength(3);
  EXPECT_EQ(helper.GetEditTextLimited(&edit), "ab");
  EXPECT_EQ(helper.TruncateText("ab\xC3\xA9" "cd", 4), "ab\xC3\xA9");
  EXPECT_EQ(helper.TruncateText("abc", 10), "abc");
  EXPECT_EQ(helper.GetUtf8Length("\xC3\xA9"), 2u);
  EXPECT_EQ(helper.GetUtf8Length(""), 0u);
  EXPECT_EQ(helper.GetEditTextLimited(nullptr), "");
}

}  // namespace
}  // namespace page_helper_test
}  // namespace tavix::extrapages
