/*
 * Turns organisation and map XML into flat records and passes them to a sink. Organisation text
 * goes through ParseOrganisation and Walk into devices_. Map text goes through MapTextToRecords
 * and WalkMap, which look up each placed item among those entries and write the map reference into
 * them. Load the organisation first: ties are made only during a map conversion, and rebuilding
 * the devices loses them. The entry vectors are the working copy and the store holds byte copies,
 * so PublishEntries must run after any change to the entries and before DeviceRecords or Hand.
 */
#include "controls/atlaseditor/model/CMapDataAdapter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <tinyxml2.h>

#include "controls/emap/CFLDepartment.h"
#include "controls/emap/CFLDeviceNodes.h"
#include "controls/emap/XMLMapItem.h"
#include "controls/atlaseditor/model/EditorTexts.h"
#include "platform/Log.h"

namespace tavix::atlaseditor {

namespace {

// The limit is 67108864 bytes and is inclusive: a file of exactly this size is still read.
constexpr size_t kMaxXmlFile = 64u << 20;

// Copies the entries byte for byte, so Entry must stay trivially copyable: a string or vector
// member would put pointers into the store. An empty list gives an empty block and skips memcpy,
// because data() may be null then.
template <typename Entry>
std::vector<uint8_t> BytesOf(const std::vector<Entry>& entries) {
  std::vector<uint8_t> bytes(entries.size() * sizeof(Entry));
  if (!bytes.empty()) std::memcpy(bytes.data(), entries.data(), bytes.size());
  return bytes;
}

// Unknown or empty text falls back to 1, so "4" gives 1 while "10" gives 10. The comparison is
// exact, including the case of "DoMain".
int32_t CameraCode(const std::string& text) {
  if (text == "1") return 1;
  if (text == "2") return 2;
  if (text == "3") return 3;
  if (text == "10") return 10;
  if (text == "DoMain") return 11;
  return 1;
}

// Matches the whole text in any letter case: "ipc" passes, "IPC2" does not. The cast matters
// because toupper is undefined for negative char values.
bool IsIpc(const std::string& type) {
  if (type.size() != 3) return false;
  return std::toupper(static_cast<unsigned char>(type[0])) == 'I' &&
         std::toupper(static_cast<unsigned char>(type[1])) == 'P' &&
         std::toupper(static_cast<unsigned char>(type[2])) == 'C';
}

// Goes through memcpy because the block is plain bytes and the offset need not be aligned for an
// int32_t. The value is stored in the machine's own byte order.
void PutInt(uint8_t* block, size_t offset, int32_t value) { std::memcpy(block + offset, &value, sizeof value); }

// The rights block: present flag, flags 9001-9008, lists 9001-9004 and 9007 (all 256 entries
// for an IPC device, else channels 1-32) and 9008; 9009 and 9010 stay zero.
void FillRights(uint8_t* block, const emap::CFLRights& rights, bool wholeLists, bool flag9007) {
  PutInt(block, rights_block::kPresent, rights.Present());
  for (int32_t code = 9001; code <= 9008; ++code) {
    // Only the flag is left out for such a device; the 9007 list below is still written.
    if (code == 9007 && !flag9007) continue;
    PutInt(block, rights_block::FlagOffset(code), rights.Flag(code) ? 1 : 0);
  }
  for (int32_t code : {9001, 9002, 9003, 9004, 9007, 9008}) {
    const size_t length = code == 9008 || wholeLists ? rights_block::ListLength(code) : 32;
    uint8_t* list = block + rights_block::ListOffset(code);
    // Numbers in the rights start at 1 and list positions at 0, so list[0] answers for channel 1
    // and list[31] for channel 32. In a short list the positions from 32 on are not touched.
    for (size_t i = 0; i < length; ++i) list[i] = rights.Granted(code, static_cast<int32_t>(i + 1)) ? 1 : 0;
  }
}

std::string NumberText(int32_t value) { return std::to_string(value); }

}  // namespace

// One organisation device with its entries. The arrays inside record hold just a store reference
// and a count, which PublishEntries fills from the vectors; changing a vector alone does not
// change what the store holds.
struct CMapDataAdapter::Device {
  ORGDEVINFO record{};
  std::vector<CHNLINFO> channels;
  std::vector<DEVALARMINFO> alarms;
  std::vector<DOORINFO> doors;
  std::vector<ALARMININFO> alarmInputs;
  std::vector<ALARMOUTINFO> alarmOutputs;
  std::vector<SPOTININFO> spotInputs;
  std::vector<SPOTOUTINFO> spotOutputs;
};

// The sink may be empty, in which case Hand does nothing. The document is created at once because
// Document() dereferences it, even before a map has been loaded.
CMapDataAdapter::CMapDataAdapter(Sink sink)
    : sink_(std::move(sink)), document_(std::make_unique<emap::XMLMapParser>()) {}

// Defined here because Device is incomplete in the header, and destroying the unique_ptr elements
// of devices_ needs the full type.
CMapDataAdapter::~CMapDataAdapter() = default;

// One counter serves devices, their entries and maps, and it is not reset between conversions.
// Zero means "no handle" throughout, so it is skipped on wrap: after 4294967295 the counter
// becomes 0 and the next call returns 1.
uint32_t CMapDataAdapter::NextHandle() {
  if (nextHandle_ == 0) nextHandle_ = 1;
  return nextHandle_++;
}

// The target is emptied first and filled only after the last check, so a caller finds either a
// complete well-formed text or none.
bool CMapDataAdapter::ReadXmlFile(const std::string& path, Text which) {
  std::string& target = which == kMapText ? mapText_ : organisationText_;
  target.clear();
  // Non-blocking open, so that a FIFO under the name never waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Zeroed so that after a failed fstat the S_ISREG test below is false and no "too large" warning
  // is logged.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > kMaxXmlFile) {
    ::close(fd);
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxXmlFile)
      TAVIX_LOG_WARN("e-map editor: " + path + " is too large to read");
    return false;
  }
  std::string text;
  char buffer[2047];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal has not failed, so it is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The file can grow after fstat, so the limit is checked again while reading. The text never
    // exceeds the limit by more than one buffer.
    if (text.size() > kMaxXmlFile) break;
  }
  ::close(fd);
  if (text.empty() || text.size() > kMaxXmlFile) return false;
  // This parse only proves that the text is well-formed. Its result is dropped, and the text is
  // parsed again by the organisation or map classes.
  tinyxml2::XMLDocument check;
  if (check.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  target = std::move(text);
  return true;
}

// Releases the store blocks before the records go, because the records hold the reference numbers
// needed to release them. A zero reference means that nothing was published for that array.
void CMapDataAdapter::FreeDevices() {
  for (const auto& device : devices_) {
    for (const ENTRYARRAY* array : {&device->record.channels, &device->record.alarms, &device->record.doors,
                                    &device->record.alarmInputs, &device->record.alarmOutputs,
                                    &device->record.spotInputs, &device->record.spotOutputs}) {
      if (array->ref != 0) store_.Release(array->ref);
    }
  }
  devices_.clear();
}

// Returns 13 before devices_ is touched, but organisation_ has already been cleared by then.
// AddDeviceDataXML therefore tries the text on a separate object first.
int CMapDataAdapter::ParseOrganisation() {
  organisation_.clear();
  if (organisation_.fromStream(organisationText_.c_str()) != emap::kCFLOk) return 13;
  TAVIX_LOG_INFO("e-map editor: organisation read");
  return OrganisationToRecords(&organisation_);
}

// The previous records are freed before the node is checked, so a result of -2 leaves no device
// records. The new entries have no map ties until MapTextToRecords runs again.
int CMapDataAdapter::OrganisationToRecords(const emap::CFLXmlNode* node) {
  FreeDevices();
  if (!node || (node->getKind() != emap::kKindOrganization && node->getKind() != emap::kKindDepartment)) return -2;
  Walk(*node);
  PublishEntries();
  return 0;
}

// Goes depth first: the devices of the departments come before those of the node itself. With
// device A in a department and B directly in the organisation, the order is A, B. The order
// matters because WalkMap ties an item to the first entry with its id. The kinds 1, 2 and 3 passed
// to AddController become recordKind, by which CEditorNodes::SetOrgDevices chooses the node type.
void CMapDataAdapter::Walk(const emap::CFLXmlNode& node) {
  for (const auto& [id, department] : node.departments().Entries()) Walk(*department);
  for (const auto& [id, device] : node.devices().Entries()) AddVideoDevice(*device);
  for (const auto& [id, domain] : node.domains().Entries()) AddDomain(*domain);
  for (const auto& [id, controller] : node.doorControllers().Entries()) {
    Device& added = AddController(*controller, 1);
    for (const auto& [key, door] : controller->doors().Entries()) {
      DOORINFO entry{};
      entry.handle = NextHandle();
      // A negative index means that the door has no number of its own, so it gets its position:
      // the third door of the controller gets 2, the size of the list before it is added.
      entry.number = door->index >= 0 ? door->index : static_cast<int32_t>(added.doors.size());
      PutText(entry.id, door->id.str());
      PutText(entry.title, door->title.str());
      PutText(entry.physicalId, door->physicalid.str());
      added.doors.push_back(entry);
    }
  }
  for (const auto& [id, controller] : node.alarmControllers().Entries()) {
    Device& added = AddController(*controller, 2);
    for (const auto& [key, input] : controller->alarmInputs().Entries()) {
      ALARMININFO entry{};
      entry.handle = NextHandle();
      entry.number = input->index >= 0 ? input->index : static_cast<int32_t>(added.alarmInputs.size());
      PutText(entry.physicalId, input->physicalid.str());
      entry.type = input->type;
      entry.level = input->level;
      PutText(entry.id, input->id.str());
      PutText(entry.title, input->title.str());
      added.alarmInputs.push_back(entry);
    }
    for (const auto& [key, output] : controller->alarmOutputs().Entries()) {
      ALARMOUTINFO entry{};
      entry.handle = NextHandle();
      // Outputs fall back to their position in their own list, so inputs and outputs of one
      // controller can carry the same number.
      entry.number = output->index >= 0 ? output->index : static_cast<int32_t>(added.alarmOutputs.size());
      PutText(entry.physicalId, output->physicalid.str());
      entry.type = output->type;
      PutText(entry.id, output->id.str());
      PutText(entry.title, output->title.str());
      added.alarmOutputs.push_back(entry);
    }
  }
  for (const auto& [id, controller] : node.peDevices().Entries()) {
    Device& added = AddController(*controller, 3);
    // Spot inputs and outputs are numbered like those of the alarm controllers, each list counted
    // on its own.
    for (const auto& [key, input] : controller->spotInputs().Entries()) {
      SPOTININFO entry{};
      entry.handle = NextHandle();
      entry.number = input->index >= 0 ? input->index : static_cast<int32_t>(added.spotInputs.size());
      PutText(entry.id, input->id.str());
      PutText(entry.physicalId, input->physicalid.str());
      PutText(entry.title, input->title.str());
      entry.type = input->type;
      entry.storeSpanTime = input->storespantime;
      entry.changeRate = input->changerate;
      entry.level1 = input->level1;
      entry.level2 = input->level2;
      entry.level3 = input->level3;
      added.spotInputs.push_back(entry);
    }
    for (const auto& [key, output] : controller->spotOutputs().Entries()) {
      SPOTOUTINFO entry{};
      entry.handle = NextHandle();
      entry.number = output->index >= 0 ? output->index : static_cast<int32_t>(added.spotOutputs.size());
      PutText(entry.id, output->id.str());
      PutText(entry.physicalId, output->physicalid.str());
      PutText(entry.title, output->title.str());
      entry.type = output->type;
      added.spotOutputs.push_back(entry);
    }
  }
}

// Builds the record of a video device with its channels and alarms. An IPC device stands for its
// own single camera; other devices get one slot for each channel they declare.
void CMapDataAdapter::AddVideoDevice(const emap::CFLDevice& device) {
  auto added = std::make_unique<Device>();
  ORGDEVINFO& rec = added->record;
  rec.handle = NextHandle();
  PutText(rec.id, device.id.str());
  PutText(rec.typeText, device.type.str());
  PutText(rec.name, device.title.str());
  PutText(rec.address, device.ip.str());
  PutText(rec.description, device.desc.str());
  PutText(rec.manufacturer, device.manufacturer.str());
  PutText(rec.model, device.model.str());
  const bool ipc = IsIpc(device.type.str());
  // An IPC device gets its rights lists in full length, others the first 32 positions; both kinds
  // get the 9007 flag.
  FillRights(rec.rights, device.rights, ipc, true);
  if (ipc) {
    CHNLINFO entry{};
    entry.handle = NextHandle();
    entry.number = 0;
    // The one channel carries the device's own id, so a camera placed on a map under the device id
    // ties to it.
    PutText(entry.id, device.id.str());
    PutText(entry.title, emap::CutText(device.title.str(), 32));
    entry.cameraCode = 10;
    added->channels.push_back(entry);
  } else if (device.channel > 0) {
    // Slots the XML does not describe keep handle 0, which tie and SetOrgDevices skip. With 4
    // declared channels and entries for 0 and 2, there are four records, of which 1 and 3 are
    // blank.
    added->channels.resize(static_cast<size_t>(device.channel), CHNLINFO{});
    for (const auto& [index, channel] : device.channels().Entries()) {
      // Guards the vector access below: an index outside the declared channel count is ignored.
      if (index < 0 || index >= device.channel) continue;
      CHNLINFO& entry = added->channels[static_cast<size_t>(index)];
      entry.handle = NextHandle();
      entry.number = index;
      PutText(entry.id, channel->id.str());
      PutText(entry.title, channel->title.str());
      entry.cameraCode = CameraCode(channel->camera.str());
    }
  }
  for (const auto& [index, alarm] : device.alarms().Entries()) {
    DEVALARMINFO entry{};
    entry.handle = NextHandle();
    entry.number = index;
    // The id is put together from the device id and the alarm index: device "12" with alarm 3
    // gives "12A3". Alarm devices in the map document are matched against this text, so its form
    // must not change.
    PutText(entry.id, device.id.str() + "A" + NumberText(index));
    PutText(entry.title, alarm->title.str());
    added->alarms.push_back(entry);
  }
  rec.recordKind = 0;
  devices_.push_back(std::move(added));
}

// A domain has no entries and sets no recordKind. SetOrgDevices recognises it by the type text
// "DoMain", so the two spellings must stay equal.
void CMapDataAdapter::AddDomain(const emap::CFLDomain& domain) {
  auto added = std::make_unique<Device>();
  ORGDEVINFO& rec = added->record;
  rec.handle = NextHandle();
  PutText(rec.id, domain.id.str());
  PutText(rec.typeText, "DoMain");
  PutText(rec.name, domain.title.str());
  PutText(rec.description, domain.desc.str());
  devices_.push_back(std::move(added));
}

// Shared by the door, alarm and PE controllers, which offer the same field names. The reference
// returned points to a heap object, so it stays valid when devices_ grows, until FreeDevices.
template <typename Controller>
CMapDataAdapter::Device& CMapDataAdapter::AddController(const Controller& controller, int32_t kind) {
  auto added = std::make_unique<Device>();
  ORGDEVINFO& rec = added->record;
  rec.handle = NextHandle();
  PutText(rec.id, controller.id.str());
  PutText(rec.typeText, NumberText(controller.type));
  PutText(rec.name, controller.title.str());
  PutText(rec.address, controller.ip.str());
  PutText(rec.description, controller.desc.str());
  PutText(rec.manufacturer, controller.manufacturer.str());
  PutText(rec.model, controller.model.str());
  PutText(rec.coding, controller.coding.str());
  PutText(rec.serverId, controller.mcdserverid.str());
  PutText(rec.physicalId, controller.physicalid.str());
  rec.port = controller.port;
  rec.virtualPort = controller.virtualport;
  // Controllers get the short rights lists, and only kind 3 gets the 9007 flag.
  FillRights(rec.rights, controller.rights, false, kind == 3);
  rec.recordKind = kind;
  devices_.push_back(std::move(added));
  return *devices_.back();
}

// Brings the store in line with the entry vectors and can be run repeatedly. It must follow each
// change to the entries, including the clearing of their ties.
void CMapDataAdapter::PublishEntries() {
  const auto publish = [this](ENTRYARRAY& array, std::vector<uint8_t> bytes, size_t count) {
    // An emptied list gives its block back and resets the array to reference 0, so FreeDevices
    // will not release it a second time.
    if (count == 0) {
      if (array.ref != 0) store_.Release(array.ref);
      array = ENTRYARRAY{};
      return;
    }
    array.count = static_cast<int32_t>(count);
    // An existing block is replaced under its old reference, so records handed out earlier still
    // lead to the current entries. A new reference is issued only when there was none or the
    // replacement failed; bytes is moved from in that last step alone.
    if (array.ref == 0 || !store_.Replace(array.ref, bytes)) array.ref = store_.Issue(std::move(bytes));
  };
  for (const auto& device : devices_) {
    ORGDEVINFO& rec = device->record;
    publish(rec.channels, BytesOf(device->channels), device->channels.size());
    publish(rec.alarms, BytesOf(device->alarms), device->alarms.size());
    publish(rec.doors, BytesOf(device->doors), device->doors.size());
    publish(rec.alarmInputs, BytesOf(device->alarmInputs), device->alarmInputs.size());
    publish(rec.alarmOutputs, BytesOf(device->alarmOutputs), device->alarmOutputs.size());
    publish(rec.spotInputs, BytesOf(device->spotInputs), device->spotInputs.size());
    publish(rec.spotOutputs, BytesOf(device->spotOutputs), device->spotOutputs.size());
  }
}

std::vector<ORGDEVINFO> CMapDataAdapter::DeviceRecords() const {
  std::vector<ORGDEVINFO> records;
  records.reserve(devices_.size());
  for (const auto& device : devices_) records.push_back(device->record);
  return records;
}

// "120:45" sets 120 and 45 and returns 1. "120:" sets x, leaves y as it was and returns 0, so the
// caller should initialise both. Null arguments return 0 with nothing written.
int CMapDataAdapter::ParsePosText(const char* text, int32_t* x, int32_t* y) {
  if (!text || !x || !y) return 0;
  const char* colon = std::strchr(text, ':');
  if (!colon) {
    *x = *y = 0;
    return 0;
  }
  const std::string before(text, colon);
  const std::string after(colon + 1);
  if (!before.empty()) *x = emap::ReadSigned32(before);
  if (!after.empty()) *y = emap::ReadSigned32(after);
  return !before.empty() && !after.empty() ? 1 : 0;
}

emap::XMLMapItem* CMapDataAdapter::FindMap(uint32_t mapRef) const {
  const auto it = mapRefs_.find(mapRef);
  return it == mapRefs_.end() ? nullptr : it->second;
}

// Searches the table backwards, entry by entry. The result 0 cannot be mistaken for a map, because
// NextHandle does not give out 0.
uint32_t CMapDataAdapter::MapRefOf(const emap::XMLMapItem* map) const {
  for (const auto& [ref, item] : mapRefs_) {
    if (item == map) return ref;
  }
  return 0;
}

// Everything derived from the old document is dropped before the text is parsed, so a refused text
// leaves no pictures, placements or ties. LoadMapXML tests the text beforehand to avoid that.
int CMapDataAdapter::MapTextToRecords(const std::string& text) {
  pictures_.clear();
  placements_.clear();
  pruned_.clear();
  mapRefs_.clear();
  // Ties belong to the document they were made from.
  for (const auto& device : devices_) {
    for (auto& e : device->channels) e.mapRef = 0;
    for (auto& e : device->alarms) e.mapRef = 0;
    for (auto& e : device->doors) e.mapRef = 0;
    for (auto& e : device->alarmInputs) e.mapRef = 0;
    for (auto& e : device->alarmOutputs) e.mapRef = 0;
    for (auto& e : device->spotInputs) e.mapRef = 0;
    for (auto& e : device->spotOutputs) e.mapRef = 0;
  }
  // Destroys the old document and its map items. mapRefs_ holds bare pointers to those items and
  // has to be cleared before this.
  document_ = std::make_unique<emap::XMLMapParser>();
  if (document_->LoadFromString(text.c_str()) != 0) {
    // The ties were reset above, so the store copies are refreshed even though the new text was
    // refused.
    PublishEntries();
    return 13;
  }
  for (const auto& [id, image] : document_->images().Entries()) {
    PICINFO pic{};
    pic.imageId = image->id;
    PutText(pic.name, image->name.str());
    PutText(pic.title, image->title.str());
    PutText(pic.image, image->image.str());
    pictures_.push_back(pic);
  }
  // Without device records nothing is known to be gone: items stay in the document unshown.
  const bool prune = !devices_.empty();
  // Logged once in the adapter's lifetime, not once per map.
  if (!prune && !warnedNoDevices_) {
    warnedNoDevices_ = true;
    TAVIX_LOG_WARN("e-map editor: no device records loaded; placed items are kept but not shown");
  }
  const auto& roots = document_->maps().Entries();
  // The walk starts at the first map of the collection and reaches others through their submaps.
  // The root gets container 0.
  if (!roots.empty()) WalkMap(*roots.begin()->second, 0, prune);
  // WalkMap has written map references and camera directions into the entries, so they are
  // published again here; otherwise the store would still show them as unplaced.
  PublishEntries();
  return 0;
}

// Records the map itself, then its items kind by kind, then its submaps with this map's id as
// their container. Items without an organisation entry are removed from the document when prune is
// set, and otherwise merely left out of the placements.
void CMapDataAdapter::WalkMap(emap::XMLMapItem& map, int32_t container, bool prune) {
  while (nextHandle_ == 0 || mapRefs_.count(nextHandle_) != 0) ++nextHandle_;
  // The loop above has moved the counter past 0 and past references already in the table. After a
  // wrap a new map therefore cannot take over the entry of another one.
  const uint32_t mapRef = NextHandle();
  mapRefs_[mapRef] = &map;

  MAPITEMINFO rec{};
  // The handle of a map record is its id in the document, while the issued reference goes into
  // mapRef. The items placed below carry the handle of their organisation entry instead.
  rec.handle = static_cast<uint32_t>(map.id);
  PutText(rec.id, NumberText(map.id));
  rec.container = container;
  rec.kind = kPlaceMap;
  ParsePosText(map.linkPos.c_str(), &rec.x, &rec.y);
  rec.mapRef = mapRef;
  placements_.push_back(rec);

  const auto place = [&](int32_t kind, const std::string& id, int32_t subtype, int32_t direction,
                         const std::string& pos, uint32_t handle) {
    MAPITEMINFO item{};
    item.handle = handle;
    PutText(item.id, id);
    item.container = map.id;
    item.kind = kind;
    item.subtype = subtype;
    item.direction = direction;
    ParsePosText(pos.c_str(), &item.x, &item.y);
    item.mapRef = mapRef;
    placements_.push_back(item);
  };
  // Ties an item to the first entry with its id, over the devices in order.
  const auto tie = [&](auto member, const std::string& id) -> decltype(&((*devices_.front()).*member)[0]) {
    // An entry holds a single map reference, so an item placed on two maps keeps both placements,
    // but its entry ends up with the map walked last.
    for (const auto& device : devices_) {
      for (auto& entry : (*device).*member) {
        // Blank channel slots have handle 0 and an empty id; without the first test an item with
        // an empty id would tie to one of them.
        if (entry.handle != 0 && GetText(entry.id) == id) return &entry;
      }
    }
    return nullptr;
  };
  // Removal waits until the loop over a collection has ended, because erasing inside it would
  // invalidate the iteration. The list is shared by the kinds, so removeGone must empty it before
  // the next kind starts.
  std::vector<std::string> gone;
  const auto removeGone = [&](const char* kindName, auto remove) {
    for (const std::string& id : gone) {
      pruned_.push_back(std::string(kindName) + " " + id);
      TAVIX_LOG_INFO("e-map editor: " + std::string(kindName) + " " + id + " of map " + NumberText(map.id) +
                     " has no organisation entry; removed");
      remove(id);
    }
    gone.clear();
  };

  for (const auto& [id, camera] : map.cameras().Entries()) {
    if (CHNLINFO* entry = tie(&Device::channels, camera->id.str())) {
      // Cameras alone pass a direction back to their entry; the tree later picks the camera icon
      // by it.
      entry->direction = camera->direction;
      entry->mapRef = mapRef;
      place(kPlaceCamera, camera->id.str(), camera->type, camera->direction, camera->pos.str(), entry->handle);
    } else if (prune) {
      gone.push_back(id);
    }
  }
  removeGone("camera", [&](const std::string& id) { map.RemoveCamera(id.c_str()); });

  for (const auto& [id, alarm] : map.alarmDevs().Entries()) {
    if (DEVALARMINFO* entry = tie(&Device::alarms, alarm->id.str())) {
      entry->mapRef = mapRef;
      place(kPlaceAlarmDevice, alarm->id.str(), alarm->type, 0, alarm->pos.str(), entry->handle);
    } else if (prune) {
      gone.push_back(id);
    }
  }
  removeGone("alarm device", [&](const std::string& id) { map.RemoveAlarmDev(id.c_str()); });

  // Domains have numeric keys in the map and need a list of their own. They are matched by the
  // device record's id, since a domain has no entries to tie to.
  std::vector<int32_t> goneDomains;
  for (const auto& [id, domain] : map.domains().Entries()) {
    const std::string text = NumberText(domain->id);
    const Device* found = nullptr;
    for (const auto& device : devices_) {
      if (GetText(device->record.id) == text) {
        found = device.get();
        break;
      }
    }
    if (found) {
      place(kPlaceDomain, text, 4, 0, domain->pos.str(), found->record.handle);
    } else if (prune) {
      goneDomains.push_back(id);
    }
  }
  for (int32_t id : goneDomains) {
    pruned_.push_back("domain " + NumberText(id));
    TAVIX_LOG_INFO("e-map editor: domain " + NumberText(id) + " of map " + NumberText(map.id) +
                   " has no organisation entry; removed");
    map.RemoveDomain(id);
  }

// The remaining five kinds follow the same steps and differ in the names of the collection, the
// entry list and the remove method, which the macro pastes in. It uses the local lambdas and gone,
// so it works only inside this function.
#define TAVIX_PLACE_KIND(Collection, Member, Kind, Name, Remove)                                    \
  for (const auto& [id, item] : map.Collection().Entries()) {                                       \
    if (auto* entry = tie(&Device::Member, item->id.str())) {                                       \
      entry->mapRef = mapRef;                                                                       \
      place(Kind, item->id.str(), item->type, 0, item->pos.str(), entry->handle);                   \
    } else if (prune) {                                                                             \
      gone.push_back(id);                                                                           \
    }                                                                                               \
  }                                                                                                 \
  removeGone(Name, [&](const std::string& id) { map.Remove(id.c_str()); });
  TAVIX_PLACE_KIND(doors, doors, kPlaceDoor, "door", RemoveDoor)
  TAVIX_PLACE_KIND(alarmInputs, alarmInputs, kPlaceAlarmInput, "alarm input", RemoveAlarmInput)
  TAVIX_PLACE_KIND(alarmOutputs, alarmOutputs, kPlaceAlarmOutput, "alarm output", RemoveAlarmOutput)
  TAVIX_PLACE_KIND(spotInputs, spotInputs, kPlaceSpotInput, "spot input", RemoveSpotInput)
  TAVIX_PLACE_KIND(spotOutputs, spotOutputs, kPlaceSpotOutput, "spot output", RemoveSpotOutput)
#undef TAVIX_PLACE_KIND

  for (const auto& [id, sub] : map.subMaps().Entries()) WalkMap(*sub, map.id, prune);
}

// The block exists only during the sink call, so a receiver must copy what it wants to keep. The
// entry arrays named in device records are separate blocks and outlive the call. Records are
// copied as raw bytes, size times count.
void CMapDataAdapter::Hand(int32_t type, const void* records, size_t size, size_t count) {
  if (!sink_ || count == 0) return;
  std::vector<uint8_t> bytes(size * count);
  std::memcpy(bytes.data(), records, bytes.size());
  const uint32_t ref = store_.Issue(std::move(bytes));
  sink_(type, ref, static_cast<int32_t>(size), static_cast<int32_t>(count));
  store_.Release(ref);
}

// An organisation without devices still replaces the previous records, leaving none, and returns
// kNoDevices without calling the sink.
int CMapDataAdapter::AddDeviceDataXML(const std::string& text) {
  organisationText_ = text;
  // A text that is no organisation leaves the previous records as they were.
  emap::CFLOrganization probe;
  if (probe.fromStream(organisationText_.c_str()) != emap::kCFLOk) return kNotOrganisation;
  if (ParseOrganisation() != 0) return kNotOrganisation;
  if (devices_.empty()) return kNoDevices;
  const std::vector<ORGDEVINFO> records = DeviceRecords();
  Hand(kOrgDevices, records.data(), sizeof(ORGDEVINFO), records.size());
  return kDevicesHanded;
}

// The device records are handed again, and first, because the conversion has changed their map
// ties. A result of -1 can follow a partial handover: a document with pictures but no maps has its
// pictures handed. Missing device records alone do not cause -1.
int CMapDataAdapter::AddMapDataXML(const std::string& text, const std::string& imageRoot) {
  if (MapTextToRecords(text) != 0) return -1;
  SetMapsFolder(imageRoot.c_str());
  if (!devices_.empty()) {
    const std::vector<ORGDEVINFO> records = DeviceRecords();
    Hand(kOrgDevices, records.data(), sizeof(ORGDEVINFO), records.size());
  }
  if (pictures_.empty()) return -1;
  Hand(kPictures, pictures_.data(), sizeof(PICINFO), pictures_.size());
  if (placements_.empty()) return -1;
  Hand(kPlacements, placements_.data(), sizeof(MAPITEMINFO), placements_.size());
  return 0;
}

bool CMapDataAdapter::LoadDeviceXML(const std::string& path) {
  if (!ReadXmlFile(path, kOrganisationText)) {
    TAVIX_LOG_WARN("e-map editor: organisation file " + path + " not read");
    return false;
  }
  const std::string text = organisationText_;
  // An organisation that reads well but has no devices counts as loaded.
  return AddDeviceDataXML(text) != kNotOrganisation;
}

bool CMapDataAdapter::LoadMapXML(const std::string& path, const std::string& imageRoot) {
  if (!ReadXmlFile(path, kMapText)) {
    TAVIX_LOG_WARN("e-map editor: map file " + path + " not read");
    return false;
  }
  const std::string text = mapText_;
  // Tried on a separate parser because MapTextToRecords discards the current document and records
  // before it parses.
  emap::XMLMapParser probe;
  if (probe.LoadFromString(text.c_str()) != 0) {
    TAVIX_LOG_WARN("e-map editor: map file " + path + " not taken: " + probe.GetErrorText());
    return false;
  }
  // The result is ignored on purpose of the contract: the text was accepted above, and -1 here can
  // simply mean a document without pictures or maps.
  AddMapDataXML(text, imageRoot);
  return true;
}

}  // namespace tavix::atlaseditor
