#pragma once
// What the merged serial page and the PTZ page share: the line lists (data bits, stop
// bits, parity, baud) under their own control ids, a channel's RS-485 controls shown and
// read through the serial model, the matrix row and the rows a remote channel hides.
#include <string>
#include <vector>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/SerialRecords.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::paramdesk::lineparts {

// The ids of one page's four line rows (combos and their labels).
struct LineIds {
  int dataBits, stopBits, baud, parity;
  int dataLabel, stopLabel, baudLabel, parityLabel;
};
// The RS-485 controls both pages name alike.
inline constexpr int kChannel = 1560;
inline constexpr int kPtzType = 9001;
inline constexpr int kProtocol = 1553;
inline constexpr int kAddress = 1558;
inline constexpr int kCameraId = 1562;
inline constexpr int kMatrixId = 1563;
inline constexpr int kCopy = 555;
inline constexpr int kPtzTypeLabel = 2101;
inline constexpr int kProtocolLabel = 2102;
inline constexpr int kAddressLabel = 2103;
inline constexpr int kAddressRange = 2104;
inline constexpr int kMatrixLabel = 2105;
inline constexpr int kMatrixRange = 2106;
inline constexpr int kCameraLabel = 2107;

// The serial pages' look: labels 70 wide at x 10, lists 90 wide (120 open) at x 84, number
// edits 40 wide; labels translated.
ui::FormBuilder LineForm(const PageContext& context);
// An empty template of the serial pages' size (330 x 250) with the caption.
ui::DialogTemplate LineTemplate(const char* caption);
// A label and its list whose top is y.
void AddListRow(std::vector<ui::ControlSpec>& controls, const ui::FormBuilder& form, int labelId, const char* text,
                int id, int y, uint32_t style = 0);
// The tops of the four line rows.
struct LineRowsAt {
  int dataBits, stopBits, baud, parity;
};
// The four line rows (data bits, stop bits, baud, parity), from the top down.
void AddLineRows(std::vector<ui::ControlSpec>& controls, const ui::FormBuilder& form, const LineIds& ids,
                 const LineRowsAt& at);

// Empties the four line lists and fills them for the device type: data bits, stop
// bits, translated parity texts, and the baud codes it offers as item data.
void FillLineLists(ui::CDialogControls& page, const LineIds& ids, uint8_t deviceType, const PageContext& context);
void ShowLine(ui::CDialogControls& page, const LineIds& ids, const serial::LineChoice& choice);
serial::LineChoice ReadLine(const ui::CDialogControls& page, const LineIds& ids);
// The protocol list: the record's names, untranslated (none: emptied and disabled).
void FillProtocols(ui::CDialogControls& page, const serial::PtzPageRecord& record);
void ShowChannel(ui::CDialogControls& page, const LineIds& ids, const serial::ChannelChoice& choice);
serial::ChannelChoice ReadChannel(const ui::CDialogControls& page, const LineIds& ids);
// The matrix id row: shown exactly for a matrix protocol chosen.
void UpdateMatrixRow(ui::CDialogControls& page);
// A local channel shows its protocol, address, line and matrix rows; a remote one hides
// them.
void ShowLocalRows(ui::CDialogControls& page, const LineIds& ids, bool local);
// The selected item's data, -1 when nothing is chosen.
int SelectedData(const ui::CDialogControls& page, int id);
// Selects the item whose data is value; no item: the selection stays.
void SelectData(ui::CDialogControls& page, int id, int value);

}  // namespace tavix::paramdesk::lineparts
