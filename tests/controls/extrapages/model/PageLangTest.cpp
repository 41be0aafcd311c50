// The pages' language lookup on a small language file: key order, values that count as
// none, and no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controls/extrapages/model/CPageLang.h"

namespace tavix::extrapages {
namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes running at once apart. The temporary stream
// closes at the end of its statement, so the text is on disk before the path is returned. The
// caller removes the file.
fs::path WriteIni(const std::string& name, const std::string& text) {
  const fs::path path = fs::temp_directory_path() / ("extrapages-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(PageLangTest, PrefixedKeysComeFirstAndAValueStartingWithZeroCountsAsNone) {
  const fs::path ini = WriteIni("lang.ini",
                                "[String]\n"
                                "F_Save=Speichern F\n"
                                "C_Save=Speichern C\n"
                                "Save=Speichern\n"
                                "C_Refresh=Neu C\n"
                                "Refresh=Neu\n"
                                "Close=Schliessen\n"
                                "F_Server=0\n"
                                "C_Server=Server C\n"
                                "Port=0x50\n"
                                "F_Blank=\n"
                                "Blank=Leer\n");
  CPageLang lang;
  lang.SetLanguagePath(ini.string());
  struct Row {
    const char* text;
    const char* shown;
  };
  // The order is F_, C_, then the bare key. An empty value lets the search go on, so "Blank"
  // reaches "Leer". A value starting with 0 ends it: "F_Server=0" hides "Server C", and "0x50" is
  // refused as well although it is more than a single zero.
  const Row rows[] = {
      {"Save", "Speichern F"}, {"Refresh", "Neu C"}, {"Close", "Schliessen"},
      {"Server", "Server"},  // the first value found starts with 0: the text stays
      {"Port", "Port"},      {"Blank", "Leer"},     {"Missing", "Missing"}, {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(lang.GetPageLangText(row.text), row.shown) << row.text;
  fs::remove(ini);
}

TEST(PageLangTest, NoFileTranslatesNothing) {
  CPageLang lang;
  // Asked before a path was set: the text itself comes back, the same as for a key that is not in
  // the file.
  EXPECT_EQ(lang.GetPageLangText("Save"), "Save");
  lang.SetLanguagePath("/nonexistent/lang.ini");
  EXPECT_EQ(lang.GetPageLangText("Save"), "Save");
  // The path is kept even though nothing can be read from it.
  EXPECT_EQ(lang.Path(), "/nonexistent/lang.ini");
}

}  // namespace
}  // namespace tavix::extrapages
