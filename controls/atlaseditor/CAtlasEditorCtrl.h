#pragma once
// The e-map editor control: a thin shell over its editor panel and its data adapter. The
// host feeds organisation and map XML (or checked record intakes); the operator edits maps
// in the panel, and "Save" hands the document's text to the host as an event. Made by
// class id through the component layer; ids in platform/com/AtlasEditorContract.h. UI
// thread only.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/atlaseditor/CEditMapDev.h"
#include "controls/atlaseditor/EditorDialogs.h"
#include "controls/atlaseditor/model/CMapDataAdapter.h"
#include "platform/com/AtlasEditorContract.h"
#include "ui/kit/ControlDispatch.h"

namespace tavix::atlaseditor {

class CAtlasEditorCtrl : public QWidget, public IEditorHost {
 public:
  explicit CAtlasEditorCtrl(QWidget* parent);
  ~CAtlasEditorCtrl() override;
  static int LiveInstances();
  // The control's own folder (its language file, its maps folder and the picture cache),
  // by default <program folder>/atlaseditor/. Set here it reaches the control's copy of
  // the process-wide folder texts, also from a host that links the model itself.
  static void SetOwnFolder(const std::string& folder);

  ui::ControlEvents events;
  static const ui::DispatchTable<CAtlasEditorCtrl>& Dispatch();

  // ---- dispatch members ----
  bool GetReadOnly() const;
  void SetReadOnly(bool readOnly);
  int32_t CreateWndShow(int32_t) { return 0; }
  // Takes count records of the type from the host's block registered under handle
  // (platform/BlockHandles.h); organisation records name their entry arrays by block
  // handles too. Anything the intake's checks refuse changes nothing.
  void SendInitData(int32_t type, int32_t handle, int32_t size, int32_t count);
  void SetItemState(int32_t id, int32_t state);
  void UpdateItemInfo(int32_t id, const DEVITEMINFO* info, int32_t size);
  void SetLoginFileName(const std::string& file, int32_t param);
  int32_t SetImgUpLoadURL(const std::string& url);
  int32_t AddDeviceDataXML(const std::string& text);
  int32_t AddMapDataXML(const std::string& text);
  bool LoadMapXML(const std::string& path);
  bool LoadDeviceXML(const std::string& path);
  void SetGroupID(int32_t id) { groupId_ = id; }
  void Inform(int32_t command, int32_t message);
  int32_t SetFileRootPath(const std::string& path);
  int16_t Clear(int16_t kind);
  bool SetShowType(int32_t type);

  std::string httpUrl;
  std::string deviceXmlPath;
  std::string mapXmlPath;
  std::string imageRootPath;

  CEditMapDev* Panel() const { return panel_.data(); }
  // The dialogs the panel opens (set on it at construction).
  CEditorDialogs& Dialogs() { return dialogs_; }
  CMapDataAdapter& Adapter() { return adapter_; }
  int32_t GroupId() const { return groupId_; }

  // ---- IEditorHost ----
  emap::XMLMapParser& Document() override { return adapter_.Document(); }
  const CRecordStore& Store() const override { return adapter_.Store(); }
  emap::XMLMapItem* MapOf(uint32_t mapRef) const override { return adapter_.FindMap(mapRef); }
  std::string FileRoot() const override { return imageRootPath; }
  void SetFileRoot(const std::string& root) override { imageRootPath = root; }
  std::vector<ORGDEVINFO> OrganisationRecords() const override { return adapter_.DeviceRecords(); }
  void Fire(int event, const ui::ControlArgs& args) override { events.Fire(event, args); }
  int RefeedDevices() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Take(int32_t type, const CRecordStore& store, uint32_t ref, int32_t size, int32_t count);
  void Publish();

  CMapDataAdapter adapter_;
  // Before the panel, which is deleted first: its dialogs reach this and the control.
  CEditorDialogs dialogs_{*this};
  QPointer<CEditMapDev> panel_;
  int32_t groupId_ = 0;
};

}  // namespace tavix::atlaseditor
