// The login dialog's bitmap set on the generated skin: its controls and ids, the hidden
// OK button, the two filtering boxes, its look and its captions under the pseudo-language.
#include <QClipboard>
#include <QGuiApplication>

#include "tests/support/EditInput.h"
#include "tests/support/GeneratedSkin.h"
#include "ui/CLoginSkin.h"
#include "ui/ControlIds.h"

namespace tavix {
namespace login_skin_test {
namespace {

using LoginHost = test::SkinHost<CLoginSkin>;
namespace id = ids::login;

class LoginSkinTest : public ::testing::Test {
 protected:
  // The look is read when the host is built, so tests edit skin.Config().Login or switch the
  // language before calling this.
  std::unique_ptr<LoginHost> Open() {
    const SkinDialogSettings& ms = skin.Config().Login.MainSettings;
    return std::make_unique<LoginHost>(test::BindPictures<CLoginSkin>(ms), ms.MaskColor);
  }
  test::GeneratedSkin skin;
};

// Each control is looked up by its id, the way dialog code would reach it, and a missing one stops
// the test before its geometry is read.
TEST_F(LoginSkinTest, EveryControlUnderItsIdAndTheWindowLooksRight) {
  auto host = Open();
  const SkinLoginRecord& r = skin.Config().Login;
  test::CheckNoBox(skin.script);
  for (int control : {id::kOk, id::kCancel, id::kSavePassword, id::kUserName, id::kPassword}) {
    QWidget* widget = test::Control(*host, control);
    ASSERT_NE(widget, nullptr) << control;
    EXPECT_FALSE(widget->geometry().isEmpty()) << control;
  }
  EXPECT_EQ(test::Control(*host, id::kOk), &host->skin.ok);
  EXPECT_EQ(test::Control(*host, id::kUserName), &host->skin.userName);
  // The password box hides its text while the user name stays readable. Both are the same kind of
  // filtering box, so the echo mode is what tells them apart here.
  EXPECT_EQ(host->skin.password.echoMode(), QLineEdit::Password);
  EXPECT_EQ(host->skin.userName.echoMode(), QLineEdit::Normal);
  EXPECT_FALSE(host->skin.ok.NormalBitmap().isNull());
  EXPECT_EQ(host->skin.ok.Caption(), test::Translated(r.Ok.Text));
  EXPECT_FALSE(host->skin.ok.Caption().empty());
  EXPECT_TRUE(host->skin.ok.HasPrivateCursor());
  // The switch is a bare button: no caption, no cursor of its own.
  EXPECT_TRUE(host->skin.savePassword.Caption().empty());
  EXPECT_FALSE(host->skin.savePassword.HasPrivateCursor());
  EXPECT_EQ(host->skin.savePasswordLabel.Text(), test::Translated(r.SavePasswordText.Text));
  // Without a parent widget this member is not a child of the dialog and can't show up in it.
  EXPECT_EQ(host->skin.unused.parentWidget(), nullptr);
  test::CheckBothSizes(*host, "login");
}

// Hiding works through an empty rectangle, not by leaving the button out, so a lookup of kOk still
// finds a widget. Cancel is checked as well, to show that the flag affects OK alone.
TEST_F(LoginSkinTest, AHiddenOkButtonIsCreatedWithAnEmptyRectangle) {
  skin.Config().Login.Ok.IsVisible = 0;
  auto host = Open();
  QWidget* ok = test::Control(*host, id::kOk);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->geometry().isEmpty());
  EXPECT_FALSE(test::Control(*host, id::kCancel)->geometry().isEmpty());
}

// A refused character is dropped on its own and the typing around it goes on: "x@y-z" loses "@"
// and "-" and leaves "xyz".
TEST_F(LoginSkinTest, BoxesTakeOnlyLettersDigitsUnderscoreAndPlusAndRefusePaste) {
  auto host = Open();
  host->show();
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {{"Admin_1+x", "Admin_1+x"}, {"a b", "ab"}, {"a.b", "ab"}, {"x@y-z", "xyz"}};
  for (CSupperEdit* box : {&host->skin.userName, &host->skin.password}) {
    for (const Case& c : cases) {
      // Type adds to what the box holds, so each case starts from an empty one.
      box->clear();
      test::editinput::Type(box, QString::fromUtf8(c.typed));
      EXPECT_EQ(box->text().toStdString(), c.kept) << c.typed;
    }
    box->clear();
    // "pasted" and "dropped" consist of letters the filter accepts, so an empty box afterwards
    // proves that pasting and dropping themselves are refused, not just their characters.
    QGuiApplication::clipboard()->setText("pasted");
    test::editinput::Key(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(test::editinput::DropText(box, "dropped"));
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(box->AllowPaste());
  }
}

// The language is switched before Open so that the dialog is built with the pseudo-language texts.
// The minimum count keeps the bracket check from passing on a dialog with hardly any captions.
TEST_F(LoginSkinTest, UnderThePseudoLanguageEveryCaptionIsTranslated) {
  skin.UsePseudoLanguage();
  auto host = Open();
  EXPECT_GE(test::CaptionedControls(*host).size(), 5u);
  test::CheckBracketed(*host, "login");
}

}  // namespace
}  // namespace login_skin_test
}  // namespace tavix
