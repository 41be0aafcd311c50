/*
 * Runs the settings-printing program as a child process on a copy of the "full" fixture and checks
 * what it prints. RunHelper gathers the output and splits it into a map, which the test compares
 * with the list of known settings and with some fixture values. The raw output is kept as well, to
 * search it for passwords.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "config/ClientSettings.h"
#include "tests/BuildPaths.h"
#include "tests/support/ClientConfigTestSupport.h"

namespace tavix {
namespace {

// Runs the settings-printing helper and returns its lines as name -> value.
std::map<std::string, std::string> RunHelper(const std::string& arguments, std::string& output) {
  const std::string command = std::string(TAVIX_PRINT_SETTINGS) + " " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  std::map<std::string, std::string> lines;
  // An empty map stands for a failed start, and the test stops on it.
  if (!pipe) return lines;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    // The last line may lack its newline. Setting start one past the end then finishes the loop.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    const size_t eq = line.find('=');
    // Only the first equals sign separates, so "a=b=c" gives the name "a" and the value "b=c". A
    // line without one stays out of the map but remains in the output text.
    if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return lines;
}

TEST(PrintSettingsTest, PrintsEverySettingOfAFixtureFolder) {
  const std::string program = test::CopyProgramFixture("full");
  // Taken before the helper runs, to show at the end that printing left the file as it was.
  const std::string before = test::ReadFile(program + "Tavix_Config.ini");
  std::string output;
  // The single quotes keep the shell from splitting a folder path that contains spaces.
  std::map<std::string, std::string> lines = RunHelper("'" + program + "' bob", output);
  ASSERT_FALSE(lines.empty()) << output;

  for (const SettingKey& entry : GeneralSettingKeys()) {
    std::string name = std::string(entry.file == SettingKey::File::Main ? "Tavix_Config.ini." : "UserLogin.ini.") +
                       entry.section + "." + entry.key;
    // A week setting is printed under numbered names, so the first of them, with suffix 0, stands
    // for the whole setting.
    if (entry.kind == SettingKey::Kind::WeekSwitches) name += "0";
    EXPECT_EQ(lines.count(name), 1u) << name;
  }
  EXPECT_EQ(lines["Folders.UserDataDir"], program + "Operators/bob/");
  EXPECT_EQ(lines["UserLogin.ini.Login_Info.RecordTime"], "10");
  EXPECT_EQ(lines["Tavix_Config.ini.Version_Info.VideoWndMax"], "81");
  EXPECT_EQ(lines["Tavix_Config.ini.Language.LanguageName2"], "Deutsch");
  EXPECT_EQ(lines["Tavix_Config.ini.SpecialSetting.NotSupportedDevVerList"], "V1.0;V2.0");
  EXPECT_EQ(lines["UserLogin.ini.ShortKey.ShortKey_ItemName1"], "Lock");
  EXPECT_EQ(lines["Paths.DeviceFile"], program + "Operators/bob/device.xml");
  EXPECT_EQ(lines["Tavix_Config.ini.Version_Info.SUser_PSW"], "(set, not yet hashed)");
  // The skin settings follow, with the keys of the fixture's skin files.
  EXPECT_EQ(lines["DEVCFG_config.ini.StaticText.DevCfg_Text"], "Device Config");
  // No secret is printed, and nothing was saved.
  EXPECT_EQ(output.find("secret"), std::string::npos);
  EXPECT_EQ(output.find("bobpw"), std::string::npos);
  EXPECT_EQ(test::ReadFile(program + "Tavix_Config.ini"), before);
}

}  // namespace
}  // namespace tavix
