#pragma once
// The loads of the bitmap sets as tables. A row names one control, its id, the skin
// values that feed it and how it is dressed; RunSkinRows walks a table in order, so a
// set's Load is its table.
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/base/ParseText.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

class CLoadBmp;
class CStaticEx;
class CSupperEdit;
class CxSkinButton;

// What follows the creation of a skinned button.
enum class ButtonDress {
  kBare,          // nothing: the window and its pictures only
  kFull,          // caption, caption colour, cursor 148
  kFullFirst,     // the same, set before the window is made
  kNoCursor,      // caption and caption colour; the default cursor stays
  kFullEnabled,   // kFull, then the button is enabled
};

// A button cut out of the four background pictures (InitSkinButton).
struct ButtonRow {
  CxSkinButton* button;
  int id;
  SkinButtonKeys keys;     // IsVisible, Position, TipText; Text when keyCaption
  ButtonDress dress;
  bool keyCaption = false;  // caption: GetString of keys.Text; otherwise no caption
};

// A button cut out of the button sheet of a CLoadBmpEx set; dressed fully, no caption.
struct SheetButtonRow {
  CxSkinButton* button;
  int id;
  SkinSheetButtonKeys keys;
};

// A static text (InitStaticText, then SetText).
struct TextRow {
  CStaticEx* text;
  SkinStaticKeys keys;       // Isvisible, Position, BackColor, TextColor
  std::string caption;       // shown as given: the table translates it
  std::optional<uint32_t> align;
};

// A filtering edit box the set makes itself at ParseRect of its position.
struct EditRow {
  CSupperEdit* edit;
  int id;
  std::string position;
  bool password;
};

using SkinRow = std::variant<ButtonRow, SheetButtonRow, TextRow, EditRow>;

// Runs the rows in order on the set's bound dialog; buttons take the caption colour.
// Sheet rows on a set that is not a CLoadBmpEx are skipped.
void RunSkinRows(CLoadBmp& set, const std::vector<SkinRow>& rows, COLORREF captionColour);

}  // namespace tavix
