/*
 * Makes sure the program folder exists and holds its settings files before they are used.
 * PrepareProgramFolder walks the list from SeededSettingsFiles and stops at the first failure,
 * leaving the reason in error.
 */
#include "app/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tavix {

const std::vector<std::string>& SeededSettingsFiles() {
  static const std::vector<std::string> files = {"Tavix_Config.ini"};
  return files;
}

bool PrepareProgramFolder(const std::string& programFolder, const std::string& resourcesFolder, std::string& error) {
  error.clear();
  if (programFolder.empty()) {
    error = "no program folder: neither TAVIX_HOME nor a home folder is known";
    return false;
  }
  std::error_code ec;
  const fs::path folder(programFolder);
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      error = "cannot create the program folder " + programFolder + (ec ? ": " + ec.message() : std::string());
      return false;
    }
    // Reached only for a folder created just now; the permissions of an existing folder are left
    // as they are.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  for (const std::string& name : SeededSettingsFiles()) {
    const fs::path target = folder / name;
    const fs::path source = fs::path(resourcesFolder) / name;
    if (fs::exists(fs::symlink_status(target, ec)) || !fs::is_regular_file(source, ec)) continue;
    // The copy is built under a second name, such as "Tavix_Config.ini.seed", and renamed when
    // complete. A start broken off midway thus leaves no half-written target that later starts
    // would take for the operator's file.
    const fs::path partial = folder / (name + ".seed");
    fs::remove(partial, ec);
    if (!fs::copy_file(source, partial, ec) || ec) {
      error = "cannot seed " + target.string() + (ec ? ": " + ec.message() : std::string());
      fs::remove(partial, ec);
      return false;
    }
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    // The shipped copy may be read-only; the operator's copy is written by the program.
    fs::rename(partial, target, ec);
    if (ec) {
      error = "cannot seed " + target.string() + ": " + ec.message();
      fs::remove(partial, ec);
      return false;
    }
  }
  return true;
}

}  // namespace tavix
