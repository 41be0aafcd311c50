#pragma once
// The editor's dialogs as its panel asks for them: the property dialog of a node record,
// filled from the record and run through the modal seam, and the picture manager over the
// panel and its control. One per control; it outlives the panel and every dialog the
// panel owns. UI thread only.
#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/atlaseditor/IEditorDialogs.h"
#include "controls/atlaseditor/dialogs/IPictureLibraryHost.h"

namespace tavix::atlaseditor {

class CAtlasEditorCtrl;

// What the picture manager reaches through IPictureLibraryHost: the panel's picture
// records and operations, the control's document, upload URL and image root, and the
// control's running picture number. It belongs to the manager it serves (a child object).
class CPanelPictureHost : public QObject, public IPictureLibraryHost {
 public:
  CPanelPictureHost(CEditMapDev& panel, CAtlasEditorCtrl& ctrl, int& pictureNumber);

  emap::XMLMapParser* MapDocument() override;
  std::vector<PICITEM> FillPictureList() override;
  bool EditPicture(const PICITEM& entry, int operation) override;
  void FillPictureTree() override;
  void RefreshCurrentMap() override;
  int32_t CurrentMapId() const override;
  std::string UploadUrl() const override;
  std::string FileRootPath() const override;
  int NextPictureNumber() override;

 private:
  CEditMapDev& panel_;
  CAtlasEditorCtrl& ctrl_;
  int& pictureNumber_;
};

class CEditorDialogs : public IEditorDialogs {
 public:
  explicit CEditorDialogs(CAtlasEditorCtrl& ctrl) : ctrl_(ctrl) {}

  bool ShowItemProperties(CEditMapDev& panel, const TREEITEMINFO& record, bool change, PropertyChange* out) override;
  QWidget* OpenPictureManager(CEditMapDev& panel) override;

  // The last running number handed out (0 before the first added picture).
  int PictureNumber() const { return pictureNumber_; }

 private:
  CAtlasEditorCtrl& ctrl_;
  int pictureNumber_ = 0;
};

}  // namespace tavix::atlaseditor
