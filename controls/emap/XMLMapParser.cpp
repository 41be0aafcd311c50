/*
 * Turns e-map XML into a tree of maps and a picture library, and prints that state back as XML. A
 * load empties both, parses the text with tinyxml2, takes the image root and pictures first, then
 * walks down from one root map, storing items through the maps' own Add methods. MapAttributes
 * notes the first attribute an element lacks, MapReader carries such a miss out of the recursion,
 * and Load turns it into the partial flag and the error text. Printing builds an element tree from
 * the stored objects; SaveToString copies the same text that ToText returns.
 */
#include "controls/emap/XMLMapParser.h"

#include <cstdio>
#include <cstring>

#include <tinyxml2.h>

#include "controls/emap/EmapFiles.h"
#include "controls/emap/EmapXmlPrinter.h"
#include "controls/emap/XMLMapItem.h"

namespace tavix::emap {

namespace {

using tinyxml2::XMLElement;

constexpr size_t kMaxErrorChars = 1023;

// Looks the attributes of one element up in order; remembers the first one missing.
class MapAttributes {
 public:
  explicit MapAttributes(const XMLElement* element) : element_(element) {}
  bool Ok() const { return missing_ == nullptr; }
  const char* Missing() const { return missing_; }

  // After the first miss each later lookup returns an empty text and leaves missing_ alone, so a
  // caller can read a whole element and test Ok() once. The result is never null, so an Add is not
  // refused for a null argument.
  const char* Text(const char* name) {
    if (missing_) return "";
    const char* value = element_->Attribute(name);
    if (!value) {
      missing_ = name;
      return "";
    }
    return value;
  }
  int32_t Number(const char* name) { return ReadSigned32(Text(name)); }
  // An item id as the item keeps it: the key then matches the id, and a printed document
  // reads back to the same tree.
  std::string Id(const char* name) { return CutText(Text(name), 31); }
  double Real(const char* name) { return ReadReal(Text(name)); }

 private:
  const XMLElement* element_;
  const char* missing_ = nullptr;
};

// Serves patterns with and without a map id, because printf ignores surplus arguments. A result
// over 255 characters is cut, still NUL-terminated.
std::string FormatText(const char* pattern, const char* name, int32_t mapId = 0) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, name, mapId);
  return buffer;
}

// Reads one `Map` element into the map. A missing attribute ends this map's reading and is
// reported through missing (the attribute) and missingMap (the map's id).
class MapReader {
 public:
  // Points at the attribute name passed to MapAttributes. Those names are string literals, so the
  // pointer stays valid after the MapAttributes object and the recursion are gone.
  const char* missing = nullptr;
  int32_t missingMap = 0;

  // Reads one kind after another and stops at the first non-zero code, so the order below decides
  // what a partial map still holds. If the second of three doors lacks num, the map keeps its
  // cameras and the first door; the third door, the later kinds and the child maps are not read.
  int Read(const XMLElement* element, XMLMapItem* map) {
    if (!element || !map) return kMapInvalidParam;
    // The order of the lookups decides which name is reported: a camera lacking both type and pos
    // reports type.
    int rc = ReadKind(element, "Camera", map, [](MapAttributes& a, XMLMapItem* m) {
      const std::string id = a.Id("id");
      const int32_t type = a.Number("type");
      const int32_t direction = a.Number("direction");
      const char* pos = a.Text("pos");
      return a.Ok() ? m->AddCamera(id.c_str(), type, direction, pos) != nullptr : true;
    });
    if (rc == 0) rc = ReadKind(element, "Door", map, [](MapAttributes& a, XMLMapItem* m) {
      const std::string id = a.Id("id");
      const char* physicalid = a.Text("physicalid");
      const char* title = a.Text("title");
      const char* pos = a.Text("pos");
      const int32_t type = a.Number("type");
      const int32_t num = a.Number("num");
      return a.Ok() ? m->AddDoor(id.c_str(), physicalid, title, pos, type, num) != nullptr : true;
    });
    if (rc == 0) rc = ReadKind(element, "AlarmInput", map, [](MapAttributes& a, XMLMapItem* m) {
      const std::string id = a.Id("id");
      const char* physicalid = a.Text("physicalid");
      const char* title = a.Text("title");
      const char* pos = a.Text("pos");
      const int32_t num = a.Number("num");
      const int32_t type = a.Number("type");
      const int32_t level = a.Number("level");
      return a.Ok() ? m->AddAlarmInput(id.c_str(), physicalid, title, pos, type, num, level) != nullptr : true;
    });
    if (rc == 0) rc = ReadKind(element, "AlarmOutput", map, [](MapAttributes& a, XMLMapItem* m) {
      const std::string id = a.Id("id");
      const char* physicalid = a.Text("physicalid");
      const char* title = a.Text("title");
      const char* pos = a.Text("pos");
      const int32_t type = a.Number("type");
      const int32_t num = a.Number("num");
      return a.Ok() ? m->AddAlarmOutput(id.c_str(), physicalid, title, pos, type, num) != nullptr : true;
    });
    if (rc == 0) rc = ReadKind(element, "SpotInput", map, [](MapAttributes& a, XMLMapItem* m) {
      const std::string id = a.Id("id");
      const char* physicalid = a.Text("physicalid");
      const char* title = a.Text("title");
      const char* pos = a.Text("pos");
      const int32_t type = a.Number("type");
      const int32_t storespantime = a.Number("storespantime");
      const double changerate = a.Real("changerate");
      const double level1 = a.Real("level1");
      const double level2 = a.Real("level2");
      const double level3 = a.Real("level3");
      const int32_t num = a.Number("num");
      // AddSpotInput takes num before type, while AddDoor takes type before num. Both are int32_t,
      // so a swap would compile unnoticed.
      return a.Ok() ? m->AddSpotInput(id.c_str(), physicalid, title, pos, num, type, storespantime, changerate, level1,
                                      level2, level3) != nullptr
                    : true;
    });
    if (rc == 0) rc = ReadKind(element, "SpotOutput", map, [](MapAttributes& a, XMLMapItem* m) {
      const std::string id = a.Id("id");
      const char* physicalid = a.Text("physicalid");
      const char* title = a.Text("title");
      const char* pos = a.Text("pos");
      const int32_t type = a.Number("type");
      const int32_t num = a.Number("num");
      // Here too num goes before type, unlike in AddAlarmOutput above.
      return a.Ok() ? m->AddSpotOutput(id.c_str(), physicalid, title, pos, num, type) != nullptr : true;
    });
    if (rc == 0) rc = ReadKind(element, "AlarmDev", map, [](MapAttributes& a, XMLMapItem* m) {
      const std::string id = a.Id("id");
      const int32_t type = a.Number("type");
      const char* pos = a.Text("pos");
      return a.Ok() ? m->AddAlarmDev(id.c_str(), type, pos) != nullptr : true;
    });
    if (rc == 0) rc = ReadKind(element, "Domain", map, [](MapAttributes& a, XMLMapItem* m) {
      const int32_t id = a.Number("id");
      const char* pos = a.Text("pos");
      const char* title = a.Text("title");
      return a.Ok() ? m->AddDomain(id, pos, title) != nullptr : true;
    });
    if (rc != 0) return rc;
    for (const XMLElement* child = element->FirstChildElement("Map"); child; child = child->NextSiblingElement("Map")) {
      MapAttributes a(child);
      const int32_t id = a.Number("id");
      const char* linkPos = a.Text("linkPos");
      // A child without id or linkPos cannot be stored, so the miss counts against the parent: its
      // id is reported and the child maps after this one are not read.
      if (!a.Ok()) return Missed(a, map);
      // A later sibling with the same id replaces the earlier one, and the subtree already read
      // into that one goes with it.
      XMLMapItem* sub = map->AddSubMap(id, linkPos);
      if (!sub) return kMapInvalidParam;
      Read(child, sub);  // a child's failure leaves its siblings to be read
    }
    return kMapOk;
  }

 private:
  int Missed(const MapAttributes& a, const XMLMapItem* map) {
    missing = a.Missing();
    missingMap = map->id;
    return kMapNoAttribute;
  }

  // Every child element of the name through add; add answers false when the map refused
  // the item.
  template <typename Add>
  int ReadKind(const XMLElement* element, const char* name, XMLMapItem* map, Add add) {
    for (const XMLElement* child = element->FirstChildElement(name); child; child = child->NextSiblingElement(name)) {
      MapAttributes a(child);
      // The order of the two checks matters: add also answers true when an attribute was missing
      // and nothing was stored, and the Ok() test then turns that case into a miss.
      if (!add(a, map)) return kMapInvalidParam;
      if (!a.Ok()) return Missed(a, map);
    }
    return kMapOk;
  }
};

// The map's items and child maps under its element, in the writer's order.
void WriteMap(XmlOutElement& e, const XMLMapItem& map) {
  // Items come out in key order, not in the order they were read. The casts hand a negative type
  // on as its unsigned form, -1 as 4294967295, while doors, inputs and outputs below keep their
  // sign. The reader looks children up by name, so the order of the kinds here need not match its
  // own.
  for (const auto& [key, c] : map.cameras().Entries()) {
    e.Child("Camera")
        .Attribute("id", c->id)
        .Attribute("type", FormatUnsigned(static_cast<uint32_t>(c->type)))
        .Attribute("direction", FormatUnsigned(static_cast<uint32_t>(c->direction)))
        .Attribute("pos", c->pos);
  }
  for (const auto& [key, d] : map.alarmDevs().Entries()) {
    e.Child("AlarmDev")
        .Attribute("id", d->id)
        .Attribute("type", FormatUnsigned(static_cast<uint32_t>(d->type)))
        .Attribute("pos", d->pos);
  }
  for (const auto& [key, d] : map.doors().Entries()) {
    e.Child("Door")
        .Attribute("id", d->id)
        .Attribute("physicalid", d->physicalid)
        .Attribute("title", d->title)
        .Attribute("pos", d->pos)
        .Attribute("type", FormatSigned(d->type))
        .Attribute("num", FormatSigned(d->num));
  }
  for (const auto& [key, in] : map.alarmInputs().Entries()) {
    e.Child("AlarmInput")
        .Attribute("id", in->id)
        .Attribute("physicalid", in->physicalid)
        .Attribute("title", in->title)
        .Attribute("pos", in->pos)
        .Attribute("type", FormatSigned(in->type))
        .Attribute("level", FormatSigned(in->level))
        .Attribute("num", FormatSigned(in->num));
  }
  // Takes the base type, so one body prints both alarm outputs and the spot outputs derived from
  // them.
  auto writeOutput = [](XmlOutElement& oe, const XMLAlarmOutput& o) {
    oe.Attribute("id", o.id)
        .Attribute("physicalid", o.physicalid)
        .Attribute("title", o.title)
        .Attribute("pos", o.pos)
        .Attribute("type", FormatSigned(o.type))
        .Attribute("num", FormatSigned(o.num));
  };
  for (const auto& [key, o] : map.alarmOutputs().Entries()) writeOutput(e.Child("AlarmOutput"), *o);
  for (const auto& [key, in] : map.spotInputs().Entries()) {
    e.Child("SpotInput")
        .Attribute("id", in->id)
        .Attribute("physicalid", in->physicalid)
        .Attribute("title", in->title)
        .Attribute("pos", in->pos)
        .Attribute("type", FormatSigned(in->type))
        .Attribute("storespantime", FormatSigned(in->storespantime))
        .Attribute("changerate", FormatReal(in->changerate))
        .Attribute("level1", FormatReal(in->level1))
        .Attribute("level2", FormatReal(in->level2))
        .Attribute("level3", FormatReal(in->level3))
        .Attribute("num", FormatSigned(in->num));
  }
  for (const auto& [key, o] : map.spotOutputs().Entries()) writeOutput(e.Child("SpotOutput"), *o);
  for (const auto& [key, d] : map.domains().Entries()) {
    e.Child("Domain")
        .Attribute("id", FormatUnsigned(static_cast<uint32_t>(d->id)))
        .Attribute("pos", d->pos)
        .Attribute("title", d->title);
  }
  for (const auto& [key, sub] : map.subMaps().Entries()) {
    XmlOutElement& se = e.Child("Map");
    se.Attribute("id", FormatUnsigned(static_cast<uint32_t>(sub->id))).Attribute("linkPos", sub->linkPos);
    WriteMap(se, *sub);
  }
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares XMLMapItem,
// and destroying maps_ needs the complete type.
XMLMapParser::XMLMapParser() = default;
XMLMapParser::~XMLMapParser() = default;

void XMLMapParser::SetError(std::string text) { errorText_ = CutText(text, kMaxErrorChars); }

// The document is emptied before the file is opened, so an unreadable or empty file leaves no maps
// or pictures. The image root is not cleared; it keeps its old value until Load reads a new one. A
// null path changes nothing but the error text.
int XMLMapParser::LoadFromFile(const char* path) {
  if (!path) {
    SetError(kMapErrInvalidParam);
    return kMapInvalidParam;
  }
  ClearMaps();
  ClearImages();
  partialLoad_ = false;
  std::string text;
  if (!ReadDocumentFile(path, text) || text.empty()) {
    SetError(kMapErrLoadFile);
    return kMapLoadFailed;
  }
  // A file that reads but does not parse gets the same error text as one that cannot be read;
  // LoadFromString has a text of its own for bad XML.
  return Load(text.data(), text.size(), kMapErrLoadFile);
}

int XMLMapParser::LoadFromString(const char* text) {
  if (!text) {
    SetError(kMapErrInvalidParam);
    return kMapInvalidParam;
  }
  ClearMaps();
  ClearImages();
  partialLoad_ = false;
  return Load(text, std::strlen(text), kMapErrParse);
}

// Expects maps and pictures to be emptied by the caller. A failure part way undoes nothing: if the
// third picture lacks its title, the image root and the first two pictures stay and no map is
// read.
int XMLMapParser::Load(const char* text, size_t length, const char* parseError) {
  tinyxml2::XMLDocument document;
  if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
    SetError(parseError);
    return kMapLoadFailed;
  }
  const XMLElement* info = document.FirstChildElement("MapInfo");
  if (!info) return kMapLoadFailed;
  const XMLElement* images = info->FirstChildElement("Images");
  if (!images) {
    SetError(kMapErrNoRootPath);
    return kMapNoRootPath;
  }
  {
    MapAttributes a(images);
    const int32_t nextId = a.Number("id");
    const char* root = a.Text("imgRoot");
    if (!a.Ok()) {
      SetError(FormatText(kMapErrNoAttribute, a.Missing()));
      return kMapNoAttribute;
    }
    // Both members are set only after both attributes were found, so a miss leaves the old root
    // and counter together.
    imageRoot_ = root;
    nextImageId_ = nextId;
  }
  for (const XMLElement* image = images->FirstChildElement("Image"); image;
       image = image->NextSiblingElement("Image")) {
    MapAttributes a(image);
    const int32_t id = a.Number("id");
    const char* name = a.Text("name");
    const char* title = a.Text("title");
    const char* file = a.Text("image");
    if (!a.Ok()) {
      SetError(FormatText(kMapErrNoAttribute, a.Missing()));
      return kMapNoAttribute;
    }
    // Storing under a given id does not move the counter: with id 8 on Images and pictures 1 to 3
    // below it, the next new picture still gets 8.
    if (!AddImageWithId(id, name, title, file)) return kMapLoadFailed;
  }
  const XMLElement* maps = info->FirstChildElement("Maps");
  if (!maps) return kMapLoadFailed;
  const XMLElement* root = maps->FirstChildElement("Map");
  // Pictures without a map are a valid document; ToText prints an empty Maps element for that
  // state.
  if (!root) return kMapOk;
  MapAttributes a(root);
  const int32_t id = a.Number("id");
  const char* linkPos = a.Text("linkPos");
  // On the root map a missing attribute fails the load, since there is no map yet that could be
  // kept as partly read.
  if (!a.Ok()) {
    SetError(FormatText(kMapErrNoAttribute, a.Missing()));
    return kMapNoAttribute;
  }
  // Each map reads on past a child map that stopped early, so the last attribute missing is
  // what the error text tells; any such stop marks the load as partial.
  MapReader reader;
  reader.Read(root, AddMap(id, linkPos));
  if (reader.missing) {
    partialLoad_ = true;
    // A door without num in map 3 gives "Not Found Attribute=[num] in Map=[3], Map Partly Loaded",
    // and the load still returns 0.
    SetError(FormatText(kMapErrPartial, reader.missing, reader.missingMap));
  }
  return kMapOk;
}

std::string XMLMapParser::ToText() const {
  XmlOutElement info("MapInfo");
  XmlOutElement& mapsElement = info.Child("Maps");
  if (!maps_.Empty()) {
    // Only the root with the lowest id is printed: of roots 2 and 5, map 2 goes out.
    const XMLMapItem& root = *maps_.Entries().begin()->second;
    XmlOutElement& rootElement = mapsElement.Child("Map");
    rootElement.Attribute("id", FormatUnsigned(static_cast<uint32_t>(root.id))).Attribute("linkPos", root.linkPos);
    WriteMap(rootElement, root);
  }
  XmlOutElement& imagesElement = info.Child("Images");
  // The counter is printed as well, so ids of removed pictures are not handed out again after a
  // reload: add 1 to 3, remove 3, and the next id stays 4.
  imagesElement.Attribute("imgRoot", imageRoot_).Attribute("id", FormatUnsigned(static_cast<uint32_t>(nextImageId_)));
  for (const auto& [key, image] : images_.Entries()) {
    imagesElement.Child("Image")
        .Attribute("id", FormatUnsigned(static_cast<uint32_t>(image->id)))
        .Attribute("name", image->name)
        .Attribute("title", image->title)
        .Attribute("image", image->image);
  }
  return PrintXmlDocument(info);
}

int XMLMapParser::SaveToString(char* buffer, size_t bufferSize, size_t* outLength) {
  if (!buffer) {
    SetError(kMapErrInvalidParam);
    return kMapInvalidParam;
  }
  const std::string text = ToText();
  // A text of 10 bytes needs a buffer of 12, since 10 + 1 >= 11 already fails. On failure neither
  // the buffer nor outLength is touched.
  if (text.size() + 1 >= bufferSize) {
    SetError(kMapErrToString);
    return kMapLoadFailed;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  if (outLength) *outLength = text.size();
  return kMapOk;
}

// maps_ owns the map returned; removing it, replacing it under the same id or starting a new load
// ends the pointer.
XMLMapItem* XMLMapParser::AddMap(int32_t id, const char* linkPos) {
  if (!linkPos) return nullptr;
  return maps_.Put(id, std::make_unique<XMLMapItem>(id, linkPos, nullptr));
}

int XMLMapParser::RemoveMap(int32_t id) {
  maps_.Erase(id);
  return kMapOk;
}

void XMLMapParser::ClearMaps() { maps_.Clear(); }
XMLMapItem* XMLMapParser::FirstMap() { return maps_.First(); }
XMLMapItem* XMLMapParser::NextMap() { return maps_.Next(); }

int32_t XMLMapParser::AddImage(const char* name, const char* title, const char* image) {
  // Checked before an id is taken, so a refused picture does not use one up.
  if (!name || !title || !image) return kMapInvalidParam;
  const int32_t id = nextImageId_;
  // Signed overflow is undefined, so the step is done unsigned: 2147483647 is followed by
  // -2147483648.
  nextImageId_ = static_cast<int32_t>(static_cast<uint32_t>(nextImageId_) + 1u);
  AddImageWithId(id, name, title, image);
  return id;
}

XMLImage* XMLMapParser::AddImageWithId(int32_t id, const char* name, const char* title, const char* image) {
  if (!name || !title || !image) return nullptr;
  auto picture = std::make_unique<XMLImage>();
  picture->id = id;
  picture->name = name;
  picture->title = title;
  picture->image = image;
  return images_.Put(id, std::move(picture));
}

int XMLMapParser::RemoveImage(int32_t id) {
  images_.Erase(id);
  return kMapOk;
}

void XMLMapParser::ClearImages() {
  images_.Clear();
  nextImageId_ = 1;
}

}  // namespace tavix::emap
