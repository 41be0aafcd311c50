// Loading control libraries: every library is checked (a regular file inside the module
// folder, links resolved), must export all four entry points, is loaded once and asked for
// its class object by interface name. Registration records a class's details and removes
// every trace of them again.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Folders.h"
#include "platform/ProfileIni.h"
#include "platform/com/AtlasViewerContract.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ComResult.h"
#include "platform/com/ControlRegistration.h"
#include "tests/BuildPaths.h"
#include "tests/fixtures/FixtureControlIds.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::com {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = TAVIX_BIN_DIR;
const fs::path kGolden = fs::path(TAVIX_SOURCE_DIR) / "tests" / "platform" / "com" / "golden";

// Gives an empty text when the file cannot be opened, so a missing registry file shows up as a
// mismatch and not as an exception.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder inside the module folder: libraries copied into it are not loaded yet.
class ModuleCopies {
 public:
  ModuleCopies() {
    // The process id separates test programs running at once, and the serial separates the folders
    // within one program. A path is thus not reused while a library loaded from it is still in the
    // process.
    static int serial = 0;
    path_ = fs::path(platform::ModuleFolder()) / ("comload-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(++serial));
    fs::create_directories(path_);
  }
  ~ModuleCopies() {
    // The error code form keeps the destructor from throwing when something cannot be removed.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Takes the library from the module folder if it is there, otherwise from the build's binary
  // folder. A file found in neither makes copy_file throw, which fails the test.
  fs::path Copy(const std::string& library) const {
    const fs::path from = fs::exists(fs::path(platform::ModuleFolder()) / library)
                              ? fs::path(platform::ModuleFolder()) / library
                              : kBin / library;
    fs::copy_file(from, path_ / library, fs::copy_options::overwrite_existing);
    return path_ / library;
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

bool IsLoaded(const fs::path& library) {
  // RTLD_NOLOAD gives a handle only for a library that is already in the process and loads
  // nothing. A handle it does give counts as one more reference, so it is closed again to leave
  // the count as it was.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

class ComLoaderTest : public ::testing::Test {
 protected:
  // Declared before env_, which reads it: members are built in this order. Registry() lies in this
  // folder, so each test starts without registered classes.
  fs::path home_ = test::MakeTempDir("comloader");
  test::ScopedEnv env_{"TAVIX_HOME", home_.string()};
  fs::path Registry() const { return home_ / kRegistryFileName; }
  // A class entry written by hand, as an operator might.
  void WriteEntry(const std::string& classId, const std::string& library) {
    // A fatal assertion in a helper ends only the helper; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(platform::WritePrivateProfileString("CLSID\\" + classId, "InprocServer32", library,
                                                    Registry().string()));
  }
};

TEST_F(ComLoaderTest, EachFixtureLibraryIsRegisteredMadeOrRefusedAsTabled) {
  ModuleCopies copies;
  const int32_t kFailed = static_cast<int32_t>(0x80004005u);
  // Each row gives the result of registering one library and, where a class id is set, the answers
  // to two requests for its class object. Libraries that lack an entry point or fail to register
  // must not stay loaded. The placeholder library registers and stays loaded although it has no
  // class object to give.
  struct Case {
    const char* library;
    ControlRegistration status;
    int32_t registerResult;
    const char* classId;        // asked for its class object afterwards ("" none)
    int32_t ours;               // the answer for the control-factory interface
    const char* otherInterface;  // another interface name and its answer
    int32_t other;
    bool keptLoaded;
  } cases[] = {
      {"libfixture_control_ok.so", ControlRegistration::Registered, 0, "", 0, nullptr, 0, true},
      {"libfixture_control_fails.so", ControlRegistration::RegisterFailed, kFailed, "", 0, nullptr, 0, false},
      {"libfixture_control_noentry.so", ControlRegistration::NoEntry, 0, "", 0, nullptr, 0, false},
      {"libfixture_control_missing1.so", ControlRegistration::NoEntry, 0, "", 0, nullptr, 0, false},
      {"libfixture_control_missing2.so", ControlRegistration::NoEntry, 0, "", 0, nullptr, 0, false},
      {"libfixture_control_missing3.so", ControlRegistration::NoEntry, 0, "", 0, nullptr, 0, false},
      {"libfixture_control_missing4.so", ControlRegistration::NoEntry, 0, "", 0, nullptr, 0, false},
      {"libfixture_control_widget.so", ControlRegistration::Registered, 0, test::kFixtureWidgetClassId, kS_OK,
       kClassFactoryInterface, kE_NOINTERFACE, true},
      {"libfixture_control_oldiface.so", ControlRegistration::Registered, 0, test::kFixtureOldInterfaceClassId,
       kE_NOINTERFACE, test::kFixtureOldInterface, kS_OK, true},
      {"libfixture_control_placeholder.so", ControlRegistration::Registered, 0,
       "{F1C70000-0000-4000-8000-0000000000A1}", kCLASS_E_CLASSNOTAVAILABLE, kClassFactoryInterface, kCLASS_E_CLASSNOTAVAILABLE, true},
  };
  static const char* const kEntries[] = {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject",
                                         "DllCanUnloadNow"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const fs::path library = copies.Copy(c.library);
    // Libraries from earlier rows and tests can still be loaded, so only the difference is
    // compared.
    const int before = LoadedControlCount();
    const ControlRegistrationResult result = RegisterControlFile(library.string());
    EXPECT_EQ(result.status, c.status) << result.detail;
    EXPECT_EQ(result.registerResult, c.registerResult);
    EXPECT_EQ(IsLoaded(library), c.keptLoaded);
    EXPECT_EQ(LoadedControlCount() - before, c.keptLoaded ? 1 : 0);
    const std::string name(c.library);
    if (name.find("missing") != std::string::npos) {
      // The digit after "missing" tells which entry point is lacking, counted from 1: "missing3"
      // gives '3' - '1' = 2, which is DllGetClassObject. The order of kEntries has to match the
      // numbering of the fixtures.
      const char* lacking = kEntries[name[name.find("missing") + 7] - '1'];
      EXPECT_NE(result.detail.find(lacking), std::string::npos) << result.detail;
    }
    if (*c.classId) {
      void* object = nullptr;
      EXPECT_EQ(GetClassObject(c.classId, kControlFactoryInterface, &object), c.ours);
      // The pointer is set exactly when the request succeeds.
      EXPECT_EQ(object != nullptr, c.ours == kS_OK);
      EXPECT_EQ(GetClassObject(c.classId, c.otherInterface, &object), c.other);
      // Asked again: the library is not loaded a second time.
      EXPECT_EQ(LoadedControlCount() - before, 1);
    }
  }
}

TEST_F(ComLoaderTest, HandWrittenEntriesOutsideTheModuleFolderLoadNothing) {
  ModuleCopies copies;
  const fs::path outside = test::MakeTempDir("comoutside") / "libx.so";
  // A real control library under another name, so it is refused for where it lies and not for what
  // it contains.
  fs::copy_file(fs::path(platform::ModuleFolder()) / "libfixture_control_widget.so", outside);
  const fs::path link = copies.Path() / "liblink.so";
  fs::create_symlink(outside, link);
  const fs::path folder = copies.Path() / "libfolder.so";
  fs::create_directories(folder);
  struct Case {
    const char* title;
    // The entry goes into the registry as written and is also passed straight to
    // RegisterControlFile; both ways must refuse it.
    std::string entry;
  } cases[] = {
      {"relative", "../x.so"},
      {"bare name", "libfixture_control_widget.so"},
      {"elsewhere", "/elsewhere/x.so"},
      {"outside the module folder", outside.string()},
      {"a link out of the module folder", link.string()},
      {"a dot-dot path out", (copies.Path() / ".." / ".." / outside.parent_path().filename() / "libx.so").string()},
      {"a folder", folder.string()},
  };
  const std::string id = test::kFixtureWidgetClassId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Every round uses the same class id, so each entry replaces the one before.
    WriteEntry(id, c.entry);
    const int before = LoadedControlCount();
    // Starts as a pointer that is not null, so the null check below proves that the failed call
    // cleared it.
    void* object = &object;
    std::string reason;
    EXPECT_EQ(GetClassObject(id, kControlFactoryInterface, &object, &reason), kCO_E_DLLNOTFOUND);
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(reason.empty());
    // An unchanged count shows that the path was refused before loading, not loaded and then
    // dropped.
    EXPECT_EQ(LoadedControlCount(), before);
    EXPECT_FALSE(IsLoaded(outside));
    EXPECT_EQ(RegisterControlFile(c.entry).status, ControlRegistration::Refused);
    EXPECT_EQ(LoadedControlCount(), before);
  }
  // Recording refuses the same paths.
  EXPECT_EQ(TavixRegisterClass(id.c_str(), nullptr, link.c_str()), kE_ACCESSDENIED);
  EXPECT_EQ(TavixRegisterClass(id.c_str(), nullptr, folder.c_str()), kE_ACCESSDENIED);
  EXPECT_EQ(TavixRegisterClass(id.c_str(), nullptr, "../x.so"), kE_ACCESSDENIED);
  EXPECT_FALSE(IsLoaded(outside));
}

TEST_F(ComLoaderTest, RegistrationWritesTheClassDetailsAndUnregistrationRemovesThemAll) {
  ModuleCopies copies;
  const fs::path library = copies.Copy("libfixture_control_widget.so");
  // Someone else's class stays as it is.
  ASSERT_TRUE(platform::WritePrivateProfileString("CLSID\\{00000000-0000-0000-0000-000000000001}", "InprocServer32",
                                                  "/opt/other.so", Registry().string()));
  ASSERT_TRUE(RegisterControlFile(library.string()).Ok());
  // The golden file has a marker where the library's path belongs, because the path differs in
  // every run. Only the first marker is replaced, and a golden file without one makes replace
  // throw.
  std::string golden = ReadFile(kGolden / "ComRegistry-registered.ini");
  const std::string marker = "@LIBRARY@";
  golden.replace(golden.find(marker), marker.size(), library.string());
  // Compares the whole file, so the order of the entries and the other class written above count
  // too.
  EXPECT_EQ(ReadFile(Registry()), golden);

  const ClassDetails details = LookupClass(test::kFixtureWidgetClassId);
  EXPECT_EQ(details.library, library.string());
  EXPECT_EQ(details.progId, "FIXTURE.WidgetCtrl.1");
  EXPECT_EQ(details.typeName, "Fixture Control");
  EXPECT_EQ(details.kind, "Control");
  EXPECT_EQ(details.miscStatus, 0x20191u);
  EXPECT_EQ(details.threadingModel, "Apartment");
  EXPECT_EQ(details.typeLib, "{F1C70000-0000-4000-8000-0000000000AA}");
  EXPECT_EQ(details.typeLibVersion, "1.0");
  // The lookup by program id ignores case: the name was registered as FIXTURE.WidgetCtrl.1.
  EXPECT_EQ(LookupClassOfProgId("fixture.widgetctrl.1"), test::kFixtureWidgetClassId);

  // Fetches the entry points of the library registered above, so that its own unregister function
  // removes the class.
  const ControlLibraryEntries* entries = LoadControlLibrary(library.string());
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries->unregisterServer(), kS_OK);
  // Again the whole file, so a section or key left behind would be seen even if no lookup finds
  // it.
  EXPECT_EQ(ReadFile(Registry()), ReadFile(kGolden / "ComRegistry-unregistered.ini"));
  EXPECT_FALSE(LookupClass(test::kFixtureWidgetClassId).Found());
  EXPECT_EQ(LookupClassOfProgId("FIXTURE.WidgetCtrl.1"), "");
}

TEST_F(ComLoaderTest, ARegistrationIntoAReadOnlyProgramFolderFailsWithTheClassResult) {
  ModuleCopies copies;
  const fs::path library = copies.Copy("libfixture_control_widget.so");
  // Loading works before the folder is locked, so the failure below is not a failure to load.
  ASSERT_TRUE(LoadControlLibrary(library.string()) != nullptr);
  fs::permissions(home_, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(home_.c_str(), W_OK) == 0) {
    // Permissions do not bind this user (root): a folder in the registry file's place
    // cannot be written either.
    fs::permissions(home_, fs::perms::owner_all);
    fs::create_directories(Registry());
  }
  // The library's own register function meets the write error, so the status is RegisterFailed and
  // its result code is passed on in registerResult.
  const ControlRegistrationResult result = RegisterControlFile(library.string());
  EXPECT_EQ(result.status, ControlRegistration::RegisterFailed);
  EXPECT_EQ(result.registerResult, kSELFREG_E_CLASS);
  // Pins the number as well as the name: a changed constant would still satisfy the line above.
  EXPECT_EQ(static_cast<uint32_t>(result.registerResult), 0x80040201u);
  // Gives the owner access again, so that the lookup can enter the folder and it can be removed
  // later.
  fs::permissions(home_, fs::perms::owner_all);
  EXPECT_FALSE(LookupClass(test::kFixtureWidgetClassId).Found());
}

TEST(ComTypeLibraryTest, AMalformedTypeLibraryGivesTheTypeLibraryResult) {
  const fs::path home = test::MakeTempDir("comtypelib");
  test::ScopedEnv env{"TAVIX_HOME", home.string()};
  // The file name is appended directly, so this relies on ModuleFolder() ending in a separator.
  const std::string library = platform::ModuleFolder() + "libfixture_control_ok.so";
  struct Case {
    const char* typeLib;
    const char* version;
    int32_t result;
  } cases[] = {
      {atlasviewer::kTypeLibId, atlasviewer::kTypeLibVersion, kS_OK},
      {nullptr, nullptr, kS_OK},  // none
      {"{1876B64F}", "1.0", kSELFREG_E_TYPELIB},
      {atlasviewer::kTypeLibId, "1", kSELFREG_E_TYPELIB},
      {atlasviewer::kTypeLibId, nullptr, kSELFREG_E_TYPELIB},
  };
  for (const Case& c : cases) {
    // Everything but the type library id and version is the same in each row, so a different
    // result can only come from those two.
    const TavixClassInfo info{atlasviewer::kClassId, atlasviewer::kProgId, atlasviewer::kTypeName,
                              kTavixClassControl, atlasviewer::kMiscStatus, c.typeLib, c.version};
    EXPECT_EQ(TavixRegisterClassInfo(&info, library.c_str()), c.result) << (c.typeLib ? c.typeLib : "none");
  }
  EXPECT_EQ(static_cast<uint32_t>(kSELFREG_E_TYPELIB), 0x80040200u);
}

}  // namespace
}  // namespace tavix::com
