/*
 * Finds the local help page for a request and opens it as a file URL. HelpTopicAddress does the
 * checking; ShowHelpTopic takes its empty result as a refusal and logs it.
 */
#include "ui/kit/ContextHelp.h"

#include <QUrl>
#include <cctype>
#include <filesystem>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/ShellOpen.h"

namespace fs = std::filesystem;

namespace tavix::ui {
namespace {

std::string FileAddress(const fs::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

bool IsCompiledHelpFile(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // toupper is undefined for negative char values, hence the unsigned cast.
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".CHM";
}

std::string HelpTopicAddress(const std::string& helpFile, const std::string& page) {
  std::error_code error;
  const fs::path file(helpFile);
  if (helpFile.empty() || !fs::exists(file, error)) return {};
  if (page.empty()) return FileAddress(file);
  const fs::path folder = fs::is_directory(file, error) ? file : file.parent_path() / file.stem();
  const fs::path target = (folder / page).lexically_normal();
  // Normalizing has resolved any "..", so ../x.htm is refused here, as is an absolute page path
  // elsewhere, which replaces the folder when joined.
  if (!platform::IsPathInside(fs::absolute(target, error).string(), fs::absolute(folder, error).string())) return {};
  if (fs::is_regular_file(target, error)) return FileAddress(target);
  // A help path naming a folder has no file to fall back on, so a missing page gives an empty
  // address.
  return fs::is_regular_file(file, error) ? FileAddress(file) : std::string();
}

bool ShowHelpTopic(const std::string& helpFile, const std::string& page) {
  const std::string address = HelpTopicAddress(helpFile, page);
  if (address.empty()) {
    TAVIX_LOG_WARN("no help page " + page + " in " + helpFile);
    return false;
  }
  return platform::ShellOpen(address);
}

}  // namespace tavix::ui
