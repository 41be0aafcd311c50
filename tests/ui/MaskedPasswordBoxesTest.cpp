// The password boxes of the list editors' forms: a stored password never enters the
// widgets and is handed back while the mask is untouched; typing replaces it.
#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>

#include "ui/MaskedPasswordBoxes.h"

namespace tavix {
namespace {

TEST(MaskedPasswordBoxesTest, AStoredPasswordShowsOnlyTheMaskAndComesBackUntouched) {
  QLineEdit password, confirm;
  MaskedPasswordBoxes boxes;
  boxes.Attach(&password, &confirm);
  struct Case {
    const char* name;
    std::string stored;
    std::string typedPassword, typedConfirm;  // empty: the box is left alone
    std::string shown;                        // the widget's text before typing
    std::string password, confirmMeant;
  };
  const Case cases[] = {
      {"left alone", "Secret_12", "", "", MaskedPasswordBoxes::kMask, "Secret_12", "Secret_12"},
      {"a short one shows the same mask", "ab", "", "", MaskedPasswordBoxes::kMask, "ab", "ab"},
      {"a new one in both", "Secret_12", "New_1", "New_1", MaskedPasswordBoxes::kMask, "New_1", "New_1"},
      {"only the first box typed", "Secret_12", "New_1", "", MaskedPasswordBoxes::kMask, "New_1", "Secret_12"},
      {"nothing stored", "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.SetStored(c.stored);
    boxes.Put(c.stored, c.stored);
    EXPECT_EQ(password.text().toStdString(), c.shown);
    EXPECT_EQ(confirm.text().toStdString(), c.shown);
    if (!c.stored.empty()) {
      EXPECT_EQ(password.text().toStdString().find(c.stored), std::string::npos);
    }
    if (!c.typedPassword.empty()) password.setText(QString::fromStdString(c.typedPassword));
    if (!c.typedConfirm.empty()) confirm.setText(QString::fromStdString(c.typedConfirm));
    EXPECT_EQ(boxes.Password(), c.password);
    EXPECT_EQ(boxes.Confirm(), c.confirmMeant);
  }
  // A form refilled with what the operator typed shows the typing; a new form is empty.
  boxes.SetStored("Secret_12");
  boxes.Put("Typed_2", "Secret_12");
  EXPECT_EQ(password.text(), QStringLiteral("Typed_2"));
  EXPECT_EQ(confirm.text().toStdString(), MaskedPasswordBoxes::kMask);
  boxes.Clear();
  EXPECT_TRUE(password.text().isEmpty());
  EXPECT_EQ(boxes.Password(), "");
}

}  // namespace
}  // namespace tavix
