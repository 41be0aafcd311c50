// The control library's registration entry points, loaded as the program loads a control
// file: a copy "chronosel.dsx" beside the test binary (the tests' module folder).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "platform/Folders.h"
#include "platform/ProfileIni.h"
#include "sdk/chronosel/ChronoselEntry.h"
#include "sdk/chronosel/ChronoselIds.h"

namespace tavix::chronosel::test {
namespace {

using RegisterFn = int32_t (*)();
using ClassObjectFn = int32_t (*)(const char*, const char*, void**);

// Checks the entry points of one control library both as a loaded copy and as the library linked
// into the test program. The fixture opens "chronosel.dsx" beside the test binary, fetches
// functions by name and closes the handle after each test. One test registers and unregisters
// while reading the registry file in between; another asks for the class object, makes a control
// and watches the unload answer change. The last test needs no fixture and calls the linked entry
// point directly. The registry file is shared, so the registering test must remove its entry
// again.
class ChronoselEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = QCoreApplication::applicationDirPath().toStdString() + "/chronosel.dsx";
    library_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    // If loading fails the test body is skipped, yet TearDown still runs, so library_ must keep
    // its null default until dlopen returns.
    ASSERT_NE(library_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    if (library_) ::dlclose(library_);
  }
  template <typename F>
  F Entry(const char* name) {
    // dlsym gives null for a name that is not exported; the caller must check before calling
    // through the result.
    return reinterpret_cast<F>(::dlsym(library_, name));
  }
  std::string RegistryFile() const { return platform::ProgramFolder() + kRegistryFileName; }
  std::string Section() const { return std::string("CLSID\\") + kChronoselClassId; }

  std::string path_;
  void* library_ = nullptr;
};

TEST_F(ChronoselEntryTest, ExportsTheFourEntryPointsAndRegistersItsPath) {
  auto reg = Entry<RegisterFn>("DllRegisterServer");
  auto unreg = Entry<RegisterFn>("DllUnregisterServer");
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);
  ASSERT_NE(Entry<ClassObjectFn>("DllGetClassObject"), nullptr);
  ASSERT_NE(Entry<RegisterFn>("DllCanUnloadNow"), nullptr);
  EXPECT_EQ(reg(), kS_OK);
  // The library has to find out its own location: the stored path must match the string passed to
  // dlopen character for character.
  EXPECT_EQ(platform::GetPrivateProfileString(Section(), "InprocServer32", "", 1024, RegistryFile()), path_);
  EXPECT_EQ(unreg(), kS_OK);
  EXPECT_EQ(platform::GetPrivateProfileString(Section(), "InprocServer32", "", 1024, RegistryFile()), "");
}

TEST_F(ChronoselEntryTest, ClassObjectMakesControlsAndHoldsTheLibraryWhileOneLives) {
  auto getClass = Entry<ClassObjectFn>("DllGetClassObject");
  auto canUnload = Entry<RegisterFn>("DllCanUnloadNow");
  // Any non-null value will do; it shows that the refused request resets the pointer to null.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClass("{00000000-0000-0000-0000-000000000000}", nullptr, &object), kCLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(getClass(kChronoselClassId, "IDispatch", &object), kE_NOINTERFACE);
  EXPECT_EQ(getClass(kChronoselClassId, nullptr, nullptr), kE_POINTER);
  // The same class id in lower case, so matching must not depend on letter case.
  ASSERT_EQ(getClass("{990ba5f0-fa53-4925-9402-5ca695d0ede2}", kClassFactoryInterface, &object), kS_OK);
  // The pointer travels as void*, so this cast is right only for the interface that was asked for.
  auto* factory = static_cast<IChronoselClassObject*>(object);
  EXPECT_EQ(canUnload(), kS_OK);
  QWidget host;
  QWidget* control = factory->CreateInstance(&host);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->property("tavixClass").toString(), QStringLiteral("CChronoselctrl1"));
  // One live control is enough to turn the answer to "not now"; deleting it below turns it back.
  EXPECT_EQ(canUnload(), kS_FALSE);
  delete control;
  EXPECT_EQ(canUnload(), kS_OK);
  // A lock holds the library without any control alive, and must be paired with the release that
  // follows.
  factory->LockServer(true);
  EXPECT_EQ(canUnload(), kS_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(canUnload(), kS_OK);
}

TEST(ChronoselEntryOutsideTest, ALibraryOutsideTheModuleFolderIsNotRegistered) {
  // The linked library lies in bin/, not in the tests' module folder.
  EXPECT_EQ(DllRegisterServer(), kE_ACCESSDENIED);
  // A refused registration must leave no entry, so the default, an empty string, comes back.
  EXPECT_EQ(platform::GetPrivateProfileString(std::string("CLSID\\") + kChronoselClassId, "InprocServer32", "", 1024,
                                              platform::ProgramFolder() + kRegistryFileName),
            "");
}

}  // namespace
}  // namespace tavix::chronosel::test
