// The registration entry points of every control library, loaded as the program loads a
// control file: a copy "<name>.dsx" beside the test binary (the tests' module folder).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "platform/Folders.h"
#include "platform/ProfileIni.h"
#include "platform/com/ComResult.h"
#include "sdk/chronosel/ChronoselEntry.h"
#include "sdk/chronosel/ChronoselIds.h"
#include "sdk/vistagrid/VistagridEntry.h"
#include "sdk/vistagrid/VistagridIds.h"
#include "tests/BuildPaths.h"

namespace tavix::com::test {
namespace {

// Runs the same three tests against two control libraries through the plain C entry points they
// export. A small traits struct per library supplies file names, class id and control class name,
// and the typed fixture takes it as its template parameter. For each test the fixture loads the
// library's .dsx copy, hands out entry points by name and closes the handle afterwards. The tests
// then follow the registry entry through registering and unregistering, and the unload answer
// through the making and deleting of a control and through server locks. The last test loads the
// library from the build folder instead and expects no entry.
struct Vistagrid {
  static constexpr const char* kControlFile = "vistagrid.dsx";
  static constexpr const char* kLinkedLibrary = "libvistagrid.so";
  static constexpr const char* kClassId = vistagrid::kVistagridClassId;
  static constexpr const char* kLowerCaseClassId = "{b601dc08-2053-44be-af3b-4f045a52b485}";
  static constexpr const char* kControlClass = "CVistagridctrl1";
};

// Needs the same member names as the struct above, since the fixture and tests reach them through
// the template parameter. The lower-case id must name the same class as kClassId, because the
// class object is requested with it.
struct Chronosel {
  static constexpr const char* kControlFile = "chronosel.dsx";
  static constexpr const char* kLinkedLibrary = "libchronosel.so";
  static constexpr const char* kClassId = chronosel::kChronoselClassId;
  static constexpr const char* kLowerCaseClassId = "{990ba5f0-fa53-4925-9402-5ca695d0ede2}";
  static constexpr const char* kControlClass = "CChronoselctrl1";
};

using RegisterFn = int32_t (*)();
using ClassObjectFn = int32_t (*)(const char*, const char*, void**);

// Joined without a slash, so ProgramFolder() has to end in one. The tests read this file directly
// to see what the library itself wrote.
std::string RegistryFile() { return platform::ProgramFolder() + kRegistryFileName; }

template <typename Library>
class ControlLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept as the exact string given to dlopen, because the library is expected to register this
    // very path.
    path_ = QCoreApplication::applicationDirPath().toStdString() + "/" + Library::kControlFile;
    // RTLD_LOCAL keeps the exported names out of the global symbol scope; the libraries export the
    // same four names, which must not bind to one another.
    library_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A fatal failure here skips the test body but not TearDown, which is why the handle is
    // checked before closing.
    ASSERT_NE(library_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    if (library_) ::dlclose(library_);
  }
  template <typename F>
  F Entry(const char* name) {
    // A missing symbol comes back as null, so callers have to check the pointer before calling it.
    return reinterpret_cast<F>(::dlsym(library_, name));
  }
  std::string Section() const { return std::string("CLSID\\") + Library::kClassId; }

  std::string path_;
  void* library_ = nullptr;
};

using ControlLibraries = ::testing::Types<Vistagrid, Chronosel>;
TYPED_TEST_SUITE(ControlLibraryTest, ControlLibraries);

TYPED_TEST(ControlLibraryTest, ExportsTheFourEntryPointsAndRegistersItsPath) {
  // The fixture is a dependent base class, so its members need "this->", and "template" tells the
  // compiler that the angle bracket opens an argument list.
  auto reg = this->template Entry<RegisterFn>("DllRegisterServer");
  auto unreg = this->template Entry<RegisterFn>("DllUnregisterServer");
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(unreg, nullptr);
  ASSERT_NE(this->template Entry<ClassObjectFn>("DllGetClassObject"), nullptr);
  ASSERT_NE(this->template Entry<RegisterFn>("DllCanUnloadNow"), nullptr);
  EXPECT_EQ(reg(), kS_OK);
  EXPECT_EQ(platform::GetPrivateProfileString(this->Section(), "InprocServer32", "", 1024, RegistryFile()),
            this->path_);
  // Also cleans up: the registry file is shared by the tests here, and the outside-folder test
  // expects no entry for the class.
  EXPECT_EQ(unreg(), kS_OK);
  EXPECT_EQ(platform::GetPrivateProfileString(this->Section(), "InprocServer32", "", 1024, RegistryFile()), "");
}

TYPED_TEST(ControlLibraryTest, ClassObjectMakesControlsAndHoldsTheLibraryWhileOneLives) {
  auto getClass = this->template Entry<ClassObjectFn>("DllGetClassObject");
  auto canUnload = this->template Entry<RegisterFn>("DllCanUnloadNow");
  // A non-null start value makes it visible that a refused request clears the caller's pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClass("{00000000-0000-0000-0000-000000000000}", nullptr, &object), kCLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  // The class is known here but the interface is not, which has its own code, distinct from the
  // unknown class above.
  EXPECT_EQ(getClass(TypeParam::kClassId, "IDispatch", &object), kE_NOINTERFACE);
  EXPECT_EQ(getClass(TypeParam::kClassId, nullptr, nullptr), kE_POINTER);
  ASSERT_EQ(getClass(TypeParam::kLowerCaseClassId, kClassFactoryInterface, &object), kS_OK);
  auto* factory = static_cast<IControlClassObject*>(object);
  // Holding the class object alone does not keep the library busy; only live controls and locks
  // do.
  EXPECT_EQ(canUnload(), kS_OK);
  QWidget host;
  QWidget* control = factory->CreateInstance(&host);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->property("tavixClass").toString(), QString::fromLatin1(TypeParam::kControlClass));
  EXPECT_EQ(canUnload(), kS_FALSE);
  // Deleted explicitly while the host is still alive, which also removes it from the host's
  // children, so the host will not delete it again.
  delete control;
  EXPECT_EQ(canUnload(), kS_OK);
  factory->LockServer(true);
  EXPECT_EQ(canUnload(), kS_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(canUnload(), kS_OK);
}

TYPED_TEST(ControlLibraryTest, ALibraryOutsideTheModuleFolderIsNotRegistered) {
  // The built library lies in bin/, not in the tests' module folder.
  const std::string built = std::string(TAVIX_BIN_DIR) + "/" + TypeParam::kLinkedLibrary;
  // A different file from the copy SetUp opened, so this handle's entry point belongs to a second
  // mapping with its own location.
  void* library = ::dlopen(built.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto reg = reinterpret_cast<RegisterFn>(::dlsym(library, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg(), kSELFREG_E_CLASS);  // registration answers 0, SELFREG_E_TYPELIB or SELFREG_E_CLASS
  EXPECT_EQ(platform::GetPrivateProfileString(this->Section(), "InprocServer32", "", 1024, RegistryFile()), "");
  ::dlclose(library);
}

}  // namespace
}  // namespace tavix::com::test
