#pragma once
// Files of the picture library: the checks of a chosen picture, the names the library gives
// its files, the preview, and a copy that lands only when the whole change succeeded.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <string>

namespace tavix::atlaseditor {

constexpr int64_t kMaxPictureBytes = 4194304;   // 4 MiB
constexpr size_t kMaxPicturePathBytes = 256;
constexpr size_t kMaxPictureNameBytes = 63;
constexpr size_t kMaxPictureDescriptionBytes = 64;
constexpr size_t kMaxUploadUrlChars = 255;

// The part after the last "/"; the extension of a file name from its last "." on ("" when
// it has none or the dot is its first character).
std::string FileNameOf(const std::string& path);
std::string ExtensionOf(const std::string& fileName);
std::string UpperAscii(const std::string& text);

// A JPEG picture's name: something, then ".jpg" or ".jpeg" at its end, in any letter case.
bool HasJpegExtension(const std::string& fileName);
// The same for ".bmp".
bool HasBmpExtension(const std::string& fileName);
// The size of a regular file; -1 when it is not one or cannot be read.
int64_t PictureFileSize(const std::string& path);

// True when both name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// The file name of a new picture: "%d_%d_%d%s" of the shown map's id, the picture's id, the
// running number and the extension, upper-cased; of a changed one "%d_%d%s" of the shown
// map's id, the picture's id and the extension, upper-cased.
std::string NewPictureFileName(int32_t mapId, int32_t pictureId, int number, const std::string& extension);
std::string ChangedPictureFileName(int32_t mapId, int32_t pictureId, const std::string& extension);

// A local picture of a type the editor loads (by its name: bitmap, icon, JPEG, GIF), scaled
// to the size; a null image for a URL, another type, a missing or undecodable file, or an
// empty size.
QImage LoadPreviewPicture(const std::string& path, const QSize& size);

// A copy of a file into a target that takes effect only on Commit: Stage copies the source
// into a hidden file beside the target; Commit puts it in place (keeping what stood there
// until Finish); Rollback undoes either step. Destroying a staged copy that was not
// finished rolls it back.
class CStagedFile {
 public:
  CStagedFile() = default;
  ~CStagedFile();
  CStagedFile(const CStagedFile&) = delete;
  CStagedFile& operator=(const CStagedFile&) = delete;

  // False when the source cannot be read whole, is larger than the largest picture, or the
  // copy cannot be written (nothing is left behind then).
  bool Stage(const std::string& source, const std::string& target);
  // The staged copy before Commit, the target after it.
  const std::string& Path() const { return committed_ ? target_ : staged_; }
  const std::string& Target() const { return target_; }
  bool Commit();
  void Rollback();
  // Forgets the earlier file of the target: the change stays.
  void Finish();

 private:
  std::string target_;
  std::string staged_;
  std::string backup_;  // the target's earlier file while committed, "" when there was none
  bool committed_ = false;
  bool active_ = false;
};

}  // namespace tavix::atlaseditor
