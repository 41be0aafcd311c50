#pragma once
// The table-driven reading of skin keys. A reader builds a table of its keys (section,
// key, rule, default, the record field it lands in) and runs it against its file.
#include <string>
#include <vector>

#include "ui/base/ParseText.h"
#include "ui/skin/SkinIni.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

enum class SkinRule {
  Text,        // stored as read (positions, sizes, colours, texts)
  Picture,     // read with default "", each '\' made '/', joined to the skin folder
  Flag,        // 1 only when the value reads as the integer 1; the default applies when missing
  Translated,  // a text whose default is the language text of the English default
  Colour,      // parsed into a colour value at once
  Zero,        // no key: the field is set to 0 on every run
};

struct SkinKey {
  std::string section;
  std::string key;  // exactly as requested, trailing blanks included
  SkinRule rule = SkinRule::Text;
  std::string defaultValue;  // a flag's default as "0" or "1"
  std::string* text = nullptr;
  int* flag = nullptr;
  COLORREF* colour = nullptr;
};

using SkinKeyTable = std::vector<SkinKey>;

// Reads every key of the table once and writes its field.
void ReadSkinKeys(const SkinKeyTable& table, const SkinIni& file, const std::string& skinFolder);

// The text a table entry stands for in a settings listing (flags as 0 or 1, colours as
// "r,g,b").
std::string SkinKeyValueText(const SkinKey& entry);

// Section names.
inline constexpr const char* kSkinMainSettings = "MainSettings";
inline constexpr const char* kSkinMainButtons = "MainButtons";
inline constexpr const char* kSkinStaticText = "StaticText";
inline constexpr const char* kSkinSliders = "Sliders";
inline constexpr const char* kSkinProgress = "Progress";
inline constexpr const char* kSkinComboBox = "ComboBox";
inline constexpr const char* kSkinStyle = "SkinStyle";

// The default of Btn_TextColor.
inline constexpr const char* kDefaultButtonTextColor = "179,179,179";
// The default of button, box and slider rectangles.
inline constexpr const char* kEmptyRect = "0,0,0,0";

// Single entries.
void AddText(SkinKeyTable& t, const std::string& section, const std::string& key, std::string& field,
             const std::string& defaultValue = "");
void AddPicture(SkinKeyTable& t, const std::string& section, const std::string& key, std::string& field);
void AddFlag(SkinKeyTable& t, const std::string& section, const std::string& key, int& field, int defaultValue = 0);
void AddTranslated(SkinKeyTable& t, const std::string& section, const std::string& key, std::string& field,
                   const std::string& englishDefault);
void AddColour(SkinKeyTable& t, const std::string& section, const std::string& key, COLORREF& field,
               const std::string& defaultValue);
void AddZero(SkinKeyTable& t, const std::string& name, int& field);

// The four pictures BackImage_Up, _Over, _Down, _Disable of a section.
void AddPictures(SkinKeyTable& t, const std::string& section, std::string& up, std::string& over,
                 std::string& down, std::string& disable);

// A button of MainButtons: stem_Position, stem_IsVisible, stem_TipText.
void AddButton(SkinKeyTable& t, const std::string& stem, SkinButtonKeys& b, const std::string& positionDefault);
// A button with a caption: the three keys above and stem_Text.
void AddCaptionButton(SkinKeyTable& t, const std::string& stem, SkinButtonKeys& b,
                      const std::string& positionDefault);
// A static text: stem_Position, stem + visibilityProperty, stem_Text, stem_BackColor,
// stem_TextColor, in the given section.
void AddStatic(SkinKeyTable& t, const std::string& section, const std::string& stem, SkinStaticKeys& s,
               const std::string& positionDefault, const std::string& visibilityProperty = "_Isvisible");
// A slider or list: stem + visibilityProperty (default 0), stem_Position (default
// "0,0,0,0").
void AddSlider(SkinKeyTable& t, const std::string& section, const std::string& stem, SkinSliderKeys& s,
               const std::string& visibilityProperty);

}  // namespace tavix
