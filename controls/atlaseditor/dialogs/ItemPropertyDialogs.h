#pragma once
// The modal property dialogs of the editor's items: a device, a camera (also alarm devices
// and domains placed on a map), a door, an alarm input or output, and a spot input or
// output. The panel fills the public members before DoModal and reads them after IDOK;
// every field is read-only, the only value the operator can change is a camera's direction,
// and only when the panel sets editable. The dialogs add no data of their own.
#include <array>
#include <cstdint>
#include <string>

#include "controls/atlaseditor/dialogs/CEditorDialog.h"

namespace tavix::atlaseditor {

// Control ids shared by the property dialogs.
namespace itemctl {
constexpr int kOk = 1;
constexpr int kId = 224;
constexpr int kPosGroup = 243;
constexpr int kXLabel = 244;
constexpr int kYLabel = 245;
constexpr int kX = 228;
constexpr int kY = 229;
}  // namespace itemctl

class CDevInfoDlg : public CEditorDialog {
 public:
  static constexpr int kTemplateId = 265;
  static constexpr int kTitle = 212;
  static constexpr int kChannel = 213;
  static constexpr int kAddress = 214;
  static constexpr int kMaker = 210;
  static constexpr int kModel = 215;
  static constexpr int kType = 216;
  static constexpr int kDescription = 211;
  static constexpr int kDescriptionLabel = 1211;

  explicit CDevInfoDlg(QWidget* parent = nullptr);

  int32_t id = 0;         // the device's numeric id, not shown
  std::string idText;     // 224
  uint32_t channel = 0;   // 213: the device's number of cameras ("%u")
  std::string address;    // 214
  std::string maker;      // 210
  std::string model;      // 215
  std::string title;      // 212
  std::string typeText;   // 216
  std::string description;  // 211, hidden: the device's tooltip text

 protected:
  void OnInitDialog() override;
};

class CCameraInfoDlg : public CEditorDialog {
 public:
  static constexpr int kTemplateId = 266;
  static constexpr int kType = 223;
  static constexpr int kDirection = 227;
  static constexpr int kDirectionLabel = 242;
  static constexpr int kTitle = 212;
  static constexpr int kChannel = 230;
  static constexpr int kDevice = 213;
  static constexpr int kFirstDirectionButton = 234;  // 234 to 241
  static constexpr int kFirstIconField = 246;        // 246 to 250
  static constexpr int kDirectionButtons = 8;
  // Without direction controls the lower part moves up and the dialog shrinks by this many
  // pixels of the classic dialog font.
  static constexpr int kCompactShiftPixels = 170;

  // Direction buttons: control id, text, direction value (clockwise from up), icon resource.
  struct DirectionButton {
    int id;
    const char* text;
    int direction;
    int icon;
  };
  static const std::array<DirectionButton, kDirectionButtons>& Buttons();
  // The icon field (246 to 250) shown for a camera type other than 1.
  static int IconFieldFor(int cameraType);

  explicit CCameraInfoDlg(QWidget* parent = nullptr);

  std::string idText;         // 224
  std::string x, y;           // 228, 229: picture pixels as decimal text
  std::string typeText;       // 223
  std::string directionText;  // 227
  int32_t direction = 0;      // 0 to 7 (left to the caller)
  int32_t cameraType = 0;     // 1 a camera with a direction; other values choose an icon (left to the caller)
  std::string title;          // 212
  std::string channel;        // 230: counted from 1, decimal text
  std::array<int32_t, kDirectionButtons> selection{};  // per button of Buttons(): 0 selected, 1 not
  int32_t editable = 0;       // 1 lets the operator choose a direction
  std::string device;         // 213: the title of the item's device

  // A press on a direction button (its index in Buttons()).
  void OnDirectionButton(int index);

 protected:
  void OnInitDialog() override;
  void OnCommand(int id, int code) override;

 private:
  void ShowSelection();
};

class CDoorInfoDlg : public CEditorDialog {
 public:
  static constexpr int kTemplateId = 286;
  static constexpr int kTitle = 214;
  static constexpr int kDevice = 213;
  static constexpr int kType = 225;
  static constexpr int kChannel = 231;
  static constexpr int kPhysicalId = 253;
  static constexpr int kPhysicalIdLabel = 251;

  explicit CDoorInfoDlg(QWidget* parent = nullptr);

  int32_t id = 0;          // the door's numeric id, not shown
  std::string idText;      // 224
  std::string title;       // 214
  std::string device;      // 213: the title of its door controller
  int32_t type = 0;        // 225
  std::string channel;     // 231: counted from 1
  std::string physicalId;  // 253
  std::string x, y;        // 228, 229

 protected:
  void OnInitDialog() override;
};

class CAlarmPointInfoDlg : public CEditorDialog {
 public:
  static constexpr int kTemplateId = 287;
  static constexpr int kInput = 1;
  static constexpr int kOutput = 2;
  static constexpr int kTitle = 212;
  static constexpr int kDevice = 213;
  static constexpr int kType = 223;
  static constexpr int kChannel = 230;
  static constexpr int kPhysicalId = 253;
  static constexpr int kPhysicalIdLabel = 251;
  static constexpr int kLevel = 252;
  static constexpr int kLevelLabel = 259;

  // kind: 1 an alarm input, 2 an alarm output (no level).
  explicit CAlarmPointInfoDlg(int kind, QWidget* parent = nullptr);
  int Kind() const { return kind_; }

  int32_t id = 0;          // the point's numeric id, not shown
  std::string idText;      // 224
  std::string title;       // 212
  std::string device;      // 213: the title of its alarm controller
  int32_t type = 0;        // 223
  std::string channel;     // 230: counted from 1
  std::string physicalId;  // 253
  int32_t level = 0;       // 252: inputs only
  std::string x, y;        // 228, 229

 protected:
  void OnInitDialog() override;

 private:
  int kind_;
};

class CSpotInfoDlg : public CEditorDialog {
 public:
  static constexpr int kTemplateId = 288;
  static constexpr int kOutput = 2;
  static constexpr int kTitle = 212;
  static constexpr int kType = 223;
  static constexpr int kChannel = 230;
  static constexpr int kPhysicalId = 253;
  static constexpr int kPhysicalIdLabel = 251;
  static constexpr int kStoreSpanTime = 258;
  static constexpr int kChangeRate = 264;
  static constexpr int kLevel1 = 257;
  static constexpr int kLevel2 = 260;
  static constexpr int kLevel3 = 261;
  static constexpr int kDevice = 266;
  // The input-only fields with their labels, hidden for a spot output.
  static constexpr int kInputOnly[] = {263, 264, 258, 254, 256, 257, 259, 260, 261, 262};
  // A spot output's lower part moves up and the dialog shrinks by this many pixels of the
  // classic dialog font.
  static constexpr int kCompactShiftPixels = 110;

  // kind: 2 a spot output, anything else a spot input.
  explicit CSpotInfoDlg(int kind, QWidget* parent = nullptr);
  int Kind() const { return kind_; }

  int32_t id = 0;          // the point's numeric id, not shown
  std::string idText;      // 224
  std::string title;       // 212
  int32_t type = 0;        // 223
  std::string channel;     // 230: counted from 1
  std::string physicalId;  // 253
  int32_t storeSpanTime = 0;  // 258
  double changeRate = 0;      // 264
  double level1 = 0, level2 = 0, level3 = 0;  // 257, 260, 261
  std::string x, y;        // 228, 229
  std::string device;      // 266: the title of its PE device

 protected:
  void OnInitDialog() override;

 private:
  int kind_;
};

}  // namespace tavix::atlaseditor
