// The editor control's shell: construction, the members of its dispatch interface, the
// dispatch table and the registration entry points.
#include "controls/atlaseditor/CAtlasEditorCtrl.h"

#include <QResizeEvent>
#include <atomic>
#include <cstring>

#include "controls/atlaseditor/model/EditorTexts.h"
#include "net/ITPObject.h"
#include "platform/BlockHandles.h"
#include "platform/Log.h"
#include "platform/com/ControlLibrary.h"
#include "ui/kit/ModalService.h"

namespace tavix::atlaseditor {

namespace {

// Raised in the constructor and lowered in the destructor; atomic, so LiveInstances can read it
// without a lock.
std::atomic<int> g_live{0};

using ui::ArgLong;
using ui::ArgShort;
using ui::ArgText;
using ui::ControlArgs;
using ui::ControlValue;

}  // namespace

// Builds the control in a fixed order: the adapter's sink first, then the panel, which gets this
// object both as its Qt parent and as its IEditorHost. Until panel_ is assigned, Take drops
// whatever arrives, so a record batch can't reach a half-built control.
CAtlasEditorCtrl::CAtlasEditorCtrl(QWidget* parent) : QWidget(parent) {
  ++g_live;
  setObjectName(QStringLiteral("AtlasEditorCtrl"));
  net::TPStartup();
  // The adapter announces its records by type and reference into its own store. The sink passes
  // that store along, so Take decodes from the same memory the reference belongs to.
  adapter_.SetSink([this](int32_t type, uint32_t ref, int32_t size, int32_t count) {
    Take(type, adapter_.Store(), ref, size, count);
  });
  panel_ = new CEditMapDev(this, this);
  panel_->SetDialogs(&dialogs_);
  panel_->SetReadOnly(false);
  // Only an empty name is filled in, so a language file chosen earlier stays in force. The panel's
  // constructor has already fetched its button texts by now, which is why Translate has to fetch
  // them again.
  if (GetLangFile().empty()) SetLangFile(GetControlFolder() + "jqchs.ini");
  panel_->Translate();
  panel_->setGeometry(rect());
  panel_->show();
}

// The panel is deleted here rather than left to QWidget's child clean-up. That clean-up runs in
// the base destructor, after adapter_ and dialogs_ are gone, while the panel still holds pointers
// to both. Deleting through the QPointer is harmless when the panel is already gone.
CAtlasEditorCtrl::~CAtlasEditorCtrl() {
  delete panel_.data();
  --g_live;
}

int CAtlasEditorCtrl::LiveInstances() { return g_live.load(); }

void CAtlasEditorCtrl::SetOwnFolder(const std::string& folder) { SetControlFolder(folder); }

// The panel fills the whole control. Setting its geometry triggers its own resize handling, which
// places the child controls.
void CAtlasEditorCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (panel_) {
    panel_->setGeometry(rect());
    panel_->show();
  }
}

// Decodes records that lie in a record store and passes them to the panel. An empty batch means
// that nothing usable was decoded, and the panel then keeps what it shows.
void CAtlasEditorCtrl::Take(int32_t type, const CRecordStore& store, uint32_t ref, int32_t size, int32_t count) {
  if (!panel_) return;
  const RecordBatch batch = DecodeRecords(store, type, ref, size, count);
  if (batch.empty()) return;
  panel_->TakeRecords(batch);
}

// ---- dispatch members ----

bool CAtlasEditorCtrl::GetReadOnly() const { return panel_ ? panel_->IsReadOnly() : true; }

void CAtlasEditorCtrl::SetReadOnly(bool readOnly) {
  if (panel_) panel_->SetReadOnly(readOnly);
}

// Resolves the handle to a memory block, decodes the records from it within the block's real size,
// then copies in the entry arrays they refer to. Each stage returns before the panel is touched,
// so a refused intake leaves the shown data as it was.
void CAtlasEditorCtrl::SendInitData(int32_t type, int32_t handle, int32_t size, int32_t count) {
  if (!panel_) return;
  const platform::BlockView block = platform::BlockOfHandle(handle);
  if (!block.address) {
    TAVIX_LOG_WARN("e-map editor: SendInitData's handle " + std::to_string(handle) + " names no block; ignored");
    return;
  }
  RecordBatch batch = DecodeRecordBlock(block.address, block.size, type, size, count);
  if (batch.empty()) return;
  // The entry arrays are copied in now: the host's blocks live only for this call.
  CRecordStore entries;
  // Inside these records a reference is again a block handle, carried as an unsigned number, so it
  // is cast back to the signed handle before the lookup. The arrays found are gathered in the
  // local store.
  ImportEntryArrays(
      batch,
      [](uint32_t ref) {
        const platform::BlockView view = platform::BlockOfHandle(static_cast<int32_t>(ref));
        return HostBlock{view.address, view.size};
      },
      entries);
  // The local store goes along because the batch now refers to it and not to the adapter's store.
  // It ends with this call, so the panel must take what it needs from it before returning.
  panel_->TakeRecords(batch, &entries);
}

void CAtlasEditorCtrl::SetItemState(int32_t id, int32_t state) {
  if (panel_) panel_->SetItemState(id, state);
}

// The size must equal that of DEVITEMINFO exactly; a host built with another record layout is
// ignored instead of being misread.
void CAtlasEditorCtrl::UpdateItemInfo(int32_t id, const DEVITEMINFO* info, int32_t size) {
  if (!panel_ || !info || size != static_cast<int32_t>(sizeof(DEVITEMINFO))) return;
  panel_->UpdateDeviceInfo(id, info);
}

// With param 0 the text names the language file: a path that doesn't start with '/' is put under
// the control folder, so "en.ini" becomes the control folder plus "en.ini", while "/opt/en.ini" is
// kept. The panel's buttons are then relabelled at once. With param 1 it names the maps folder;
// other values do nothing.
void CAtlasEditorCtrl::SetLoginFileName(const std::string& file, int32_t param) {
  if (param == 0) {
    std::string path = file;
    if (path.empty() || path.front() != '/') path = GetControlFolder() + path;
    SetLangFile(path);
    if (panel_) panel_->Translate();
  } else if (param == 1) {
    SetMapsFolder(file.c_str());
  }
}

int32_t CAtlasEditorCtrl::SetImgUpLoadURL(const std::string& url) {
  httpUrl = url;
  return 0;
}

// The records reach the panel through the sink set in the constructor, not from here. The
// adapter's result code goes back to the host unchanged, and a refusal is also logged.
int32_t CAtlasEditorCtrl::AddDeviceDataXML(const std::string& text) {
  const int result = adapter_.AddDeviceDataXML(text);
  if (result != CMapDataAdapter::kDevicesHanded) {
    TAVIX_LOG_WARN("e-map editor: organisation text not taken (" + std::to_string(result) + ")");
  }
  return result;
}

int32_t CAtlasEditorCtrl::AddMapDataXML(const std::string& text) { return adapter_.AddMapDataXML(text, imageRootPath); }

bool CAtlasEditorCtrl::LoadMapXML(const std::string& path) { return adapter_.LoadMapXML(path, imageRootPath); }

bool CAtlasEditorCtrl::LoadDeviceXML(const std::string& path) { return adapter_.LoadDeviceXML(path); }

// Packs the adapter's current device records into a batch as raw bytes, count times the record
// size, and gives it to the panel without an entry store. The panel then looks the entry arrays up
// in Store(). With no records the panel is left alone and kNoDevices is returned.
int CAtlasEditorCtrl::RefeedDevices() {
  // The adapter's device records again; their entry arrays stay in its store.
  const std::vector<ORGDEVINFO> records = adapter_.DeviceRecords();
  if (records.empty()) return CMapDataAdapter::kNoDevices;
  RecordBatch batch;
  batch.type = kOrgDevices;
  batch.count = static_cast<int32_t>(records.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  batch.bytes.assign(bytes, bytes + records.size() * sizeof(ORGDEVINFO));
  if (panel_) panel_->TakeRecords(batch);
  return CMapDataAdapter::kDevicesHanded;
}

// Command 1 reports the end of an upload: message 1 shows success, 2 shows failure. Other
// combinations are ignored without a box.
void CAtlasEditorCtrl::Inform(int32_t command, int32_t message) {
  if (command != 1 || (message != 1 && message != 2)) return;
  ui::ModalMessageBox(this, LoadLangText(message == 1 ? "Upload File Success!" : "Upload File Failed!"),
                      LoadLangText("Upload File"), platform::MB_OK);
}

// The panel adds a closing '/' when needed and writes the result back to imageRootPath through
// SetFileRoot. Without a panel the text is stored as given.
int32_t CAtlasEditorCtrl::SetFileRootPath(const std::string& path) {
  if (panel_) panel_->SetFileRootPath(path);
  else imageRootPath = path;
  return 0;
}

// Returns 1 for every kind, including those the panel doesn't know and when there is no panel, so
// the result doesn't tell whether anything was cleared.
int16_t CAtlasEditorCtrl::Clear(int16_t kind) {
  if (panel_) panel_->ClearData(kind);
  return 1;
}

bool CAtlasEditorCtrl::SetShowType(int32_t type) { return panel_ && panel_->SetShowType(type); }

// ---- the dispatch table ----

const ui::DispatchTable<CAtlasEditorCtrl>& CAtlasEditorCtrl::Dispatch() {
  using C = CAtlasEditorCtrl;
  constexpr auto M = &ui::Method<C>;
  // Builds a property that reads and writes one string member directly. Its id 0 and empty name
  // are placeholders that named() replaces before the entry goes into the table.
  auto text = [](std::string C::*member) {
    return ui::Property<C>(
        0, "", ui::kTextArg, [member](const C& c) -> ControlValue { return c.*member; },
        [member](C& c, const ControlValue& v) { c.*member = ui::ControlText(v); });
  };
  auto named = [](ui::DispatchMember<C> member, int id, const char* name) {
    member.dispatchId = id;
    member.name = name;
    return member;
  };
  // Built once, on the first call, and shared by all instances. That works because the handlers
  // receive the control as an argument and capture no instance.
  static const ui::DispatchTable<C> table{
      "e-map editor",
      {
          ui::Property<C>(
              kReadOnly, "ReadOnly", ui::kBoolArg, [](const C& c) -> ControlValue { return int64_t{c.GetReadOnly()}; },
              [](C& c, const ControlValue& v) { c.SetReadOnly(ui::ControlInt(v) != 0); }),
          M(kCreateWndShow, "CreateWndShow", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.CreateWndShow(ArgLong(a, 0))}; }),
          M(kInsertMapItem, "InsertMapItem", {}, {ui::kLongArg, ui::kLongArg, ui::kLongArg, ui::kLongArg},
            [](C&, const ControlArgs&) -> ControlValue { return {}; }),
          M(kSendInitData, "SendInitData", {}, {ui::kLongArg, ui::kLongArg, ui::kLongArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SendInitData(ArgLong(a, 0), ArgLong(a, 1), ArgLong(a, 2), ArgLong(a, 3));
              return {};
            }),
          M(kSetItemState, "SetItemState", {}, {ui::kLongArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetItemState(ArgLong(a, 0), ArgLong(a, 1));
              return {};
            }),
          M(kUpdateItemInfo, "UpdateItemInfo", {}, {ui::kLongArg, ui::kBufferArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              const ui::ControlBuffer& buffer = ui::ArgBuffer(a, 1);
              // The record is read only when the buffer really holds one.
              if (buffer.address && buffer.capacity >= sizeof(DEVITEMINFO)) {
                // Works on a local copy: the host's buffer isn't changed, its alignment doesn't
                // matter, and the last byte of both names can be forced to zero. A name that fills
                // its field without a terminator therefore loses its last byte instead of being
                // read past the end.
                DEVITEMINFO info{};
                std::memcpy(&info, buffer.address, sizeof info);
                info.name[sizeof info.name - 1] = '\0';
                info.secondName[sizeof info.secondName - 1] = '\0';
                // The size the host states is passed on separately from the buffer's capacity, so
                // a large enough buffer with a different stated size is still refused by
                // UpdateItemInfo.
                c.UpdateItemInfo(ArgLong(a, 0), &info, ArgLong(a, 2));
              }
              return {};
            }),
          M(kSetLoginFileName, "SetLoginFileName", {}, {ui::kTextArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetLoginFileName(ArgText(a, 0), ArgLong(a, 1));
              return {};
            }),
          M(kSetImgUpLoadURL, "SetImgUpLoadURL", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.SetImgUpLoadURL(ArgText(a, 0))}; }),
          M(kAddDeviceDataXML, "AddDeviceDataXML", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.AddDeviceDataXML(ArgText(a, 0))}; }),
          M(kAddMapDataXML, "AddMapDataXML", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.AddMapDataXML(ArgText(a, 0))}; }),
          named(text(&C::httpUrl), kHttpUrl, "HttpUrl"),
          named(text(&C::deviceXmlPath), kDeviceXMLPath, "DeviceXMLPath"),
          named(text(&C::mapXmlPath), kMapXMLPath, "MapXMLPath"),
          M(kLoadMapXML, "LoadMapXML", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.LoadMapXML(ArgText(a, 0))}; }),
          named(text(&C::imageRootPath), kImageRootPath, "ImageRootPath"),
          M(kLoadDeviceXML, "LoadDeviceXML", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.LoadDeviceXML(ArgText(a, 0))}; }),
          M(kSetGroupID, "SetGroupID", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetGroupID(ArgLong(a, 0));
              return {};
            }),
          M(kInform, "Inform", {}, {ui::kLongArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.Inform(ArgLong(a, 0), ArgLong(a, 1));
              return {};
            }),
          M(kSetFileRootPath, "SetFileRootPath", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.SetFileRootPath(ArgText(a, 0))}; }),
          M(kClear, "Clear", {}, {ui::kShortArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.Clear(ArgShort(a, 0))}; }),
          M(kSetShowType, "SetShowType", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.SetShowType(ArgLong(a, 0))}; }),
          M(-552, "AboutBox", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue {
              ui::ShowControlAboutBox(&c, "About AtlasEditor Control", "AtlasEditor Control, Version 1.0");
              return {};
            }),
      }};
  return table;
}

}  // namespace tavix::atlaseditor

// ---- registration ----

TAVIX_CONTROL_LIBRARY_WITH_PAGE(tavix::atlaseditor, ui::DispatchControlClass<CAtlasEditorCtrl>, "e-map editor")
