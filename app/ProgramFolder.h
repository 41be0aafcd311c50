#pragma once
// The program folder at start: created when missing (owner-only) and seeded with the
// operator's settings files that ship with the program, each copied only when the folder
// lacks it, so a later start never overwrites what the operator saved. Shipped read-only
// files (skins, language files, sounds) are not copied: the program finds them in the
// module folder's resources/.
#include <string>
#include <vector>

namespace tavix {

// The shipped files seeded into a new program folder.
const std::vector<std::string>& SeededSettingsFiles();

// Creates the folder and seeds it from the resources folder. False with the reason in
// error when the folder cannot be made or a seed file cannot be copied; nothing already
// in the folder is changed either way.
bool PrepareProgramFolder(const std::string& programFolder, const std::string& resourcesFolder, std::string& error);

}  // namespace tavix
