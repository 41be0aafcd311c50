/*
 * Turns lists of key descriptions into reads of an INI file. The Add functions append entries that
 * pair a section and key with a rule, a default and a pointer to the destination field;
 * ReadSkinKeys then walks the list and writes through those pointers, while SkinKeyValueText reads
 * the same fields back as text. A table owns none of its fields, so the record it was built on
 * must stay alive and in place while the table is used.
 */
#include "ui/skin/SkinKeyTable.h"

#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {

// A picture name may be written with '\' between folders; it is taken relative to the
// skin folder either way.
std::string PicturePath(const std::string& skinFolder, std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return JoinPath(skinFolder, name);
}

}  // namespace

// The pointer matching the rule is tested before each read, so an entry without that field is
// skipped, and its key is not read either.
void ReadSkinKeys(const SkinKeyTable& table, const SkinIni& file, const std::string& skinFolder) {
  for (const SkinKey& k : table) {
    switch (k.rule) {
      case SkinRule::Text:
        if (k.text) *k.text = file.ReadString(k.section, k.key, k.defaultValue);
        break;
      case SkinRule::Picture:
        // A missing key still passes through JoinPath, with an empty name, so the field is
        // overwritten in that case too.
        if (k.text) *k.text = PicturePath(skinFolder, file.ReadString(k.section, k.key, ""));
        break;
      case SkinRule::Flag:
        // Only the exact text "1" counts as a true default; AddFlag stores nothing but "0" or "1".
        if (k.flag) *k.flag = file.ReadBool(k.section, k.key, k.defaultValue == "1" ? 1 : 0);
        break;
      // The language lookup happens when the table is run, not when it is built, and even if the
      // file has the key, because the default is evaluated as an argument.
      case SkinRule::Translated:
        if (k.text) {
          *k.text = file.ReadString(k.section, k.key, CInitLanguage::GetInstance()->GetString(k.defaultValue));
        }
        break;
      case SkinRule::Colour:
        if (k.colour) *k.colour = ParseColor(file.ReadString(k.section, k.key, k.defaultValue));
        break;
      case SkinRule::Zero:
        if (k.flag) *k.flag = 0;
        break;
    }
  }
}

// The kind of value is told from the pointer that is set, not from the rule. Each Add function
// sets exactly one, so the order of the tests does not matter for their entries. A colour with all
// three parts 179 gives "179,179,179", the form that colour defaults are written in.
std::string SkinKeyValueText(const SkinKey& entry) {
  if (entry.flag) return std::to_string(*entry.flag);
  if (entry.colour) {
    const COLORREF c = *entry.colour;
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
  }
  if (entry.text) return *entry.text;
  return {};
}

void AddText(SkinKeyTable& t, const std::string& section, const std::string& key, std::string& field,
             const std::string& defaultValue) {
  t.push_back({section, key, SkinRule::Text, defaultValue, &field, nullptr, nullptr});
}

void AddPicture(SkinKeyTable& t, const std::string& section, const std::string& key, std::string& field) {
  t.push_back({section, key, SkinRule::Picture, "", &field, nullptr, nullptr});
}

void AddFlag(SkinKeyTable& t, const std::string& section, const std::string& key, int& field, int defaultValue) {
  t.push_back({section, key, SkinRule::Flag, defaultValue == 1 ? "1" : "0", nullptr, &field, nullptr});
}

void AddTranslated(SkinKeyTable& t, const std::string& section, const std::string& key, std::string& field,
                   const std::string& englishDefault) {
  t.push_back({section, key, SkinRule::Translated, englishDefault, &field, nullptr, nullptr});
}

void AddColour(SkinKeyTable& t, const std::string& section, const std::string& key, COLORREF& field,
               const std::string& defaultValue) {
  t.push_back({section, key, SkinRule::Colour, defaultValue, nullptr, nullptr, &field});
}

void AddZero(SkinKeyTable& t, const std::string& name, int& field) {
  // The empty section marks an entry that has no place in the file; the name serves only as a
  // label in listings.
  t.push_back({"", name, SkinRule::Zero, "0", nullptr, &field, nullptr});
}

void AddPictures(SkinKeyTable& t, const std::string& section, std::string& up, std::string& over,
                 std::string& down, std::string& disable) {
  AddPicture(t, section, "BackImage_Up", up);
  AddPicture(t, section, "BackImage_Over", over);
  AddPicture(t, section, "BackImage_Down", down);
  AddPicture(t, section, "BackImage_Disable", disable);
}

void AddButton(SkinKeyTable& t, const std::string& stem, SkinButtonKeys& b, const std::string& positionDefault) {
  AddText(t, kSkinMainButtons, stem + "_Position", b.Position, positionDefault);
  AddFlag(t, kSkinMainButtons, stem + "_IsVisible", b.IsVisible);
  AddText(t, kSkinMainButtons, stem + "_TipText", b.TipText);
}

void AddCaptionButton(SkinKeyTable& t, const std::string& stem, SkinButtonKeys& b,
                      const std::string& positionDefault) {
  AddButton(t, stem, b, positionDefault);
  AddText(t, kSkinMainButtons, stem + "_Text", b.Text);
}

void AddStatic(SkinKeyTable& t, const std::string& section, const std::string& stem, SkinStaticKeys& s,
               const std::string& positionDefault, const std::string& visibilityProperty) {
  AddText(t, section, stem + "_Position", s.Position, positionDefault);
  // Unlike the other suffixes, visibilityProperty brings its own underscore: stem "A" with the
  // default gives "A_Isvisible". The spelling varies between callers, hence the parameter.
  AddFlag(t, section, stem + visibilityProperty, s.Isvisible);
  AddText(t, section, stem + "_Text", s.Text);
  AddText(t, section, stem + "_BackColor", s.BackColor);
  AddText(t, section, stem + "_TextColor", s.TextColor);
}

void AddSlider(SkinKeyTable& t, const std::string& section, const std::string& stem, SkinSliderKeys& s,
               const std::string& visibilityProperty) {
  AddFlag(t, section, stem + visibilityProperty, s.IsVisible);
  AddText(t, section, stem + "_Position", s.Position, kEmptyRect);
}

}  // namespace tavix
