#pragma once
// Everyday file work: existence checks with an optional error box, sizes and free disk
// space, path splitting and joining, folder chains, storage folders, listing and copying
// folder trees. No state is kept.
//
// Paths are UTF-8 and '/'-separated; where a path is split, '\' counts as a separator too,
// since stored paths may use it. Results follow the 0 / -1 / -2 style: 0 success, -1 bad
// or missing input, -2 an operation that failed.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix {

// With checkFlag 1: 1 when the path exists (file or folder); otherwise shows the message
// (error icon) when it is not empty and returns 0. Any other flag ignores the path: 0.
int FileExists(int checkFlag, const std::string& path, const std::string& message);

// FileExists for JoinPath(folder, fileName); an empty folder is the module folder.
int FileExistsInFolder(const std::string& fileName, const std::string& folder, const std::string& message);

// The length of a regular file (64-bit); 0 when it is missing, not a regular file, or
// cannot be opened for reading.
int64_t GetFileSizeOfPath(const std::string& path);

// 0 when the file existed and was deleted, -1 when nothing is at the path, -2 when
// deleting failed (a folder is not deleted: -2). A symbolic link is removed itself.
int DeleteFileIfExists(const std::string& path);

// Deletes files and whole folder trees without asking. Symbolic links are never followed:
// a link is removed itself. The whole list is refused (-1, nothing deleted) when any path
// is empty, relative, or the root folder ("/" or anything that normalises to it). A path
// that does not exist counts as deleted. 0 when everything is gone, -2 when a deletion
// failed (the other paths are still deleted).
int DeletePathSilently(const std::vector<std::string>& paths);
int DeletePathSilently(const std::string& path);

// Free and total space of the file system holding the path, in bytes: available to this
// user, total size, total free. 0 on success; -1 on failure (the outs are then 0).
int GetDiskSpace(const std::string& path, uint64_t& availableToCaller, uint64_t& total, uint64_t& totalFree);

// Total free bytes of the file system holding the path (not limited by reserved blocks);
// 0 on failure.
uint64_t GetDiskFreeBytes(const std::string& path);

// Files here carry no version resource, so the version is a marker in the file's bytes:
// the first occurrence, within the first 64 MiB, of "TAVIX_FILE_VERSION=" directly followed
// by "<major>.<minor>" (decimal, each 0 to 65535, not followed by another digit) gives
// "%d.%02d" of the two numbers ("TAVIX_FILE_VERSION=6.1" gives "6.01"). A marker without a
// valid number is skipped. Empty when there is none or the file cannot be read.
std::string GetFileVersionString(const std::string& path);

// The running executable, its folder (ending '/'), and the folder the program writes to.
std::string GetModulePath();
std::string GetModuleFolder();
std::string GetProgramFolder();

// The folder part up to and including the last separator ('/' or '\'); empty when none.
std::string GetFolderOfPath(const std::string& path);
// The part after the last separator (the whole text when there is none).
std::string GetFileNameOfPath(const std::string& path);

// The "drive" of a path: the mount point of the file system that holds it ("/",
// "/mnt/rec"; no trailing '/' except for "/"). Empty for an empty or relative path, or
// when no part of the path exists.
std::string GetPathDrive(const std::string& path);

// The folder, one '/' unless it is empty or already ends with '/' or '\', then the name.
// An empty folder gives the name alone; an empty name the folder with its separator.
std::string JoinPath(const std::string& folder, const std::string& name);
// The two texts one after the other.
std::string JoinTexts(const std::string& first, const std::string& second);

// Creates, level by level, every folder named before the last separator ('/' or '\'):
// "/x/y/" creates /x and /x/y, "/x/y" only /x. The first part (empty for an absolute path)
// is taken as existing. -1 when the path has fewer than two separators, is longer than
// PATH_MAX - 1 bytes (nothing is created), a part exists as something other than a folder,
// or a folder cannot be created; else 0.
int MakeDirectoryPath(const std::string& path);

// Both folders lose surrounding white space and trailing '/' or '\', then get one '/'
// (the preferred one only when not empty). The preferred folder is returned when it is not
// empty and MakeDirectoryPath can create it; otherwise the fallback. The result always
// ends with one '/'.
std::string PrepareFolder(const std::string& preferred, const std::string& fallback);

// Appends the names (without folder) of every file below the folder, descending into
// sub-folders but not into symbolically linked ones. Returns 0.
int ListFolderFiles(const std::string& folder, std::vector<std::string>& names);

// Copies the source folder's tree into the target folder (created when missing), replacing
// existing target files. Trailing separators of both are ignored. The source is never
// changed and no link is followed: a symbolic link is recreated as a link. -1 when either
// folder is empty or not absolute, or the target is the source or lies inside it. 0 only
// when everything was copied; otherwise -2 (what can be copied still is; the first failure
// is logged).
int CopyFolder(const std::string& source, const std::string& target);

// Copies each source file into the target folder under its own name. Per entry: a missing
// source gives -1, a failed copy -2 (with failIfExists an existing target file fails).
// Every entry is tried; 0 when all were copied, else the code of the last failure.
int CopyFilesToFolder(const std::string& targetFolder, const std::vector<std::string>& sourcePaths, bool failIfExists);

// Copies each named file of the source folder to the same name in the target folder;
// results as CopyFilesToFolder.
int CopyFileList(const std::string& sourceFolder, const std::string& targetFolder,
                 const std::vector<std::string>& names, bool failIfExists);
int CopyFileArray(const std::string& sourceFolder, const std::string& targetFolder, const std::string* names,
                  int count, bool failIfExists);

}  // namespace tavix
