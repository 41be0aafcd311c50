/*
 * Maps an operator record to its data folder and then fills or deletes that folder. Deletion and
 * preparation both turn the record's systemdir into a path through ResolveOperatorFolder, so they
 * act on the same place for the same record. Deletion runs through a chain of refusals first: an
 * empty reason from CheckOperatorFolderDeletion is the only way to the delete call. The caller
 * supplies the protected folders, for which ConfiguredFolders gathers the paths named in the
 * settings. Nothing is kept between calls; the state is the disk itself.
 */
#include "app/OperatorFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "config/CClientConfig.h"
#include "platform/Log.h"
#include "ui/base/FileUtils.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;

const char* const kDefaultFiles[] = {
    "AlarmEnable.xml", "AlarmGlobal.xml", "AlarmLink.xml",  "device.xml",  "monitorscheme.xml",
    "RecordPlan.xml",  "VDCConfig.xml",   "UserLogin.ini",  "decoderware.xml", "EMap.XML",
    "VORN.xml",        "AlarmRecordPlan.xml", "AlarmInfoOutPutConfig.xml",
};

// Names below the program folder that belong to the program, never to an operator.
const char* const kReservedNames[] = {"EMapImages", "Skin", "Language", "Record", "Picture", "Log", "logs"};

std::string Slashed(std::string path) {
  // Backslashes are turned first so that the loop below also strips a trailing one. A lone "/"
  // stays, since stripping it would turn the root into an empty path.
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The path with every existing level's links resolved; lexical for the rest.
fs::path Normal(const std::string& path) {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and appends the rest, so a folder
  // that is not there yet can still be compared.
  fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
  if (ec) return fs::path(path).lexically_normal();
  return resolved;
}

bool SamePath(const fs::path& a, const fs::path& b) {
  auto text = [](const fs::path& p) { return Slashed(p.string()); };
  return text(a) == text(b);
}

}  // namespace

std::string ResolveOperatorFolder(const std::string& programDir, const std::string& systemdir) {
  std::string dir = Slashed(systemdir);
  if (dir.empty()) return {};
  // "./" and ".\" also end up here, because Slashed has already cut them to ".". With program
  // folder "/p", "./op1" becomes "/p/op1" below.
  if (dir == ".") return Slashed(programDir);
  if (dir.rfind("./", 0) == 0) dir = JoinPath(Slashed(programDir), dir.substr(2));
  return Slashed(dir);
}

std::vector<std::string> ConfiguredFolders(const CClientConfig& config) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& text) {
    if (!text.empty()) out.push_back(text);
  };
  add(config.CapturePicDefalutDir);
  add(config.EMapImageDir);
  add(config.UserDataDir);
  std::string records = config.RecordDefalutDir;
  size_t start = 0;
  // The bound includes size() so that a trailing ';' ends cleanly: "a;b;" yields "a", "b" and an
  // empty last piece, which add drops.
  while (start <= records.size()) {
    const size_t end = records.find(';', start);
    add(records.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string CheckOperatorFolderDeletion(const std::string& programDir, const UserInfo& record,
                                        const std::vector<std::string>& protectedFolders) {
  // The id is later compared with a single path component, so separators and the dot names are
  // refused before any path is built.
  if (record.id.empty() || record.id == "." || record.id == ".." ||
      record.id.find_first_of("/\\") != std::string::npos) {
    return "the id is no folder name";
  }
  for (const char* name : kReservedNames) {
    if (record.id == name) return "the id is a reserved folder name";
  }
  const std::string folder = ResolveOperatorFolder(programDir, record.systemdir);
  if (folder.empty() || !fs::path(folder).is_absolute()) return "the data folder is not below the program folder";
  // Only the parent is resolved through links. The last component stays as written, since
  // resolving it would hide a link from the symlink_status test below.
  const fs::path lexical = fs::path(folder).lexically_normal();
  const fs::path program = Normal(Slashed(programDir));
  if (!SamePath(Normal(lexical.parent_path().string()), program)) {
    return "the data folder is not a direct sub-folder of the program folder";
  }
  if (lexical.filename().string() != record.id) return "the data folder is not named by the id";
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(lexical, ec);
  // A folder that does not exist passes both tests, which lets a record without a folder go
  // through.
  if (!ec && fs::is_symlink(status)) return "the data folder is a link";
  if (!ec && fs::exists(status) && !fs::is_directory(status)) return "the data folder is no folder";
  for (const std::string& other : protectedFolders) {
    const fs::path guarded = Normal(Slashed(other));
    if (SamePath(guarded, lexical)) return "a setting names the data folder";
    // A guarded folder inside the operator's folder protects it too.
    const std::string inside = Slashed(guarded.string());
    // The added "/" limits the match to whole names: "/p/op10/x" does not count as inside
    // "/p/op1".
    if (inside.rfind(Slashed(lexical.string()) + "/", 0) == 0) return "a setting names a folder inside it";
  }
  return {};
}

int DeleteOperatorFolder(const CClientConfig& config, const UserInfo& record,
                         const std::vector<std::string>& protectedFolders) {
  const std::string why = CheckOperatorFolderDeletion(config.ProgramDir, record, protectedFolders);
  if (!why.empty()) {
    TAVIX_LOG_WARN("user manager: the folder of operator \"" + record.id + "\" (" + record.systemdir +
                   ") is not deleted: " + why);
    return -1;
  }
  const std::string folder = ResolveOperatorFolder(config.ProgramDir, record.systemdir);
  return DeletePathSilently(folder) == 0 ? 0 : -2;
}

int PrepareOperatorFolder(const std::string& programDir, const std::string& systemdir) {
  const std::string folder = ResolveOperatorFolder(programDir, systemdir);
  if (folder.empty() || MakeDirectoryPath(folder + "/") != 0) return -1;
  const std::string source = Slashed(programDir);
  for (const char* name : kDefaultFiles) {
    std::error_code ec;
    const fs::path from = fs::path(JoinPath(source, name));
    if (!fs::is_regular_file(from, ec)) continue;
    const fs::path to = fs::path(JoinPath(folder, name));
    // symlink_status does not follow links, so even a link with no target counts as present and is
    // left alone.
    if (fs::exists(fs::symlink_status(to, ec))) continue;
    fs::copy_file(from, to, fs::copy_options::skip_existing, ec);
  }
  const std::string images = JoinPath(source, "EMapImages");
  std::error_code ec;
  // With a systemdir of "." both paths are the program folder, and the images would be copied onto
  // themselves.
  if (fs::is_directory(images, ec) && !SamePath(Normal(folder), Normal(source))) {
    if (MakeDirectoryPath(JoinPath(folder, "EMapImages/")) == 0) CopyFolder(images, JoinPath(folder, "EMapImages"));
  }
  return 0;
}

}  // namespace tavix
