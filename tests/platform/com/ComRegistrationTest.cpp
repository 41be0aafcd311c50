// The component layer: class ids, the registry file, and control libraries registered by
// loading them and calling their DllRegisterServer (fixture libraries and the program's
// controls, copied into the module folder as the program ships them).
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Folders.h"
#include "platform/ProfileIni.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ComResult.h"
#include "platform/com/ControlRegistration.h"
#include "tests/BuildPaths.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::com {
namespace com_registration_test {
namespace {

namespace fs = std::filesystem;

// Exercises class registration from three sides: the id checker, the direct register, look up and
// unregister calls, and the loading of whole control libraries through their entry points. A
// fixture gives each test its own temporary home, so registry entries written by one test are not
// seen by the next. Loaded libraries, however, belong to the process and outlive a test. Tests
// that care whether a library is mapped therefore work on a private copy inside the module folder
// and ask dlopen with RTLD_NOLOAD, which loads nothing itself.
const fs::path kBin = TAVIX_BIN_DIR;
constexpr const char* kAtlasEditor = "{A4FF7CCD-EF06-4258-A69D-E5A99C960F71}";
// Must equal the id that the placeholder fixture library registers for itself, because the test
// looks the class up under this constant after loading the library.
constexpr const char* kPlaceholder = "{F1C70000-0000-4000-8000-0000000000A1}";
// Used for registrations that are expected to be refused, so a lookup of this id must stay empty
// throughout.
constexpr const char* kChronosel = "{70F0149F-ACFD-4F22-89AD-9F3A71CEA239}";

// A folder inside the module folder (the test binary's), removed afterwards; libraries
// loaded from it stay mapped.
class ModuleSubfolder {
 public:
  // The process id keeps parallel test runs apart and the serial keeps folders of one process
  // apart: stem "comclose" in process 1234 gives "comclose-1234-1" if it is the first folder made.
  explicit ModuleSubfolder(const std::string& stem) {
    static int serial = 0;
    path_ = fs::path(platform::ModuleFolder()) /
            (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(path_);
  }
  ~ModuleSubfolder() {
    // The overload with an error code reports failure without throwing, since an exception leaving
    // a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy is a file of its own to the dynamic loader, so its load state is independent of the
  // original even when another test has the original mapped.
  fs::path Copy(const fs::path& from, const std::string& name) const {
    fs::copy_file(from, path_ / name, fs::copy_options::overwrite_existing);
    return path_ / name;
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

class ComRegistrationTest : public ::testing::Test {
 protected:
  // Must stay above env_: members are initialised in declaration order, and env_ takes its value
  // from this path.
  fs::path home_ = test::MakeTempDir("comhome");
  test::ScopedEnv env_{"TAVIX_HOME", home_.string()};
  fs::path Registry() const { return home_ / kRegistryFileName; }
};

TEST(ComClassIdTest, ClassIdsAreCheckedAndStoredInUpperCase) {
  struct Case {
    const char* text;
    const char* normal;
  } cases[] = {
      {"{a4ff7ccd-ef06-4258-a69d-e5a99c960f71}", "{A4FF7CCD-EF06-4258-A69D-E5A99C960F71}"},
      {kAtlasEditor, kAtlasEditor},
      {"A4FF7CCD-EF06-4258-A69D-E5A99C960F71", ""},    // no braces
      {"{A4FF7CCD-EF06-4258-A69D-E5A99C960F7}", ""},   // short
      {"{A4FF7CCD-EF06-4258-A69D-E5A99C960F7G}", ""},  // not hex
      {"{A4FF7CCDEEF06-4258-A69D-E5A99C960F71}", ""},  // dash missing
      {"", ""},
  };
  // A refused id yields an empty string rather than an error code, so the empty expectation marks
  // each of the malformed spellings.
  for (const Case& c : cases) EXPECT_EQ(NormalClassId(c.text), c.normal) << c.text;
}

TEST_F(ComRegistrationTest, ARegisteredClassMapsToItsLibraryInsideTheModuleFolderOnly) {
  // The folder name is joined without a slash, which relies on ModuleFolder() ending in one.
  const std::string inside = platform::ModuleFolder() + "libfixture_control_ok.so";
  // Registered in lower case and looked up below in upper and mixed case, so the calls have to
  // agree on one normal form of the id.
  EXPECT_EQ(TavixRegisterClass("{a4ff7ccd-ef06-4258-a69d-e5a99c960f71}", "X.Y.1", inside.c_str()), kS_OK);
  EXPECT_EQ(LookupClassLibrary(kAtlasEditor), inside);
  EXPECT_EQ(LookupProgId("{A4FF7CCD-ef06-4258-A69D-E5A99C960F71}"), "X.Y.1");
  // Reads the stored entry directly, which pins the file layout as well: the section is the class
  // id behind "CLSID\" and the library path sits under InprocServer32.
  EXPECT_EQ(platform::GetPrivateProfileString(std::string("CLSID\\") + kAtlasEditor, "InprocServer32", "", 1024,
                                              Registry().string()),
            inside);

  EXPECT_EQ(TavixRegisterClass(kChronosel, nullptr, "/usr/lib/libsomething.so"), kE_ACCESSDENIED);
  // Right folder, but no such library is expected there; the answer is the same as for a path
  // outside.
  const std::string missing = platform::ModuleFolder() + "libsomething.so";
  EXPECT_EQ(TavixRegisterClass(kChronosel, nullptr, missing.c_str()), kE_ACCESSDENIED);
  EXPECT_EQ(TavixRegisterClass(kChronosel, nullptr, "libfixture_control_ok.so"), kE_ACCESSDENIED);
  // This path begins with the module folder's own text and then climbs out of it, so a plain
  // prefix comparison would let it through.
  const std::string escaping = platform::ModuleFolder() + "../bin/libx.so";
  EXPECT_EQ(TavixRegisterClass(kChronosel, nullptr, escaping.c_str()), kE_ACCESSDENIED);
  // Malformed arguments get a different code from forbidden places: here the library path is good
  // and only the id is bad.
  EXPECT_EQ(TavixRegisterClass("{bad}", nullptr, inside.c_str()), kE_INVALIDARG);
  EXPECT_EQ(TavixRegisterClass(kChronosel, nullptr, ""), kE_INVALIDARG);
  EXPECT_EQ(TavixRegisterClass(nullptr, nullptr, inside.c_str()), kE_INVALIDARG);
  // None of the refused calls above may leave a partial entry behind.
  EXPECT_EQ(LookupClassLibrary(kChronosel), "");

  EXPECT_EQ(TavixUnregisterClass(kAtlasEditor), kS_OK);
  EXPECT_EQ(LookupClassLibrary(kAtlasEditor), "");
  EXPECT_EQ(TavixUnregisterClass(kAtlasEditor), kS_OK);  // nothing left to remove
  EXPECT_EQ(TavixUnregisterClass("nope"), kE_INVALIDARG);
}

TEST_F(ComRegistrationTest, EachWayALibraryCanFailIsReported) {
  const fs::path tests = platform::ModuleFolder();
  // registerResult is nonzero only in the row where DllRegisterServer ran and failed. There
  // 0x80004005 has its top bit set, so as a signed 32-bit value it is negative, hence the cast.
  struct Case {
    fs::path library;
    ControlRegistration status;
    int32_t registerResult;
  } cases[] = {
      {tests / "libfixture_control_ok.so", ControlRegistration::Registered, 0},
      {tests / "libfixture_control_noentry.so", ControlRegistration::NoEntry, 0},
      {tests / "libfixture_control_fails.so", ControlRegistration::RegisterFailed,
       static_cast<int32_t>(0x80004005u)},
      {tests / "libfixture_control_missing1.so", ControlRegistration::NoEntry, 0},
      {tests / "libfixture_control_missing4.so", ControlRegistration::NoEntry, 0},
      {tests / "libno-such-control.so", ControlRegistration::Refused, 0},
      {"libfixture_control_ok.so", ControlRegistration::Refused, 0},  // a bare name is never searched for
      {"", ControlRegistration::Refused, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library.string());
    // Libraries kept by earlier tests in this process still count, so only the difference is
    // checked: one more after a success, none after a failure.
    const int loadedBefore = LoadedControlCount();
    const ControlRegistrationResult result = RegisterControlFile(c.library.string());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.registerResult, c.registerResult);
    EXPECT_EQ(result.Ok(), c.status == ControlRegistration::Registered);
    EXPECT_EQ(LoadedControlCount() - loadedBefore, result.Ok() ? 1 : 0);
    if (!result.Ok()) {
      EXPECT_FALSE(result.detail.empty());
    }
  }
}

TEST_F(ComRegistrationTest, AFailedLibraryIsClosedAgain) {
  // A fresh copy, so nothing else holds it open.
  ModuleSubfolder folder("comclose");
  const fs::path copy = folder.Copy(platform::ModuleFolder() + "libfixture_control_fails.so", "libfails.so");
  EXPECT_EQ(RegisterControlFile(copy.string()).status, ControlRegistration::RegisterFailed);
  // RTLD_NOLOAD hands out a handle only if the library is already mapped, so null proves that the
  // failed registration let go of its own handle.
  EXPECT_EQ(::dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  const fs::path noEntry = folder.Copy(platform::ModuleFolder() + "libfixture_control_noentry.so", "libnoentry.so");
  EXPECT_EQ(RegisterControlFile(noEntry.string()).status, ControlRegistration::NoEntry);
  EXPECT_EQ(::dlopen(noEntry.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  const fs::path ok = folder.Copy(platform::ModuleFolder() + "libfixture_control_ok.so", "libok.so");
  EXPECT_TRUE(RegisterControlFile(ok.string()).Ok());
  // Finding a loaded library this way also adds a reference, which has to be given back with
  // dlclose.
  void* kept = ::dlopen(ok.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(kept, nullptr);
  if (kept) ::dlclose(kept);
}

TEST_F(ComRegistrationTest, APlaceholderRegistersItsClassButOffersNoObject) {
  ModuleSubfolder folder("complaceholder");
  // A library that registers its class but makes no control.
  const fs::path library =
      folder.Copy(platform::ModuleFolder() + "libfixture_control_placeholder.so", "libplaceholder.so");
  const ControlRegistrationResult result = RegisterControlFile(library.string());
  // The rest of the test needs the library to be mapped and its class registered, so a failure
  // stops here.
  ASSERT_TRUE(result.Ok()) << result.detail;
  EXPECT_EQ(LookupClassLibrary(kPlaceholder), library.string());
  EXPECT_EQ(LookupProgId(kPlaceholder), "FIXTURE.PlaceholderCtrl.1");

  // Succeeds because a registered library is kept loaded; the entry points below are thus looked
  // up in the same mapping that registered the class.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  for (const char* entry : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"}) {
    EXPECT_NE(::dlsym(handle, entry), nullptr) << entry;
  }
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
  auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
  auto unregister = reinterpret_cast<DllUnregisterServerFn>(::dlsym(handle, "DllUnregisterServer"));
  ASSERT_TRUE(getClassObject && canUnload && unregister);
  // Starts as a non-null address, so that the null check after the call shows the library cleared
  // it.
  void* object = &handle;
  EXPECT_EQ(getClassObject(kPlaceholder, "IClassFactory", &object), kCLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  // The missing out pointer is reported ahead of the unavailable class, which is what the same id
  // gave just above.
  EXPECT_EQ(getClassObject(kPlaceholder, nullptr, nullptr), kE_POINTER);
  EXPECT_EQ(canUnload(), kS_OK);
  // The library removes its own entry, so the lookup that follows comes back empty although the
  // library is still mapped.
  EXPECT_EQ(unregister(), kS_OK);
  EXPECT_EQ(LookupClassLibrary(kPlaceholder), "");
  ::dlclose(handle);
}

TEST_F(ComRegistrationTest, APlaceholderOutsideTheModuleFolderIsRefused) {
  // build/bin is not the test binary's folder.
  const ControlRegistrationResult result = RegisterControlFile((kBin / "libchronosel.so").string());
  EXPECT_EQ(result.status, ControlRegistration::Refused);
  // The refusal must come before loading: code in a library outside the folder would otherwise
  // already have run its initialisers.
  EXPECT_EQ(::dlopen((kBin / "libchronosel.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(LookupClassLibrary(kChronosel), "");
  // The temporary home starts without a registry file, so its absence shows that neither the
  // refusal nor the lookup wrote one.
  EXPECT_FALSE(fs::exists(Registry()));
}

}  // namespace
}  // namespace com_registration_test
}  // namespace tavix::com
