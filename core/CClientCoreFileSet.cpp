// The operator's configuration file set: export into a folder named after the operator,
// import from such a folder (all files or none), and removal of a deleted device from
// every per-device store of an operator's set.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "config/CClientConfig.h"
#include "config/FileNameRule.h"
#include "core/CClientCore.h"
#include "core/DevicePasswords.h"
#include "platform/Log.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

namespace fs = std::filesystem;

// The set, in its order; "DeviceKey.dat" travels beside it and is never copied over the
// program's own key.
const std::vector<std::string>& SetFiles() {
  // Names are matched exactly as spelled, so on a case-sensitive file system EMap.XML and emap.xml
  // are two different files. A name added here joins the export, the import's presence check and
  // its swap without further code.
  static const std::vector<std::string> files = {
      "UserLogin.ini",      "device.xml",         "decoderware.xml",      "VORN.xml",
      "AlarmEnable.xml",    "AlarmGlobal.xml",    "AlarmLink.xml",        "monitorscheme.xml",
      "RecordPlan.xml",     "VDCConfig.xml",      "AlarmRecordPlan.xml",  "AlarmInfoOutPutConfig.xml",
      "EMap.XML",           "AlarmLinkVideoOutput.xml",
  };
  return files;
}
constexpr const char* kKeyFileName = "DeviceKey.dat";
constexpr const char* kPictureFolder = "EMapImages";

// The size test leaves a lone "/" standing, so the root never turns into an empty path; "/a//"
// becomes "/a".
std::string WithoutTrailingSeparators(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// The error_code overload turns a missing or unreadable path into false where the other overload
// would throw. A link counts as what it points to.
bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// A fresh folder beside the operator's files, or empty.
std::string MakeScratchFolder(const std::string& operatorFolder, const char* stem) {
  // mkdtemp needs the six X's at the end and replaces them in place, so pattern holds the real
  // name afterwards. The folder sits inside the operator's own so that the later renames have no
  // file system boundary to cross.
  std::string pattern = JoinPath(operatorFolder, std::string(".") + stem + ".XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// One holder for the whole process, shared by SetFileSetCopyFault and CopyOne. It starts empty,
// which means real copying.
std::function<bool(const std::string&)>& CopyFault() {
  static std::function<bool(const std::string&)> fault;
  return fault;
}

bool CopyOne(const std::string& from, const std::string& to) {
  std::error_code ec;
  // A fault that answers true for the source path yields an I/O error without touching the target.
  if (CopyFault() && CopyFault()(from)) {
    ec = std::make_error_code(std::errc::io_error);
  } else {
    // Without overwrite_existing, a second export into the same folder would fail on the first
    // file already there.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  }
  if (ec) TAVIX_LOG_WARN(std::string("could not copy ") + from + " to " + to + ": " + ec.message());
  return !ec;
}

// An exported set holds the device passwords' key: its folders and files are the owner's
// alone. False when a mode could not be set.
bool KeepToOwner(const std::string& path) {
  std::error_code ec;
  const bool folder = fs::is_directory(path, ec);
  // A folder needs the execute bit to be entered, hence 0700 against 0600 for a file.
  bool kept = ::chmod(path.c_str(), folder ? 0700 : 0600) == 0;
  if (folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
      // chmod follows links, so a linked entry is skipped to leave the mode of its target alone.
      // The recursive call stands left of && so that one failure does not keep the remaining
      // entries from being handled.
      if (!entry.is_symlink(ec)) kept = KeepToOwner(entry.path().string()) && kept;
    }
  }
  if (!kept) TAVIX_LOG_WARN("could not keep " + path + " to its owner");
  return kept;
}

// A rename replaces a file already at the target and does not copy between file systems, so both
// ends must lie on the same one.
bool MoveOne(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) TAVIX_LOG_WARN(std::string("could not move ") + from + " to " + to + ": " + ec.message());
  return !ec;
}

}  // namespace

// The function receives the source path and returns true to make that copy fail; an empty function
// restores normal copying. It reaches only files copied through CopyOne, not the pictures, which
// go through CopyFolder.
void CClientCore::SetFileSetCopyFault(std::function<bool(const std::string&)> fails) {
  CopyFault() = std::move(fails);
}

// Works through the whole set even after a failure: a file that cannot be copied or restricted
// turns the result into -1, but the rest still go out. Files the operator does not have are
// skipped and are no error.
int CClientCore::ExportConfigFiles(const std::string& folderText) {
  if (folderText.empty()) return -1;
  std::string id = users_.CurrentUser().id;
  if (id.empty()) id = config_.SUser_ID;
  const std::string component = CleanFileName(id);
  // With an empty component the target would be the chosen folder itself, and KeepToOwner would
  // then change the modes of everything already in it.
  if (component.empty()) {
    TAVIX_LOG_WARN(std::string("export refused: the operator id gives no folder name"));
    return -1;
  }
  // For example "/backup/" and the component "op1" give "/backup/op1/".
  const std::string target = WithoutTrailingSeparators(folderText) + "/" + component + "/";
  if (MakeDirectoryPath(target) != 0 && !IsFolder(target)) return -1;
  if (!IsFolder(target)) return -1;
  // Done before the first copy, so that files do not arrive in a folder with wider modes. A
  // failure shows only in the result.
  int result = KeepToOwner(target) ? 0 : -1;

  const std::string source = config_.UserDataDir;
  for (const std::string& name : SetFiles()) {
    const std::string from = JoinPath(source, name);
    if (!IsRegularFile(from)) continue;
    const std::string to = JoinPath(target, name);
    // Each copy is made after the pass over the folder, so it needs its mode set separately.
    if (!CopyOne(from, to) || !KeepToOwner(to)) result = -1;
  }
  const std::string key = DeviceKeyFile(config_.ProgramDir);
  if (IsRegularFile(key)) {
    const std::string to = JoinPath(target, kKeyFileName);
    if (!CopyOne(key, to) || !KeepToOwner(to)) result = -1;
  }
  const std::string pictures = JoinPath(target, kPictureFolder);
  if (MakeDirectoryPath(pictures + "/") != 0 && !IsFolder(pictures)) result = -1;
  const std::string ownPictures = config_.Snapshot()->EMapImageDir;
  if (IsFolder(ownPictures) && CopyFolder(ownPictures, pictures) != 0) result = -1;
  if (IsFolder(pictures) && !KeepToOwner(pictures)) result = -1;
  if (result != 0) TAVIX_LOG_WARN(std::string("export into ") + target + " left files out");
  return result;
}

// Expects the operator-named folder itself, not its parent: what was exported to "/backup" is
// imported from "/backup/op1". Returns -1 for an empty path, -2 when the set was not replaced, and
// 0 once the swap is done, even if pictures or passwords then gave a warning.
int CClientCore::ImportConfigFiles(const std::string& folderText) {
  if (folderText.empty()) return -1;
  const std::string source = WithoutTrailingSeparators(folderText);
  const std::string operatorFolder = config_.UserDataDir;

  std::vector<std::string> present;
  for (const std::string& name : SetFiles()) {
    if (IsRegularFile(JoinPath(source, name))) present.push_back(name);
  }
  if (present.empty()) {
    TAVIX_LOG_WARN(std::string("import refused: ") + source + " holds no configuration file");
    return -2;
  }

  // Everything is copied beside the operator's files first; the set changes only when all
  // of it arrived.
  const std::string stage = MakeScratchFolder(operatorFolder, "import");
  if (stage.empty()) return -2;
  auto failStaged = [&stage] {
    DeletePathSilently(stage);
    return -2;
  };
  for (const std::string& name : present) {
    if (!CopyOne(JoinPath(source, name), JoinPath(stage, name))) return failStaged();
  }
  const std::string sourcePictures = JoinPath(source, kPictureFolder);
  const bool hasPictures = IsFolder(sourcePictures);
  if (hasPictures && CopyFolder(sourcePictures, JoinPath(stage, kPictureFolder)) != 0) return failStaged();
  platform::SecretKey foreignKey;
  const std::string foreignKeyFile = JoinPath(source, kKeyFileName);
  // A missing or unreadable key does not stop the import; foreignKey goes to
  // RewriteDeviceFilePasswords in either case.
  if (IsRegularFile(foreignKeyFile) && ReadDeviceKeyFile(foreignKeyFile, foreignKey) != platform::KeyFileResult::Ok) {
    TAVIX_LOG_WARN(std::string("import: the device key of ") + source + " cannot be read");
  }

  const std::string old = MakeScratchFolder(operatorFolder, "import-old");
  if (old.empty()) return failStaged();
  std::vector<std::string> movedOut;
  std::vector<std::string> movedIn;
  bool swapped = true;
  // Walks the full set, not just the files present in the source, so the operator ends up with
  // exactly the imported files. If the source holds only device.xml, an existing RecordPlan.xml is
  // moved out too and goes away with the old folder.
  for (const std::string& name : SetFiles()) {
    const std::string path = JoinPath(operatorFolder, name);
    if (!IsRegularFile(path)) continue;
    if (!MoveOne(path, JoinPath(old, name))) {
      swapped = false;
      break;
    }
    movedOut.push_back(name);
  }
  for (size_t i = 0; swapped && i < present.size(); ++i) {
    if (!MoveOne(JoinPath(stage, present[i]), JoinPath(operatorFolder, present[i]))) {
      swapped = false;
      break;
    }
    movedIn.push_back(present[i]);
  }
  if (!swapped) {
    // The new files must leave first, because they occupy the names the old ones return to. Only
    // moves that succeeded are listed, so nothing else is touched.
    for (const std::string& name : movedIn) MoveOne(JoinPath(operatorFolder, name), JoinPath(stage, name));
    for (const std::string& name : movedOut) MoveOne(JoinPath(old, name), JoinPath(operatorFolder, name));
    DeletePathSilently(old);
    return failStaged();
  }
  if (hasPictures) {
    // Pictures are copied over the existing folder after the swap and take no part in the
    // rollback.
    const std::string ownPictures = config_.Snapshot()->EMapImageDir;
    if (CopyFolder(JoinPath(stage, kPictureFolder), ownPictures) != 0) {
      TAVIX_LOG_WARN(std::string("import: not every picture reached ") + ownPictures);
    }
  }
  const std::string deviceFile = JoinPath(operatorFolder, "device.xml");
  // Runs after the swap, on device.xml in its final place. If the source had no device.xml, none
  // is left here and the step is skipped.
  if (IsRegularFile(deviceFile) && RewriteDeviceFilePasswords(deviceFile, foreignKey, config_.ProgramDir) < 0) {
    TAVIX_LOG_WARN(std::string("import: the device passwords of ") + deviceFile + " could not be rewritten");
  }
  // The previous set is kept until this point, where no step that could need it remains.
  DeletePathSilently(old);
  DeletePathSilently(stage);
  return 0;
}

// Returns 0 in each case, also for an unknown operator or a store that does not load; a file that
// fails to load is not written.
int CClientCore::RemoveDeviceEverywhere(const std::string& operatorId, const DeviceInfo& device) {
  std::string folder;
  if (operatorId == config_.SUser_ID) {
    folder = config_.ProgramDir;
  } else {
    const UserInfo user = users_.FindUser(operatorId);
    if (user.id.empty()) return 0;
    folder = config_.OperatorFolder(user.systemdir);
  }
  const int id = device.id;
  // Gives an empty string for a missing file, so the blocks below skip that store and do not load
  // or create it.
  auto existing = [&folder](const char* name) {
    const std::string path = JoinPath(folder, name);
    return IsRegularFile(path) ? path : std::string();
  };

  if (const std::string path = existing("AlarmRecordPlan.xml"); !path.empty()) {
    CAlarmRecordPlanStore store;
    if (store.LoadFile(path) == 0) store.RemoveDevice(id);
  }
  if (const std::string path = existing("AlarmInfoOutPutConfig.xml"); !path.empty()) {
    CAlarmInfoOutput store;
    if (store.LoadFile(path) == 0) store.RemoveDevice(id);
  }
  if (const std::string path = existing("RecordPlan.xml"); !path.empty()) {
    CRecordScheme store;
    if (store.LoadFile(path) == 0) store.RemoveDevice(id);
  }
  if (const std::string path = existing("monitorscheme.xml"); !path.empty()) {
    CMonitorSchemeStore store;
    if (store.Load(path) == 0) store.RemoveDevice(id);
  }
  if (const std::string path = existing("AlarmEnable.xml"); !path.empty()) {
    CAlarmEnableConfig store;
    if (store.Load(path) == 0) {
      store.RemoveDevice(std::to_string(id));
      // The store is a local object, so the removal has to be written back before it goes out of
      // scope.
      store.Save(path);
    }
  }
  if (const std::string path = existing("AlarmLink.xml"); !path.empty()) {
    CAlarmLinkConfig store;
    if (store.Load(path) == 0) {
      // The alarm links are keyed by channel, not by device, so each video channel and alarm input
      // is removed separately: 4 channels and 2 inputs make six keys. Policies and actions are
      // removed for video channels only.
      for (int channel = 0; channel < device.channelCount; ++channel) {
        const std::string key = std::to_string(MakeChannelKey(id, kChannelVideo, channel));
        store.RemoveDevice(key);
        store.RemoveCameraPolicies(key);
        store.RemoveCameraActions(key);
      }
      for (int input = 0; input < device.alarmInCount; ++input) {
        store.RemoveDevice(std::to_string(MakeChannelKey(id, kChannelAlarmIn, input)));
      }
      store.Save(path);
    }
  }
  return 0;
}

}  // namespace tavix
