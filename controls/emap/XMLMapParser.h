#pragma once
// The e-map document: one root map with its tree of child maps and placed items, and the
// picture library the maps use as backgrounds. Both map controls read and print it.
//
// Results: 0; -101 a null argument; -102 the text or file does not load or parse, there is
// no `MapInfo` or `Maps`, a picture is not stored, or the printed text does not fit; -201 no
// `Images`; -202 a required attribute missing. The error text tells the last failure and is
// never cleared by a successful call.
//
// A required attribute missing inside a map does not fail the load (callers rely on
// getting the rest of the document): that map's remaining items and child maps are not
// read, IsPartialLoad() is true and the error text names the attribute and the map.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/emap/EmapFields.h"
#include "controls/emap/NodeCollection.h"

namespace tavix::emap {

class XMLMapItem;

struct XMLImage {
  virtual ~XMLImage() = default;
  int32_t id = 0;
  FixedText<63> name;
  FixedText<63> title;
  FixedText<63> image;  // file name under the image root
};

// Result codes of the document.
enum XMLMapResult : int {
  kMapOk = 0,
  kMapInvalidParam = -101,
  kMapLoadFailed = -102,
  kMapNoRootPath = -201,
  kMapNoAttribute = -202,
};

// Error texts.
inline constexpr const char* kMapErrInvalidParam = "Invalid Param";
inline constexpr const char* kMapErrLoadFile = "Load File Failed";
inline constexpr const char* kMapErrParse = "Document Parse Data Failed, Maybe Invalid XML Format";
inline constexpr const char* kMapErrNoRootPath = "Not Found Root Path";
inline constexpr const char* kMapErrNoAttribute = "Not Found Attribute=[%s]";
inline constexpr const char* kMapErrPartial = "Not Found Attribute=[%s] in Map=[%d], Map Partly Loaded";
inline constexpr const char* kMapErrToString = "Document to String Failed";

class XMLMapParser {
 public:
  XMLMapParser();
  virtual ~XMLMapParser();
  XMLMapParser(const XMLMapParser&) = delete;
  XMLMapParser& operator=(const XMLMapParser&) = delete;

  // Both empty the document first (except for a null argument) and then read it.
  int LoadFromFile(const char* path);
  int LoadFromString(const char* text);
  // Prints the document into the buffer, NUL-terminated, when the text and its NUL take
  // fewer bytes than bufferSize (the last byte is never written); outLength gets the text's
  // length. Nothing in the document changes.
  int SaveToString(char* buffer, size_t bufferSize, size_t* outLength);
  // The printed document.
  std::string ToText() const;

  const char* GetErrorText() const { return errorText_.c_str(); }
  // True when the last load left part of a map unread (see above).
  bool IsPartialLoad() const { return partialLoad_; }

  const char* GetImageRoot() const { return imageRoot_.c_str(); }
  void SetImageRoot(const char* root) { imageRoot_ = root; }

  bool HasMap(int32_t id) const { return maps_.Has(id); }
  XMLMapItem* FindMap(int32_t id) const { return maps_.Find(id); }
  // A root map (no parent) stored under the id, replacing one held there; null for a null
  // linkPos.
  XMLMapItem* AddMap(int32_t id, const char* linkPos);
  int RemoveMap(int32_t id);  // 0 also when there is none
  void ClearMaps();
  XMLMapItem* FirstMap();
  XMLMapItem* NextMap();
  const NodeCollection<int32_t, XMLMapItem>& maps() const { return maps_; }

  bool HasImage(int32_t id) const { return images_.Has(id); }
  XMLImage* FindImage(int32_t id) const { return images_.Find(id); }
  // Stores a picture under the next image id, which then moves on; the id, or -101 for a
  // null argument.
  int32_t AddImage(const char* name, const char* title, const char* image);
  // Stores a picture under the id, replacing one held there; null for a null text. The next
  // image id stays.
  XMLImage* AddImageWithId(int32_t id, const char* name, const char* title, const char* image);
  int RemoveImage(int32_t id);  // 0 also when there is none
  // Removes every picture; the next image id is 1 again.
  void ClearImages();
  XMLImage* FirstImage() { return images_.First(); }
  XMLImage* NextImage() { return images_.Next(); }
  const NodeCollection<int32_t, XMLImage>& images() const { return images_; }
  int32_t NextImageId() const { return nextImageId_; }

 private:
  int Load(const char* text, size_t length, const char* parseError);
  void SetError(std::string text);

  FixedText<127> imageRoot_;
  std::string errorText_;
  int32_t nextImageId_ = 1;
  bool partialLoad_ = false;
  NodeCollection<int32_t, XMLMapItem> maps_;
  NodeCollection<int32_t, XMLImage> images_;
};

}  // namespace tavix::emap
