/*
 * Checks that settings are stored in one INI file in the program folder, with the registry key put
 * in front of the section name. TAVIX_HOME is pointed at a temporary folder before the first call,
 * so the file starts out absent.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include "platform/Folders.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

using namespace tavix::platform;
using tavix::test::MakeTempDir;
using tavix::test::ReadFile;
using tavix::test::ScopedEnv;

namespace {

TEST(Registry, RoundTripUnderTheApplicationKey) {
  ScopedEnv home("TAVIX_HOME", MakeTempDir("registry").string());
  EXPECT_EQ(RegistryFilePath(), ProgramFolder() + "Registry.ini");
  SetRegistryKey("Maker");
  EXPECT_EQ(RegistryKey(), "Maker");
  EXPECT_TRUE(WriteProfileString("Settings", "Name", "value one"));
  EXPECT_TRUE(WriteProfileInt("Settings", "Count", -12));
  EXPECT_EQ(GetProfileString("settings", "name", "x"), "value one");
  EXPECT_EQ(GetProfileInt("Settings", "Count", 0), -12);
  EXPECT_EQ(GetProfileInt("Settings", "Missing", 9), 9);
  EXPECT_EQ(ReadFile(RegistryFilePath()), "[Maker\\Settings]\nName=value one\nCount=-12\n");

  // With an empty key the section name stands alone, so the value stored under Maker is not found
  // and both sections exist side by side.
  SetRegistryKey("");
  EXPECT_EQ(GetProfileString("Settings", "Name", "none"), "none");
  EXPECT_TRUE(WriteProfileString("Settings", "Name", "bare"));
  EXPECT_EQ(GetProfileString("Settings", "Name", ""), "bare");
  EXPECT_NE(ReadFile(RegistryFilePath()).find("\n[Settings]\nName=bare\n"), std::string::npos);
}

}  // namespace
