#pragma once
// Map pictures of the editor: a local file or an HTTP picture fetched into the cache folder
// below the control's maps folder, decoded by Qt into an RGB image, and scaled copies for
// the overview. Every refusal is logged with its reason and gives a null image.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <string>

namespace tavix::atlaseditor {

// Limits of a decoded picture: pictures larger than this are refused before decoding.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int kMaxPictureMegabytes = 256;

// Why the last load on this thread failed; empty after a success.
const std::string& LastPictureError();

// Decodes picture bytes of the type (PictureType of the name); null for kPictureOther,
// undecodable or oversized data.
QImage DecodeMapPicture(const QByteArray& bytes, int type);
// Loads a picture by file path or "http://" URL (fetched into <maps>/tmp/ first, waitMs
// bounding the fetch).
QImage LoadMapPicture(const std::string& nameOrUrl, int waitMs = 5000);
// The source stretched to the size (copied unchanged when the sizes agree); false, target
// unchanged, for an empty source or size.
bool CopyBitmapScaled(const QImage& source, QImage* target, QSize size);

}  // namespace tavix::atlaseditor
