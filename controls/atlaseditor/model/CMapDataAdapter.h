#pragma once
// The editor control's data adapter: turns the organisation XML and the e-map document into
// the panel's records, ties each placed item to the organisation entry it stands for and
// drops from the document the items whose entry no longer exists. Records are handed out
// through the sink as one block of the adapter's store per call, released after the call;
// the entry arrays the device records refer to stay in the store until the device records
// are rebuilt. UI thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/emap/CFLOrganization.h"
#include "controls/emap/XMLMapParser.h"
#include "controls/atlaseditor/model/EditorRecords.h"

namespace tavix::atlaseditor {

class CMapDataAdapter {
 public:
  // Receives one intake: type, reference into Store(), record size, count.
  using Sink = std::function<void(int32_t type, uint32_t ref, int32_t recordSize, int32_t count)>;

  enum Text { kMapText, kOrganisationText };
  // Results of AddDeviceDataXML.
  static constexpr int kDevicesHanded = 0;
  static constexpr int kNoDevices = -1;
  static constexpr int kNotOrganisation = -13;

  explicit CMapDataAdapter(Sink sink = {});
  ~CMapDataAdapter();
  CMapDataAdapter(const CMapDataAdapter&) = delete;
  CMapDataAdapter& operator=(const CMapDataAdapter&) = delete;

  void SetSink(Sink sink) { sink_ = std::move(sink); }

  // Reads a regular file of well-formed XML into the text; false (the text emptied) when the
  // file is missing, not a regular file, empty, too large or not well-formed.
  bool ReadXmlFile(const std::string& path, Text which);
  // 0 after rebuilding the device records; 13 when the text does not read as an organisation.
  int ParseOrganisation();
  // Rebuilds the device records from the node; -2 for a node that is neither the organisation
  // nor a department.
  int OrganisationToRecords(const emap::CFLXmlNode* node);
  // 0 after building picture and placement records; 13 when the document refuses the text.
  int MapTextToRecords(const std::string& text);
  // 1 when both numbers of "x:y" are present; a text without a colon sets both to 0.
  static int ParsePosText(const char* text, int32_t* x, int32_t* y);

  // kDevicesHanded, kNoDevices, or kNotOrganisation (the previous records stay).
  int AddDeviceDataXML(const std::string& text);
  // 0 when device, picture and placement records were handed, else -1. The image root
  // becomes the maps folder.
  int AddMapDataXML(const std::string& text, const std::string& imageRoot);
  // False when the file was not read or its text not taken; the records stay then.
  bool LoadDeviceXML(const std::string& path);
  bool LoadMapXML(const std::string& path, const std::string& imageRoot);

  const CRecordStore& Store() const { return store_; }
  emap::XMLMapParser& Document() { return *document_; }
  const emap::CFLOrganization& Organisation() const { return organisation_; }
  // The map a reference stands for; null for a reference this adapter did not issue for
  // the current document.
  emap::XMLMapItem* FindMap(uint32_t mapRef) const;
  uint32_t MapRefOf(const emap::XMLMapItem* map) const;

  // The records as they stand (device records with their entry arrays published).
  std::vector<ORGDEVINFO> DeviceRecords() const;
  const std::vector<PICINFO>& PictureRecords() const { return pictures_; }
  const std::vector<MAPITEMINFO>& PlacementRecords() const { return placements_; }
  // Ids removed from the document by the last map conversion, as "kind id" texts.
  const std::vector<std::string>& PrunedItems() const { return pruned_; }

 private:
  struct Device;

  void FreeDevices();
  void Walk(const emap::CFLXmlNode& node);
  void AddVideoDevice(const emap::CFLDevice& device);
  void AddDomain(const emap::CFLDomain& domain);
  template <typename Controller>
  Device& AddController(const Controller& controller, int32_t kind);
  void PublishEntries();
  void WalkMap(emap::XMLMapItem& map, int32_t container, bool prune);
  uint32_t NextHandle();
  void Hand(int32_t type, const void* records, size_t size, size_t count);

  Sink sink_;
  std::string mapText_;
  std::string organisationText_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::vector<MAPITEMINFO> placements_;
  std::vector<PICINFO> pictures_;
  emap::CFLOrganization organisation_;
  std::unique_ptr<emap::XMLMapParser> document_;
  CRecordStore store_;
  std::map<uint32_t, emap::XMLMapItem*> mapRefs_;
  std::vector<std::string> pruned_;
  uint32_t nextHandle_ = 1;
  bool warnedNoDevices_ = false;
};

}  // namespace tavix::atlaseditor
