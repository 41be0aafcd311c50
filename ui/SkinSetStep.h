#pragma once
// One control of a bitmap set's Load, as a row of the set's table: the kind, the control
// member, its id and the skin values that place and colour it. RunSkinSetSteps walks a
// table in order and configures each control through the skin base's set-up operations.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ui/skin/SkinRecords.h"

namespace tavix {

class CLoadBmp;
class CxSkinButton;
class CStaticEx;
class CSkinCbx;
class CSkinSlider;
class CSupperEdit;

// Cursor resource of every skinned button and slider.
inline constexpr int kSkinCursorId = 148;
// The characters that the user-name and password boxes accept.
inline constexpr const char* kPasswordChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_+";

// Thumb pictures of a slider in the skin file's order: normal, hover, pressed, disabled.
using SliderThumbs = std::array<std::string, 4>;

struct SkinSetStep {
  enum class Kind { Button, Text, List, Slider, Box };
  Kind kind = Kind::Button;
  CxSkinButton* button = nullptr;
  CStaticEx* text = nullptr;
  CSkinCbx* list = nullptr;
  CSkinSlider* slider = nullptr;
  CSupperEdit* box = nullptr;
  int id = 0;
  bool visible = false;
  std::string position;
  std::string tip;                     // untranslated tool tip (buttons)
  std::optional<std::string> caption;  // caption or text content, already translated; none: not set
  std::string colour;                  // caption colour (buttons, lists) or text colour (texts)
  std::string backColour;              // texts
  std::optional<uint32_t> align;       // texts: CStaticEx::SetAlign after the content
  SliderThumbs thumbs;                 // sliders
  int maximum = 0;                     // sliders: range 0..maximum
  bool readOnly = false;               // boxes
  bool password = false;               // boxes
};

// A button from its MainButtons group; the tool tip is translated when the step runs.
SkinSetStep ButtonStep(CxSkinButton& button, int id, const SkinButtonKeys& keys, std::string caption,
                       const std::string& colour);
// A static text from its StaticText group with its content (none: no content is set).
SkinSetStep TextStep(CStaticEx& text, const SkinStaticKeys& keys, std::optional<std::string> content);
// A drop-down list from its ComboBox group, its text in the colour.
SkinSetStep ListStep(CSkinCbx& list, int id, const SkinSliderKeys& keys, const std::string& colour);
// A slider from its Sliders group with the shared thumbs and the range 0..maximum.
SkinSetStep SliderStep(CSkinSlider& slider, int id, int visible, const std::string& position,
                       const SliderThumbs& thumbs, int maximum);
// A user-name or password box at the rectangle: only kPasswordChars, no pasting.
SkinSetStep BoxStep(CSupperEdit& box, int id, const std::string& position, bool readOnly, bool password);

// Configures the controls of the table in order as children of the set's bound dialog.
void RunSkinSetSteps(CLoadBmp& set, const std::vector<SkinSetStep>& steps);

// The thumb pictures that the colour panel's file gives every slider of the colour and
// audio panels.
SliderThumbs ColourPanelThumbs();

}  // namespace tavix
