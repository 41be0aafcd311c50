#pragma once
// The map information dialog: a map's picture with its id, name, title and file, and a
// preview. The panel fills the members, sets editable for a change and reads name and
// title back after IDOK. The id and the picture path are read-only in any case.
#include <QImage>
#include <cstdint>
#include <string>

#include "controls/atlaseditor/dialogs/CEditorDialog.h"

namespace tavix::atlaseditor {

class CMapInfoDlg : public CEditorDialog {
 public:
  static constexpr int kTemplateId = 218;
  static constexpr int kId = 224;
  static constexpr int kName = 210;
  static constexpr int kTitle = 212;
  static constexpr int kPath = 213;
  static constexpr int kPreview = 214;
  static constexpr int kBrowse = 215;  // hidden
  static constexpr const char* kFileFilter = "JEPG(*.jpeg;*.jpg)|*.jpeg;*.jpg|BMP(*.bmp)|*.bmp||";

  explicit CMapInfoDlg(QWidget* parent = nullptr);

  int32_t id = 0;            // the picture's id
  std::string idText;        // 224
  std::string name;          // 210
  std::string title;         // 212
  std::string folder;        // the maps folder of the picture's flag
  std::string fileName;      // the picture's file name
  std::string picturePath;   // 213: folder + file name
  uint8_t inModuleMaps = 0;  // the picture's flag
  int32_t editable = 0;      // 1: name and title can be changed

  void ShowPreview(const std::string& path);
  bool HasPreview() const { return !previewImage_.isNull(); }
  // The hidden Browse: a JPEG or bitmap of at most 4 MiB whose path has at most 256 bytes.
  void OnBrowse();

 protected:
  void OnInitDialog() override;
  void OnCommand(int id, int code) override;
  void OnOK() override;

 private:
  QImage previewImage_;
};

}  // namespace tavix::atlaseditor
