#pragma once
// What the picture manager and its picture editor need of the editor panel and its
// control: the e-map document whose picture library they change, the panel's picture
// records (listed for the manager, then added, removed and changed one at a time), the
// map on the canvas, and the control's upload URL, file root and running picture number.
// The panel implements it; everything runs on the control's UI thread.
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::emap {
class XMLMapParser;
}

namespace tavix::atlaseditor {

// One row of the picture manager's list: one picture of the library.
struct PICITEM {
  int32_t id = 0;            // the picture's id, also its image id in the e-map document
  std::string name;          // at most 63 bytes
  std::string title;         // at most 63 bytes
  std::string fileName;      // the picture's file in the maps folder
  std::string description;   // at most 64 bytes
  uint8_t inModuleMaps = 0;  // 1: a copy lies in the control's own maps folder
  std::string sourcePath;    // where the file was taken from; empty for listed pictures
};

// Operations of IPictureLibraryHost::EditPicture.
enum PictureOperation : int { kPictureAdd = 0, kPictureRemove = 1, kPictureModify = 2 };

class IPictureLibraryHost {
 public:
  virtual ~IPictureLibraryHost() = default;

  // The control's e-map document; null when the control has none (nothing can be added).
  virtual emap::XMLMapParser* MapDocument() = 0;
  // One entry per picture record of the panel, in the panel's order (FillPictureList):
  // id, name, title, file name, description and the in-module flag; no source path.
  virtual std::vector<PICITEM> FillPictureList() = 0;
  // The panel's picture operation (EditPicture): add (the picture's file is in place, the
  // panel takes the record in and tells the host), remove (the panel refuses, with its own
  // message, a picture that a map still uses) or modify. False when the panel refuses;
  // the manager then changes nothing.
  virtual bool EditPicture(const PICITEM& entry, int operation) = 0;
  // After the manager's OK: the panel rebuilds its picture tree, then shows its current map
  // again.
  virtual void FillPictureTree() = 0;
  virtual void RefreshCurrentMap() = 0;
  // The id of the map the panel shows; 0 when none.
  virtual int32_t CurrentMapId() const = 0;
  // The control's upload URL (HttpUrl, SetImgUpLoadURL): pictures are uploaded when it
  // contains "http" or "HTTP", else kept locally.
  virtual std::string UploadUrl() const = 0;
  // The control's file root (SetFileRootPath): the folder pictures are copied to locally.
  virtual std::string FileRootPath() const = 0;
  // The control's running number of added pictures: 1 for the first one added while the
  // control is loaded, then 2, 3 ... (each call takes the next).
  virtual int NextPictureNumber() = 0;
};

}  // namespace tavix::atlaseditor
