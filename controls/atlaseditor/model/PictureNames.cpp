/*
 * Judges picture names by their text alone and turns a URL into a cache path, without touching
 * disk or network. PictureCachePath joins PictureCacheFolder and PictureCacheName, which applies
 * IsPlainPictureName to the last part of the URL; a refused name makes the whole path empty, so
 * callers must test for that.
 */
#include "controls/atlaseditor/model/PictureNames.h"

#include <cctype>

namespace tavix::atlaseditor {
namespace {

std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool ContainsAfterStart(const std::string& text, const char* part) {
  const size_t at = text.find(part);
  return at != std::string::npos && at > 0;
}

}  // namespace

int GetPictureType(const std::string& name) {
  const std::string upper = Upper(name);
  if (ContainsAfterStart(upper, ".BMP")) return kPictureBmp;
  if (ContainsAfterStart(upper, ".ICO")) return kPictureIcon;
  if (ContainsAfterStart(upper, ".JPG") || ContainsAfterStart(upper, ".JPEG")) return kPictureJpeg;
  if (ContainsAfterStart(upper, ".GIF")) return kPictureGif;
  return kPictureOther;
}

bool IsMapPictureFormat(const std::string& format) {
  const std::string upper = Upper(format);
  return upper == "BMP" || upper == "ICO" || upper == "JPEG" || upper == "JPG" || upper == "GIF";
}

// This matches anywhere in the name, while PictureCacheName wants it at the start, so a name can
// look like a URL and still get no cache name.
bool LooksLikeUrl(const std::string& name) { return Upper(name).find("HTTP://") != std::string::npos; }

bool IsPlainPictureName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative and being
    // refused as control characters where char is signed.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

std::string PictureCacheName(const std::string& url) {
  if (Upper(url).rfind("HTTP://", 0) != 0) return {};
  // A URL ending in "/" leaves an empty part here, which is refused.
  const std::string name = url.substr(url.rfind('/') + 1);
  return IsPlainPictureName(name) ? name : std::string();
}

std::string PictureCacheFolder(const std::string& mapsFolder) {
  std::string folder = mapsFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "tmp/";
}

std::string PictureCachePath(const std::string& mapsFolder, const std::string& url) {
  const std::string name = PictureCacheName(url);
  return name.empty() ? std::string() : PictureCacheFolder(mapsFolder) + name;
}

}  // namespace tavix::atlaseditor
