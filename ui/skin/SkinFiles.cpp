/*
 * Opens one accessor per listed name, kept at the same index as the name, so a lookup is a linear,
 * case-sensitive search ending in a pathless accessor.
 */
#include "ui/skin/SkinFiles.h"

#include "ui/base/FileUtils.h"

namespace tavix {

SkinFiles::SkinFiles(const std::string& skinFileFolder, const std::string& mainIniPath) : mainIni_(mainIniPath) {
  for (size_t i = 0; i < kSkinFileNames.size(); ++i) files_[i] = SkinIni(JoinPath(skinFileFolder, kSkinFileNames[i]));
}

const SkinIni& SkinFiles::File(const std::string& fileName) const {
  for (size_t i = 0; i < kSkinFileNames.size(); ++i) {
    if (fileName == kSkinFileNames[i]) return files_[i];
  }
  return none_;
}

}  // namespace tavix
