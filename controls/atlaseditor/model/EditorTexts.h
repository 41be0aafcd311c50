#pragma once
// Process-wide services of the editor control: the language file with its translated texts,
// and the folders in which the control keeps map pictures. UI thread only.
#include <string>

namespace tavix::atlaseditor {

// The language file: an INI file whose section String maps English texts to translations.
void SetLangFile(const std::string& path);
std::string GetLangFile();
// The translation of the key; the key itself when the file, the key or its value is missing.
std::string LoadLangText(const std::string& key);

// The folder of the loaded maps' pictures.
void SetMapsFolder(const char* folder);  // null counts as empty
// useOwn: the control's own maps folder (its folder followed by "maps/"); else the maps
// folder as set. The folder is created when it can be; the text is returned either way.
std::string GetMapsFolder(bool useOwn);
// The control's own folder, ending with '/'; by default <program folder>/atlaseditor/.
void SetControlFolder(const std::string& folder);
std::string GetControlFolder();

// 1 when the folder exists or was created with every missing parent, 0 when creating
// failed, the path is null or empty, or a part of it is not a folder.
int MakeDirectories(const char* path);

}  // namespace tavix::atlaseditor
