#pragma once
// What the editor panel asks of its item property dialogs and its picture library
// dialogs, which live in their own library. The panel calls these at the moments it opens
// a dialog; the default answers as if the operator cancelled and opens nothing, so the
// panel works (without dialogs) until the real ones are set with
// CEditMapDev::SetDialogs; the control sets its CEditorDialogs (EditorDialogs.h). Every
// dialog runs through the modal seam. UI thread only.
#include <QWidget>
#include <cstdint>
#include <string>

#include "controls/atlaseditor/dialogs/IPictureLibraryHost.h"

namespace tavix::atlaseditor {

class CEditMapDev;
struct TREEITEMINFO;

// The values a property dialog hands back in change mode, when it ends with OK.
struct PropertyChange {
  // A map (the picture it shows): the new picture id, id text, name, title and file name.
  int32_t pictureId = 0;
  std::string idText;
  std::string name;
  std::string title;
  std::string fileName;
  // A general camera: the new direction, 0 up to 7 left-up.
  int32_t direction = 0;
};

class IEditorDialogs {
 public:
  virtual ~IEditorDialogs() = default;

  // The property dialog of the record's node (map, device, camera, alarm device, domain,
  // door, alarm point, spot point), shown modally with the record's values (the panel's
  // node is record.Node(); its position is record.x, record.y). change: the dialog lets the
  // operator change the values of PropertyChange. True only when change was set and the
  // operator confirmed; the panel then applies *out.
  virtual bool ShowItemProperties(CEditMapDev& panel, const TREEITEMINFO& record, bool change, PropertyChange* out) {
    (void)panel, (void)record, (void)change, (void)out;
    return false;
  }

  // "Picture Edit": opens the picture library manager, modeless, as a child window owned
  // by the panel; null when there is none. The manager reads the pictures (PICITEM,
  // one per picture record) with CEditMapDev::PictureEntries, changes them with
  // CEditMapDev::EditPicture and, when the operator confirms, calls
  // CEditMapDev::FillPictureTree and RefreshCurrentMap.
  virtual QWidget* OpenPictureManager(CEditMapDev& panel) {
    (void)panel;
    return nullptr;
  }
};

}  // namespace tavix::atlaseditor
