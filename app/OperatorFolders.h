#pragma once
// The data folders of the user manager's operators: preparing one on save, and deleting
// the folder of a deleted operator only after it proved to be that operator's own.
#include <string>
#include <vector>

#include "config/UserInfo.h"

namespace tavix {

class CClientConfig;

// The folder of a systemdir: a leading "./" or ".\" stands for the program folder; '\'
// becomes '/'; no trailing separator. Empty for an empty systemdir.
std::string ResolveOperatorFolder(const std::string& programDir, const std::string& systemdir);

// Folders that are never deleted as an operator's folder: the picture, recording and
// e-map folders the settings name, and the current operator's folder.
std::vector<std::string> ConfiguredFolders(const CClientConfig& config);

// Empty when the record's folder may be deleted: its systemdir resolves to a direct
// sub-folder of the program folder named exactly by the id, the id is no reserved name,
// the folder is no link and none of the protected folders. Otherwise the reason.
std::string CheckOperatorFolderDeletion(const std::string& programDir, const UserInfo& record,
                                        const std::vector<std::string>& protectedFolders);

// Deletes the record's folder after the check; a refusal is logged and deletes nothing.
// 0 deleted (or nothing there), -1 refused, -2 the deletion failed.
int DeleteOperatorFolder(const CClientConfig& config, const UserInfo& record,
                         const std::vector<std::string>& protectedFolders);

// Creates the record's folder with the program folder's default files (never overwriting)
// and a copy of its "EMapImages". 0, or -1 when the folder cannot be made.
int PrepareOperatorFolder(const std::string& programDir, const std::string& systemdir);

}  // namespace tavix
