#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <clocale>

namespace fs = std::filesystem;

namespace tavix::test {
namespace {
fs::path g_root;
std::atomic<int> g_counter{0};
}  // namespace

void SetUpTestEnvironment() {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  // Offscreen unless a run under a display server asks for another platform.
  const char* platform = std::getenv("TAVIX_TEST_QPA");
  setenv("QT_QPA_PLATFORM", platform != nullptr && *platform ? platform : "offscreen", 1);
  // No test plays or captures sound on the host: tests that check sound install fakes.
  setenv("TAVIX_SOUND_DEVICE", "none", 1);

  std::string base = "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
  std::string templ = base + "/tavix-test-XXXXXX";
  if (char* made = mkdtemp(templ.data())) {
    g_root = made;
  } else {
    g_root = fs::temp_directory_path() / ("tavix-test-" + std::to_string(getpid()));
    fs::create_directories(g_root);
  }
  fs::create_directories(g_root / "home");
  fs::create_directories(g_root / "config");
  fs::create_directories(g_root / "tavix");
  fs::create_directories(g_root / "runtime");
  fs::permissions(g_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("HOME", (g_root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
  setenv("TAVIX_HOME", (g_root / "tavix").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (g_root / "runtime").c_str(), 1);
}

void TearDownTestEnvironment() {
  if (g_root.empty()) return;
  std::error_code ec;
  fs::remove_all(g_root, ec);
}

fs::path TestRoot() { return g_root; }

fs::path MakeTempDir(const std::string& stem) {
  fs::path dir = g_root / (stem + "-" + std::to_string(++g_counter));
  fs::create_directories(dir);
  return dir;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path ArtifactDir() {
  fs::path dir;
  if (const char* a = std::getenv("TAVIX_ARTIFACTS"); a && *a) {
    dir = a;
  } else {
    dir = fs::current_path() / "Testing" / "artifacts";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

}  // namespace tavix::test

// Sanitizer defaults for test processes (used only in sanitizer builds).
// intercept_tls_get_addr=0: the runtime of gcc 12 (up to gcc 13 and LLVM 16) takes a
// dynamic TLS block (a loaded library's thread_local, the proxy's plug-ins say) that
// happens to start 16 bytes into a page for one with an old glibc header, reads a range
// from the words before it, and LeakSanitizer's tracer dies on it at exit ("Tracer caught
// signal 11"): by chance, more often the more such blocks a process makes.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0";
}
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
