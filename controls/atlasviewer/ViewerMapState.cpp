// The viewer's map state: the document, the shown map and its picture, the node
// information the host gives, the placed nodes, clearing, and the folders and files of the
// picture root.
#include <QImageReader>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "net/CPicFileDownload.h"
#include "controls/atlasviewer/CAtlasViewerCtrl.h"
#include "controls/atlasviewer/ViewerPanels.h"
#include "platform/Log.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/ImageFiles.h"

namespace tavix::atlasviewer {

namespace {

// True for a file as well as a folder. stat follows links, so a link to nothing counts as absent.
bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Only the text is lowered, so the ending must be passed in lower case.
bool EndsWithNoCase(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    // The cast matters: std::tolower is undefined for a negative char, which a byte of a UTF-8
    // name can be.
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != end[i]) return false;
  }
  return true;
}

}  // namespace

// A picture name of the document: a plain file name with a picture extension. Anything that
// could leave the picture folder ("/", "\", "..") is refused.
bool AcceptablePictureName(const std::string& name) {
  if (name.empty() || name.size() > kMaxTextChars) return false;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  // Refused anywhere in the name, so a harmless "plan..1.png" is turned down too.
  if (name.find("..") != std::string::npos) return false;
  for (const char* ext : {".jpg", ".jpeg", ".bmp", ".gif", ".png"}) {
    // Only the ending is looked at here. Apart from .bmp files, LoadPictureFile goes by the
    // content.
    if (EndsWithNoCase(name, ext)) return true;
  }
  return false;
}

// "http://<dotted IPv4>:<port>" with an optional path: the only image roots fetched from
// (a host name would need a look-up the control does not make).
bool AcceptableImageRoot(const std::string& root) {
  static constexpr char kScheme[] = "http://";
  // sizeof counts the closing zero, so one is taken off and seven characters are compared. The
  // scheme must be in lower case.
  if (root.compare(0, sizeof kScheme - 1, kScheme) != 0) return false;
  size_t i = sizeof kScheme - 1;
  for (int part = 0; part < 4; ++part) {
    size_t digits = 0;
    int value = 0;
    // Stops after three digits, so value is at most 999 and cannot overflow. A fourth digit then
    // fails the test for the dot or the colon.
    while (i < root.size() && std::isdigit(static_cast<unsigned char>(root[i])) && digits < 3) {
      value = value * 10 + (root[i] - '0');
      ++i;
      ++digits;
    }
    // A part needs at least one digit: 255 passes, 256 does not.
    if (digits == 0 || value > 255) return false;
    // Dots stand between the four parts; after the last one the port's colon must follow.
    if (part < 3) {
      if (i >= root.size() || root[i] != '.') return false;
      ++i;
    }
  }
  if (i >= root.size() || root[i] != ':') return false;
  ++i;
  size_t digits = 0;
  long port = 0;
  // Six digits at most keep port below 1,000,000, so it fits a long before the range is tested.
  while (i < root.size() && std::isdigit(static_cast<unsigned char>(root[i])) && digits < 6) {
    port = port * 10 + (root[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || port < 1 || port > 65535) return false;
  // Nothing but a path may follow the port: "8080/maps" passes, "8080x" does not.
  return i == root.size() || root[i] == '/';
}

// A picture file into an RGB32 bitmap at 96 dpi (BMP files at their pixel size), as the
// editor loads it, so positions agree. Null for a missing, empty, oversized or broken file.
QImage LoadPictureFile(const std::string& path) {
  struct stat st {};
  // A folder or a device is turned away here as well, not only a missing or empty file.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return {};
  if (EndsWithNoCase(path, ".bmp")) return LoadImageFile(path);
  QImageReader reader(QString::fromStdString(path));
  // A PNG saved under a .jpg name still loads.
  reader.setDecideFormatFromContent(true);
  // A rotation stored in the file is not applied, as it would swap width and height and shift the
  // nodes against the picture.
  reader.setAutoTransform(false);
  // The size comes from the file's header, so an oversized picture is turned down before its
  // pixels are decoded. A format that cannot tell its size gives an invalid one and goes on to the
  // read.
  const QSize announced = reader.size();
  if (announced.isValid() && (announced.width() > kMaxBitmapSide || announced.height() > kMaxBitmapSide)) return {};
  const QImage image = reader.read();
  if (image.isNull()) return {};
  return PictureToBitmap(image, 96);
}

// ---- folders ----

std::string CAtlasViewerCtrl::PictureFolder() const { return curDomain_ ? domainDir_ : std::string("LocalDomain"); }

// Creates the missing levels of a path from the top down and notes each in madeFolders_, so that
// ClearAtlaseditor can remove them. For "pics/a/b" with "pics" present it makes "pics/a" and then
// "pics/a/b".
bool CAtlasViewerCtrl::MakeFolder(const std::string& path) {
  if (path.empty() || path.size() > kMaxTextChars) return false;
  if (PathExists(path)) return true;
  std::string prefix;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = path.find('/', at);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    prefix = path.substr(0, end);
    // The prefix is empty for a path that starts with a slash, and there is nothing to make for
    // it.
    if (!prefix.empty() && !PathExists(prefix)) {
      // Levels made before a failure stay on disk, and they are already in the list for the later
      // cleanup.
      if (::mkdir(prefix.c_str(), 0755) != 0) return false;
      madeFolders_.push_back(prefix);
    }
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return true;
}

// ---- pointers into the document ----

void CAtlasViewerCtrl::ClearAllSelections() {
  // Unlike ClearSelection this takes the locks and asks for no repaint; the code that reloads or
  // replaces nodes redraws the whole map itself.
  for (auto& list : icons7_) {
    CScopedLock guard(list.lock);
    for (IconNode* node : list.selection) node->selected = 0;
    list.selection.clear();
  }
  {
    CScopedLock guard(subMaps_.lock);
    for (SubMapNode* node : subMaps_.selection) node->selected = 0;
    subMaps_.selection.clear();
  }
  CScopedLock guard(domains_.lock);
  for (DomainNode* node : domains_.selection) node->selected = 0;
  domains_.selection.clear();
}

// The selections hold bare pointers to the nodes, so they are emptied before the nodes go.
void CAtlasViewerCtrl::EmptyNodeLists() {
  ClearAllSelections();
  icons7_[kCameras].Clear();
  subMaps_.Clear();
  for (int kind = kAlarmDevs; kind < kIconKinds; ++kind) {
    icons7_[kind].Clear();
    if (kind == kAlarmDevs) domains_.Clear();
  }
}

// Has to run before the document is cleared or loaded again: nodes, history, the current map and
// domain, and the tree all refer to its items.
void CAtlasViewerCtrl::DropDocumentPointers() {
  EmptyNodeLists();
  {
    // Kept in a block of its own so that the flash lock is not held while the history and the tree
    // are cleared.
    CScopedLock guard(flash_.Lock());
    flash_.EntriesLocked().clear();
  }
  history_.Clear();
  curMap_ = nullptr;
  curDomain_ = nullptr;
  domainDir_.clear();
  if (nodeList_) nodeList_->ClearNodes();
}

// The tree always starts from the root of the control's own document, also while a domain is the
// current one.
void CAtlasViewerCtrl::RebuildNodeTree() {
  if (!nodeList_) return;
  nodeList_->ClearNodes();
  if (XMLMapItem* root = FirstRootMap(&doc_)) nodeList_->AddMapNodes(root, nullptr, nullptr);
}

// ---- loading and showing ----

int32_t CAtlasViewerCtrl::LoadXMLFile(const std::string& path) {
  // A bad path changes nothing. Past this line the old document is gone, even when the new file
  // does not load.
  if (path.empty() || path.size() > kMaxTextChars) return -101;
  DropDocumentPointers();
  doc_.ClearMaps();
  doc_.ClearImages();
  // With a null picture paintEvent draws just the grey ground until a map is shown.
  picture_ = QImage();
  view_.picW = view_.picH = 0;
  slider_->SetPos(kSliderMax);
  if (breview_->isVisible()) {
    breview_->hide();
    breview_->PlaceButton(1);
  }
  if (!imgPath_.empty()) MakeFolder(imgPath_ + "LocalDomain");
  const int loaded = doc_.LoadFromFile(path.c_str());
  // Done before the result is tested, so after a failed load the published properties describe the
  // emptied viewer and not the old map.
  PublishState();
  update();
  if (loaded < 0) {
    TAVIX_LOG_WARN("e-map viewer: " + path + " not loaded: " + doc_.GetErrorText());
    return -102;
  }
  view_.viewW = width();
  view_.viewH = height();
  view_.centerX = view_.viewW / 2;
  view_.centerY = view_.viewH / 2;
  XMLMapItem* root = FirstRootMap(&doc_);
  // A root whose picture is missing still counts as shown, by the placeholder. Only a document
  // without a root map, or a map that cannot be shown at all, gives -102.
  if (!root || ShowMap(root, true) != 0) return -102;
  // A null domain in the history means the control's own document.
  history_.Add(root, nullptr);
  RebuildNodeTree();
  return 0;
}

// Finds the map's picture, fetches it when needed, fits it to the widget and places the nodes. The
// result is 0 for the placeholder as well; -3 means the document has no image entry, and then the
// old map stays up. With force the map already shown is loaded again.
int CAtlasViewerCtrl::ShowMap(XMLMapItem* map, bool force) {
  if (!map) return -1;
  if (!force && map == curMap_) return 0;
  // The lookup goes through curDomain_, so a caller that changes the domain must set it, and
  // domainDir_ with it, before this call.
  XMLMapParser* document = DocumentOf(curDomain_);
  if (!document) return -3;
  const emap::XMLImage* image = document->FindImage(map->id);
  if (!image) return -3;
  const std::string name = image->image.str();
  if (!AcceptablePictureName(name)) {
    TAVIX_LOG_WARN("e-map viewer: picture name refused: \"" + name + "\"");
    return ShowInvalidImage(map, 3);
  }
  if (imgPath_.empty()) return ShowInvalidImage(map, 3);
  // The parts are simply joined, so imgPath_ has to end with a slash: "pics/" gives
  // "pics/LocalDomain/floor.png".
  const std::string path = imgPath_ + PictureFolder() + "/" + name;
  const bool present = PathExists(path);
  // A picture already on disk is used without a download. After a fetch the file is looked for
  // again, because the return code alone does not show that it is there.
  if (!present && (DownloadMapPicture(name, path) < 0 || !PathExists(path))) return ShowInvalidImage(map, 3);
  // Read into a local first, so the picture on screen stays whole until the new one is ready.
  QImage loaded = LoadPictureFile(path);
  // A kept file that is empty or unreadable is fetched again; a failed fetch leaves it.
  if (loaded.isNull() && present && DownloadMapPicture(name, path) == 0) loaded = LoadPictureFile(path);
  if (loaded.isNull()) return ShowInvalidImage(map, 2);
  picture_ = loaded.convertToFormat(QImage::Format_RGB32);
  // paintEvent compares only sizes, so the scaled copy of the old picture must go now.
  scaled_ = QImage();
  view_.picW = picture_.width();
  view_.picH = picture_.height();
  view_.viewW = width();
  view_.viewH = height();
  // Needs the widget and picture sizes set just above. The result is both the smallest zoom and
  // the one the map opens with.
  view_.minScale = FitScale(view_.viewW, view_.viewH, view_.picW, view_.picH, true);
  view_.scaleX = view_.scaleY = view_.minScale;
  slider_->SetPos(kSliderMax);
  // State 1 stands for a real picture: it enables the slider and lets the middle button switch
  // frame mode.
  SetMapState(1);
  ClearAllSelections();
  PlaceMapNodes(map);
  curMap_ = map;
  breview_->SetPicture(picture_, view_.picW, view_.picH);
  if (breview_->isVisible()) {
    if (QWidget* button = ThumbnailButton()) button->hide();
  }
  InvalidateMap();
  std::string mapPath;
  MakeMapPath(doc_, map, curDomain_, mapPath);
  // PlaceMapNodes has published already, but before curMap_ was set, so the map id and path are
  // put right here.
  PublishState();
  // Fired last, so a host that asks back from its handler finds the new map complete. The
  // placeholder path does not fire it.
  events.Fire(atlasviewer::kOnMapChanged, {int64_t{map->id}, mapPath});
  return 0;
}

// Shows the built-in placeholder in place of the map's picture. State 3 means there is no usable
// name, folder or file; state 2 means the file is there but cannot be read.
int CAtlasViewerCtrl::ShowInvalidImage(XMLMapItem* map, int state) {
  if (state != 2 && state != 3) return -1;
  const QImage placeholder = ViewerPicture(269);
  if (placeholder.isNull()) return -101;
  picture_ = placeholder.convertToFormat(QImage::Format_RGB32);
  scaled_ = QImage();
  view_.picW = picture_.width();
  view_.picH = picture_.height();
  view_.viewW = width();
  view_.viewH = height();
  view_.minScale = FitScale(view_.viewW, view_.viewH, view_.picW, view_.picH, false);
  // The placeholder is stretched to fill the widget, each direction by itself: 400 by 200 in a
  // widget of 800 by 600 gives 2.0 and 3.0. A widget without size gets 1.0, so the scale is not
  // zero.
  view_.scaleX = view_.viewW > 0 ? static_cast<double>(view_.viewW) / view_.picW : 1.0;
  view_.scaleY = view_.viewH > 0 ? static_cast<double>(view_.viewH) / view_.picH : 1.0;
  ClearAllSelections();
  curMap_ = map;
  SetMapState(state);
  // The nodes are placed even without the map's picture, so they can still be seen and clicked.
  PlaceMapNodes(map);
  breview_->SetPicture(picture_, view_.picW, view_.picH);
  InvalidateMap();
  PublishState();
  return 0;
}

void CAtlasViewerCtrl::SetMapState(int state) {
  slider_->Enable(state == 1);
  picState_ = state;
}

// Fetches one picture into the current domain's folder. It returns 0 when the file was fetched,
// -101 when a check fails before the transfer, and otherwise the downloader's own result.
int CAtlasViewerCtrl::DownloadMapPicture(const std::string& fileName, const std::string& localPath) {
  if (fileName.empty() || imgPath_.empty()) return -101;
  XMLMapParser* document = DocumentOf(curDomain_);
  std::string root = document ? document->GetImageRoot() : "";
  if (!AcceptableImageRoot(root)) {
    TAVIX_LOG_WARN("e-map viewer: image root not fetched from: \"" + root + "\"");
    return -101;
  }
  if (!MakeFolder(imgPath_ + PictureFolder())) return -101;
  // root is not empty here, because AcceptableImageRoot refuses an empty text, so back() may be
  // called.
  if (root.back() != '/') root += '/';
  const std::string url = root + fileName;
  if (url.size() > kMaxTextChars || localPath.size() > kMaxTextChars) return -101;
  net::CPicFileDownload download(downloadWaitMs_, connectWaitMs_);
  const int result = download.Download(url, localPath);
  // Noted so that ClearAtlaseditor deletes the file again.
  if (result == 0) madeFiles_.push_back(localPath);
  return result;
}

// ---- node information ----

int16_t CAtlasViewerCtrl::EnableCameraNode(const std::string& id, int16_t, int16_t refresh) {
  if (id.empty() || id.size() > kMaxTextChars) return -101;
  // Puts the id into the table with empty information. PlaceMapNodes shows only cameras found
  // there, and SetNodeInfo fills in only ids that are there, so this call comes first.
  cameraInfo_.Set(id, NodeInfo{});
  if (refresh != 0) {
    // Does nothing when no map is shown, since a null map is turned away.
    PlaceMapNodes(curMap_);
    InvalidateMap();
  }
  return 0;
}

int16_t CAtlasViewerCtrl::EnableAlarmDevNode(const std::string& id, int16_t, int16_t refresh) {
  if (id.empty() || id.size() > kMaxTextChars) return -101;
  // Enters the device in its own table, which decides in PlaceMapNodes whether its icon appears.
  alarmDevInfo_.Set(id, NodeInfo{});
  if (refresh != 0) {
    PlaceMapNodes(curMap_);
    InvalidateMap();
  }
  return 0;
}

// Updates the first of the seven tables that already holds the id, and returns -1 when none does.
// The icons take up the new values when the nodes are next placed.
int16_t CAtlasViewerCtrl::SetNodeInfo(const std::string& id, const EmapNodeInfo* info) {
  if (!info) return -1;
  if (id.size() > kMaxTextChars) return -101;
  const NodeInfo node{info->name, info->reserved, info->state, info->second};
  for (InfoTable* table :
       {&cameraInfo_, &alarmDevInfo_, &doorInfo_, &inputInfo_, &outputInfo_, &spotInInfo_, &spotOutInfo_}) {
    if (table->Update(id, node) == 0) return 0;
  }
  return -1;
}

// Withdraws what the host gave for cameras and alarm devices, along with the flashing codes and
// domain names.
int16_t CAtlasViewerCtrl::ClearNodeRight() {
  {
    CScopedLock guard(flash_.Lock());
    flash_.EntriesLocked().clear();
  }
  alarmDevInfo_.Clear();
  cameraInfo_.Clear();
  {
    CScopedLock guard(domainNameLock_);
    domainNames_.clear();
  }
  // Comes after the tables are emptied: the nodes are placed from them, so cameras and alarm
  // devices now drop off the map.
  if (curMap_) ShowMap(curMap_, true);
  PublishState();
  return 0;
}

// Loads the shown map again from disk, picture and nodes. With no current map it starts over at
// the root, with a fresh history.
int16_t CAtlasViewerCtrl::RefreshCurrentMap() {
  if (!curMap_) {
    XMLMapItem* root = FirstRootMap(&doc_);
    if (root && ShowMap(root, true) == 0) {
      history_.Clear();
      history_.Add(root, nullptr);
      RebuildNodeTree();
    } else {
      InvalidateMap();
    }
    return 0;
  }
  if (ShowMap(curMap_, true) == 0) {
    RebuildNodeTree();
  } else {
    InvalidateMap();
  }
  return 0;
}

// Brings the viewer back to its empty state. Nodes, tree, history and the current map are dropped
// before the document, since they point into it.
int16_t CAtlasViewerCtrl::ClearAtlaseditor() {
  EmptyNodeLists();
  if (breview_->isVisible()) {
    breview_->hide();
    breview_->PlaceButton(1);
  }
  if (nodeList_) nodeList_->ClearNodes();
  emapNodes_.clear();
  alarmDevInfo_.Clear();
  cameraInfo_.Clear();
  {
    CScopedLock guard(domainNameLock_);
    domainNames_.clear();
  }
  history_.Clear();
  {
    CScopedLock guard(flash_.Lock());
    flash_.EntriesLocked().clear();
  }
  curMap_ = nullptr;
  curDomain_ = nullptr;
  picture_ = QImage();
  scaled_ = QImage();
  view_.picW = view_.picH = 0;
  SetMapState(1);
  domainDir_.clear();
  slider_->SetPos(kSliderMax);
  doc_.ClearMaps();
  doc_.ClearImages();
  // Only what this control made goes: the pictures it fetched, then its folders while
  // empty (the operator's own pictures and folders stay).
  for (const std::string& file : madeFiles_) ::unlink(file.c_str());
  // Taken in reverse order of making, so a folder goes before the one that holds it. rmdir fails
  // on a folder that is not empty, which leaves it in place.
  for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
  madeFiles_.clear();
  madeFolders_.clear();
  InvalidateMap();
  PublishState();
  return 0;
}

// ---- placing ----

NodeList<IconNode>& CAtlasViewerCtrl::ListOfType(int nodeType) {
  switch (nodeType) {
    case kAlarmDev: return icons7_[kAlarmDevs];
    case kDoor: return icons7_[kDoors];
    case kAlarmInput: return icons7_[kInputs];
    case kAlarmOutput: return icons7_[kOutputs];
    case kSpotInput: return icons7_[kSpotIns];
    case kSpotOutput: return icons7_[kSpotOuts];
    // Cameras carry types of their own, so a type that is none of the others belongs to them.
    default: return icons7_[kCameras];
  }
}

namespace {

// Places the kinds that need no host information: each item of the collection gets a node, without
// a name, in state 3 if its code is flashing.
template <class Collection>
void PlaceKind(const Collection& collection, int nodeType, XMLDomain* domain, FlashTable& flash,
               NodeList<IconNode>& list) {
  for (const auto& [id, item] : collection.Entries()) {
    auto node = std::make_unique<IconNode>();
    MakeNodeCode(id, domain, nodeType, node->code);
    ParseNodePos(item->pos.str(), node->x, node->y);
    // LocateToMap finds the node again by this address, so nodes must not outlive the document.
    node->item = item.get();
    node->nodeType = nodeType;
    if (flash.Has(node->code)) node->state = 3;
    // Locked just for the append, when the node is already filled in.
    CScopedLock guard(list.lock);
    list.nodes.push_back(std::move(node));
  }
}

}  // namespace

// Replaces all placed nodes by those of the given map. Earlier node pointers, such as those in a
// Hit, are void afterwards. The codes are made with curDomain_, so it must already be the domain
// the map belongs to.
int CAtlasViewerCtrl::PlaceMapNodes(XMLMapItem* map) {
  if (!map) return -101;
  ClearAllSelections();
  icons7_[kCameras].Clear();
  subMaps_.Clear();
  icons7_[kAlarmDevs].Clear();
  domains_.Clear();
  for (int kind = kDoors; kind < kIconKinds; ++kind) icons7_[kind].Clear();

  for (const auto& [id, camera] : map->cameras().Entries()) {
    std::string code;
    MakeNodeCode(id, curDomain_, kCamera, code);
    NodeInfo info;
    // A camera the host has given no information for is not shown at all.
    if (cameraInfo_.Get(code, info) != 0) continue;
    auto node = std::make_unique<IconNode>();
    ParseNodePos(camera->pos.str(), node->x, node->y);
    node->code = code;
    node->item = camera.get();
    // An override above 0 replaces the document's type: with override 5 and type 1 the node
    // becomes 5, with override 0 it stays 1.
    node->nodeType = info.typeOverride > 0 ? info.typeOverride : camera->type;
    node->direction = camera->direction;
    node->name = info.name;
    node->typeOverride = info.typeOverride;
    node->state = info.state;
    node->second = info.second;
    // For a camera state 2 outranks flashing; in another state a flashing code turns it to 3.
    if (node->state != 2 && flash_.Has(code)) node->state = 3;
    CScopedLock guard(icons7_[kCameras].lock);
    icons7_[kCameras].nodes.push_back(std::move(node));
  }
  for (const auto& [id, device] : map->alarmDevs().Entries()) {
    std::string code;
    MakeNodeCode(id, curDomain_, kAlarmDev, code);
    NodeInfo info;
    if (alarmDevInfo_.Get(code, info) != 0) continue;
    auto node = std::make_unique<IconNode>();
    ParseNodePos(device->pos.str(), node->x, node->y);
    node->code = code;
    node->item = device.get();
    node->nodeType = kAlarmDev;
    node->name = info.name;
    node->typeOverride = info.typeOverride;
    node->state = info.state;
    node->second = info.second;
    // Unlike with cameras, flashing wins here over whatever state the host gave.
    if (flash_.Has(code)) node->state = 3;
    CScopedLock guard(icons7_[kAlarmDevs].lock);
    icons7_[kAlarmDevs].nodes.push_back(std::move(node));
  }
  PlaceKind(map->doors(), kDoor, curDomain_, flash_, icons7_[kDoors]);
  PlaceKind(map->alarmInputs(), kAlarmInput, curDomain_, flash_, icons7_[kInputs]);
  PlaceKind(map->alarmOutputs(), kAlarmOutput, curDomain_, flash_, icons7_[kOutputs]);
  PlaceKind(map->spotInputs(), kSpotInput, curDomain_, flash_, icons7_[kSpotIns]);
  PlaceKind(map->spotOutputs(), kSpotOutput, curDomain_, flash_, icons7_[kSpotOuts]);
  for (const auto& [id, child] : map->subMaps().Entries()) {
    auto node = std::make_unique<SubMapNode>();
    // The position is that of the link on this map, kept with the child.
    ParseNodePos(child->linkPos.str(), node->x, node->y);
    node->map = child.get();
    // Looks through the child and the maps under it, so an alarm deep down shows on the upper maps
    // too.
    node->alarm = HasAlarmBelow(child.get(), 0) ? 1 : 0;
    CScopedLock guard(subMaps_.lock);
    subMaps_.nodes.push_back(std::move(node));
  }
  for (const auto& [id, domain] : map->domains().Entries()) {
    // A domain without a title is not placed, and its link is not touched here.
    if (domain->title.empty()) continue;
    auto node = std::make_unique<DomainNode>();
    ParseNodePos(domain->pos.str(), node->x, node->y);
    node->domain = domain.get();
    // The domain is entered from the current one; never link it to itself or to a domain
    // it encloses (the codes walk these links).
    if (!InDomainChain(curDomain_, domain.get())) domain->previous = curDomain_;
    CScopedLock guard(domains_.lock);
    domains_.nodes.push_back(std::move(node));
  }
  PublishState();
  return 0;
}

// Searches the map and its sub maps for a flashing code and stops at the first one. The depth
// limit ends the descent in a very deep document.
bool CAtlasViewerCtrl::HasAlarmBelow(XMLMapItem* map, int depth) {
  if (!map || depth > kMaxDepth) return false;
  auto any = [this](const auto& collection, int nodeType) {
    for (const auto& [id, item] : collection.Entries()) {
      std::string code;
      // Sub maps belong to the same document as their parent, so curDomain_ holds for all levels.
      MakeNodeCode(id, curDomain_, nodeType, code);
      if (flash_.Has(code)) return true;
    }
    return false;
  };
  if (any(map->cameras(), kCamera) || any(map->alarmDevs(), kAlarmDev)) return true;
  for (const auto& [id, child] : map->subMaps().Entries()) {
    if (HasAlarmBelow(child.get(), depth + 1)) return true;
  }
  return any(map->doors(), kDoor) || any(map->alarmInputs(), kAlarmInput) || any(map->alarmOutputs(), kAlarmOutput) ||
         any(map->spotInputs(), kSpotInput) || any(map->spotOutputs(), kSpotOutput);
}

// Writes one line per placed node: map id, kind, code, x, y, state and name. The name comes last
// because it may contain spaces.
std::string CAtlasViewerCtrl::DumpPlacedNodes() {
  // In the order of the icon kinds, as the index is the kind.
  static const char* const kKinds[] = {"camera", "alarmdev", "door", "input", "output", "spotin", "spotout"};
  const std::string mapId = curMap_ ? std::to_string(curMap_->id) : "-1";
  std::string text;
  for (int kind = 0; kind < kIconKinds; ++kind) {
    CScopedLock guard(icons7_[kind].lock);
    for (const auto& node : icons7_[kind].nodes) {
      text += mapId + " " + kKinds[kind] + " " + node->code + " " + std::to_string(node->x) + " " +
              std::to_string(node->y) + " " + std::to_string(node->state) + " " + node->name + "\n";
    }
  }
  {
    CScopedLock guard(subMaps_.lock);
    for (const auto& node : subMaps_.nodes) {
      // For a sub map the alarm flag stands where icons have their state.
      text += mapId + " submap " + std::to_string(node->map->id) + " " + std::to_string(node->x) + " " +
              std::to_string(node->y) + " " + std::to_string(node->alarm) + " " + MapName(DocumentOf(curDomain_), node->map) +
              "\n";
    }
  }
  CScopedLock guard(domains_.lock);
  for (const auto& node : domains_.nodes) {
    // For a domain that place holds whether it has been entered.
    text += mapId + " domain " + FormatDomainId(node->domain->id) + " " + std::to_string(node->x) + " " +
            std::to_string(node->y) + " " + std::to_string(node->domain->entered) + " " + node->domain->title.str() + "\n";
  }
  return text;
}

std::string CAtlasViewerCtrl::MapPath() {
  std::string path;
  MakeMapPath(doc_, curMap_, curDomain_, path);
  return path;
}

// Mirrors the viewer's state into Qt properties that can be read without calling the control.
// DumpPlacedNodes takes the list locks, so it is called with none of them held.
void CAtlasViewerCtrl::PublishState() {
  setProperty("placedNodes", QString::fromStdString(DumpPlacedNodes()));
  QStringList codes;
  for (const FlashEntryView& entry : FlashEntries()) codes << QString::fromStdString(entry.code);
  setProperty("flashCodes", codes);
  setProperty("mapPath", QString::fromStdString(MapPath()));
  setProperty("picState", picState_);
}

std::vector<FlashEntryView> CAtlasViewerCtrl::FlashEntries() {
  std::vector<FlashEntryView> entries;
  // Works on a snapshot of the flash table and hands out copies, so the caller keeps nothing that
  // points into the table.
  for (const auto& [code, item] : flash_.Snapshot()) entries.push_back({code, item.nodeType, item.start});
  return entries;
}

}  // namespace tavix::atlasviewer
