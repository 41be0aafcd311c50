/*
 * Puts a thin layer between SQLite and its default VFS that can make chosen file operations fail.
 * Install fills the two method tables and registers the layer; from then on Open wraps each real
 * file in a FaultFile, and the file methods forward to that real file. Open, Read, Write, Truncate
 * and Sync first ask ShouldFail, which Arm and Disarm steer through atomic globals shared by all
 * connections. Closing, locking and the other calls are forwarded without being counted.
 */
#include "tests/config/SqliteFaultVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace tavix::test {

namespace {

// The VFS that was the default before Install. The forwarding functions use it without a check, so
// Install has to run first.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
std::atomic<int64_t> g_calls{0};
std::atomic<int64_t> g_failAt{0};
std::atomic<int64_t> g_failures{0};
std::atomic<bool> g_sticky{false};

// SQLite sees only the base member. It must stay first, because the methods cast the sqlite3_file
// pointer back to a FaultFile. The real file lies in the same block of memory, right behind this
// struct, so it is not freed separately.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

// Decides the fate of one counted call. With failAt 3, calls 1 and 2 pass and call 3 fails; call 4
// passes again unless sticky is set. While failAt is 0 or less, the counter stands still.
bool ShouldFail() {
  const int64_t failAt = g_failAt.load();
  if (failAt <= 0) return false;
  const int64_t n = ++g_calls;
  const bool fail = g_sticky.load() ? n >= failAt : n == failAt;
  if (fail) ++g_failures;
  return fail;
}

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

// A real file without methods was not opened, so there is nothing to close.
int Close(sqlite3_file* file) { return Real(file)->pMethods ? Real(file)->pMethods->xClose(Real(file)) : SQLITE_OK; }
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (ShouldFail()) return SQLITE_IOERR_READ;
  return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (ShouldFail()) return SQLITE_IOERR_WRITE;
  return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (ShouldFail()) return SQLITE_IOERR_TRUNCATE;
  return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
  if (ShouldFail()) return SQLITE_IOERR_FSYNC;
  return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Real(file)->pMethods->xFileSize(Real(file), size); }
int Lock(sqlite3_file* file, int level) { return Real(file)->pMethods->xLock(Real(file), level); }
int Unlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) {
  return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  // SQLite calls xClose after a failed open too if pMethods is set. Null tells it that there is
  // nothing to close, which holds for the injected failure below.
  wrapper->base.pMethods = nullptr;
  // Points just past the wrapper, into the extra room that szOsFile asks SQLite to allocate.
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  if (ShouldFail()) return SQLITE_CANTOPEN;
  int rc = g_real->xOpen(g_real, name, wrapper->real, flags, outFlags);
  // Depends on the real methods and not on rc: if the real open failed but still wants a close,
  // SQLite must be able to reach it through the wrapper.
  if (wrapper->real->pMethods) wrapper->base.pMethods = &g_methods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_real->xFullPathname(g_real, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

void SqliteFaultVfs::Install() {
  // A second run would find this wrapper as the default VFS and store it in g_real, and each call
  // would then forward to itself without end.
  static std::once_flag once;
  std::call_once(once, [] {
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_methods, 0, sizeof g_methods);
    g_methods.iVersion = 1;  // no shared memory or memory mapping: rollback journal only
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 of the structure is the one that adds xCurrentTimeInt64; with 1, SQLite would not
    // use that entry.
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file. With 8-byte pointers the wrapper takes 16,
    // followed by whatever the real VFS needs.
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "tavix-fault";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes it the default, so code that opens a database without naming a VFS goes through
    // it.
    sqlite3_vfs_register(&g_vfs, 1);
  });
}

// The threshold is stored last, so starting from the disarmed state no call is counted before the
// counters are back at 0.
void SqliteFaultVfs::Arm(int64_t failAt, bool sticky) {
  g_calls = 0;
  g_failures = 0;
  g_sticky = sticky;
  g_failAt = failAt;
}

// Leaves both counters alone, so a test can disarm first and read Calls and Failures afterwards.
void SqliteFaultVfs::Disarm() { g_failAt = 0; }

int64_t SqliteFaultVfs::Calls() { return g_calls.load(); }
int64_t SqliteFaultVfs::Failures() { return g_failures.load(); }

}  // namespace tavix::test
