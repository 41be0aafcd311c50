// Language texts and the maps folders.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "controls/atlaseditor/model/EditorTexts.h"
#include "tests/controls/atlaseditor/model/ModelTestData.h"

namespace tavix::atlaseditor {
namespace {

// Checks the language lookup and the folder helpers, whose settings outlive a single call; the
// tests therefore set them back at their end. A lookup returns the key itself if the file is
// missing, the key is unknown or its text is empty. The text found is not looked up again: "Save
// Data" gives "Daten speichern", although that is a key for "Twice".
TEST(EditorTextsTest, TranslationsFallBackToTheKey) {
  SetLangFile("");
  EXPECT_EQ(LoadLangText("Save Data"), "Save Data");
  SetLangFile(test::DataPath("Lang.ini").string());
  EXPECT_EQ(GetLangFile(), test::DataPath("Lang.ini").string());
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {
      {"Save Data", "Daten speichern"},
      {"Empty", "Empty"},
      {"Missing key", "Missing key"},
      {"Daten speichern", "Twice"},  // a translation that is itself a key
  };
  for (const Case& c : cases) EXPECT_EQ(LoadLangText(c.key), c.text) << c.key;
  SetLangFile("/nonexistent/lang.ini");
  EXPECT_EQ(LoadLangText("Save Data"), "Save Data");
  SetLangFile("");
}

// The result is 1 if the folder stands afterwards, also when it was there before, and 0 for null,
// an empty path or a level that can't be made.
TEST(EditorTextsTest, MakeDirectoriesCreatesEveryMissingLevel) {
  test::TempFolder dir;
  const std::string deep = dir / "a/b/c";
  EXPECT_EQ(MakeDirectories(deep.c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // The file proves that a second call, now with a trailing slash, keeps what the folder holds.
  std::ofstream(deep + "/keep") << "x";
  EXPECT_EQ(MakeDirectories((deep + "/").c_str()), 1);
  EXPECT_TRUE(std::filesystem::exists(deep + "/keep"));
  EXPECT_EQ(MakeDirectories(nullptr), 0);
  EXPECT_EQ(MakeDirectories(""), 0);
  EXPECT_EQ(MakeDirectories((deep + "/keep/sub").c_str()), 0);  // a file in the way
  // Root may write whatever the permission bits say, so the refusal can be tested for other users
  // alone.
  if (::geteuid() != 0) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(MakeDirectories((dir / "ro/x").c_str()), 0);
  }
}

// A control folder given without its last slash comes back with one. Asking with true gives
// "maps/" below it, and a folder set by SetMapsFolder comes back with false; both exist on disk
// afterwards.
TEST(EditorTextsTest, MapsFolders) {
  test::TempFolder dir;
  SetControlFolder(dir / "atlaseditor");
  EXPECT_EQ(GetControlFolder(), dir / "atlaseditor/");
  EXPECT_EQ(GetMapsFolder(true), dir / "atlaseditor/maps/");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "atlaseditor/maps"));
  SetMapsFolder((dir / "shared/maps/").c_str());
  EXPECT_EQ(GetMapsFolder(false), dir / "shared/maps/");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "shared/maps"));
  SetMapsFolder(nullptr);
  EXPECT_EQ(GetMapsFolder(false), "");
  SetControlFolder("");
}

}  // namespace
}  // namespace tavix::atlaseditor
