#pragma once
// Map picture names: the picture type a name announces, whether it is a URL to fetch, and
// the cache file a fetched picture goes to. Names that could reach outside their folder are
// refused before anything is opened or connected.
#include <string>

namespace tavix::atlaseditor {

enum PictureType : int { kPictureBmp = 0, kPictureIcon = 1, kPictureJpeg = 2, kPictureGif = 3, kPictureOther = 4 };

// By the upper-cased name containing ".BMP", ".ICO", ".JPG"/".JPEG", ".GIF" after its first
// character, in that order; anything else is kPictureOther (never loaded).
int GetPictureType(const std::string& name);

// Whether a decoder's format name (as Qt's image reader reports it from the content) is one
// of the map picture kinds: "bmp", "ico", "jpeg"/"jpg", "gif" (any case). A picture of
// another kind under an admitted name (a PNG named ".jpg") is not taken.
bool IsMapPictureFormat(const std::string& format);

// True when the name contains "http://" in any letter case.
bool LooksLikeUrl(const std::string& name);
// The file name a fetched URL is cached under: the part after its last "/". Empty (refused)
// unless the URL starts with "http://" (any case) and that part is a plain file name.
std::string PictureCacheName(const std::string& url);
// The cache folder below a maps folder ("<maps>tmp/") and the file a URL is cached in;
// empty for a refused URL.
std::string PictureCacheFolder(const std::string& mapsFolder);
std::string PictureCachePath(const std::string& mapsFolder, const std::string& url);

// A picture name of a document: not empty, no "/" or "\", no "..", no control character.
bool IsPlainPictureName(const std::string& name);

}  // namespace tavix::atlaseditor
