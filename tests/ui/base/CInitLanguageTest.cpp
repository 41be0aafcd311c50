#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ITextWindow.h"

namespace tavix {
namespace {

// A window tree of plain objects.
struct FakeWindow {
  std::string text;
  std::string cls = "CWnd";
  bool noTranslate = false;
  std::vector<std::shared_ptr<FakeWindow>> children;
};

class FakeTextWindow : public ITextWindow {
 public:
  explicit FakeTextWindow(std::shared_ptr<FakeWindow> w) : w_(std::move(w)) {}
  std::string GetWindowText() const override { return w_->text; }
  void SetWindowText(const std::string& text) override { w_->text = text; }
  std::string GetRuntimeClassName() const override { return w_->cls; }
  bool IsNoTranslate() const override { return w_->noTranslate; }
  std::vector<std::unique_ptr<ITextWindow>> GetChildren() override {
    std::vector<std::unique_ptr<ITextWindow>> out;
    for (auto& c : w_->children) out.push_back(std::make_unique<FakeTextWindow>(c));
    return out;
  }

 private:
  std::shared_ptr<FakeWindow> w_;
};

std::shared_ptr<FakeWindow> Win(std::string text, std::string cls = "CWnd") {
  auto w = std::make_shared<FakeWindow>();
  w->text = std::move(text);
  w->cls = std::move(cls);
  return w;
}

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("lang");
    file_ = (dir_ / "English.ini").string();
    std::string longValue(350, 'x');
    longValue.replace(0, 3, "\xC3\xA4\xC3\xA4");  // starts with two 2-byte characters
    test::WriteFile(file_,
                    "; translations\r\n"
                    "[String]\r\n"
                    "system prompt=Systemhinweis\r\n"
                    "Empty=\r\n"
                    "Long=" + longValue + "\r\n"
                    "OK=Gut\r\n"
                    "Cancel=Abbrechen\r\n"
                    "Dialog=Fenster\r\n"
                    "Load background image [FilePath] failed!=Bild [FilePath] fehlt!\r\n");
  }
  void TearDown() override { CInitLanguage::ReleaseInstance(); }

  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(LanguageTest, WithoutFileEveryTextIsItsOwnTranslation) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  EXPECT_EQ(lang->GetString("System Prompt"), "System Prompt");
  EXPECT_EQ(lang->GetString(""), "");
}

TEST_F(LanguageTest, LooksTextsUpInSectionString) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  ASSERT_TRUE(lang->SetLanguageFile(file_));
  struct Case {
    std::string key;
    std::string expected;
  } cases[] = {
      {"System Prompt", "Systemhinweis"},  // keys match without regard to case
      {"OK", "Gut"},
      {"Empty", "Empty"},                  // an empty value gives the English text
      {"Not In File", "Not In File"},      // a missing key gives the key
      {"Load background image [FilePath] failed!", "Bild [FilePath] fehlt!"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lang->GetString(c.key), c.expected) << c.key;
}

TEST_F(LanguageTest, LongTranslationIsCutTo299Characters) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);
  std::string value = lang->GetString("Long");
  // 299 code points: two 2-byte characters and 297 single bytes.
  EXPECT_EQ(value.size(), 2u * 2u + 297u);
  EXPECT_EQ(value.substr(0, 4), "\xC3\xA4\xC3\xA4");
}

TEST_F(LanguageTest, MissingFileMeansNoTranslation) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile((dir_ / "missing.ini").string());
  EXPECT_EQ(lang->GetString("OK"), "OK");
}

TEST_F(LanguageTest, EachLookupReadsTheFileAnew) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);
  EXPECT_EQ(lang->GetString("OK"), "Gut");
  test::WriteFile(file_, "[String]\nOK=Prima\n");
  EXPECT_EQ(lang->GetString("OK"), "Prima");
}

TEST_F(LanguageTest, ReleaseGivesANewEmptyService) {
  CInitLanguage::GetInstance()->SetLanguageFile(file_);
  CInitLanguage::ReleaseInstance();
  CInitLanguage::ReleaseInstance();  // a second release does nothing
  EXPECT_EQ(CInitLanguage::GetInstance()->GetLanguageFile(), "");
  EXPECT_EQ(CInitLanguage::GetInstance()->GetString("OK"), "OK");
}

TEST_F(LanguageTest, TranslateWindowTranslatesCaptionAndDirectChildrenOnly) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);

  auto dialog = Win("Dialog");
  auto button = Win("OK", "CButton");
  auto untranslated = Win("Apply", "CButton");
  auto edit = Win("OK", "CEdit");
  auto grid = Win("Cancel", "CVistagridctrl1");
  auto marked = Win("OK");
  marked->noTranslate = true;
  auto page = Win("Cancel");  // a child dialog: translated itself, its children not
  auto grandchild = Win("OK", "CButton");
  page->children.push_back(grandchild);
  dialog->children = {button, untranslated, edit, grid, marked, page};

  FakeTextWindow window(dialog);
  lang->TranslateWindow(&window);

  EXPECT_EQ(dialog->text, "Fenster");
  EXPECT_EQ(button->text, "Gut");
  EXPECT_EQ(untranslated->text, "Apply");
  EXPECT_EQ(edit->text, "OK");
  EXPECT_EQ(grid->text, "Cancel");
  EXPECT_EQ(marked->text, "OK");
  EXPECT_EQ(page->text, "Abbrechen");
  EXPECT_EQ(grandchild->text, "OK");
}

TEST_F(LanguageTest, TranslateWindowWithEmptyCaptionTranslatesOnlyChildren) {
  CInitLanguage* lang = CInitLanguage::GetInstance();
  lang->SetLanguageFile(file_);
  auto dialog = Win("");
  auto label = Win("Cancel", "CStatic");
  dialog->children = {label};
  FakeTextWindow window(dialog);
  lang->TranslateWindow(&window);
  EXPECT_EQ(dialog->text, "");
  EXPECT_EQ(label->text, "Abbrechen");
  lang->TranslateWindow(nullptr);  // no window: nothing happens
}

}  // namespace
}  // namespace tavix
