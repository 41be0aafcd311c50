// INI values from the layout table: every key that the skin readers ask for in a file is
// answered from the file's row; a key the row cannot answer and a control that no key
// places are errors, so the table, the pictures and the readers stay in step.
#include <algorithm>
#include <set>

#include "tools/skingen/SkinGen.h"
#include "ui/skin/SkinLoad.h"

namespace tavix::skingen {

// The alpha value is dropped: kMask gives "255,0,255".
std::string ColourText(const QColor& c) {
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

std::string RectText(const QRect& r) {
  // A rectangle without width and height loses its position too: (5,5) with size 0 x 0 gives
  // "0,0,0,0".
  if (r.isNull()) return "0,0,0,0";
  // The right and bottom values lie one past the last pixel, unlike QRect::right() and bottom(),
  // which are one less. A control at (10,20) of size 30 x 40 gives "10,20,40,60".
  return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," + std::to_string(r.left() + r.width()) + "," +
         std::to_string(r.top() + r.height());
}

namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool Same(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// The position in this array is the state number of the pictures and also the row in the button
// sheet, so the order must not change on its own.
const char* const kStates[] = {"Up", "Over", "Down", "Disable"};

// Answers keys from one row and remembers which controls and values were asked for. It keeps a
// reference to the row and pointers to its controls, so the row must outlive it and its control
// list must not change meanwhile.
class Resolver {
 public:
  explicit Resolver(const Window& w) : w_(w) {}

  // The value of a key, or false when the row has none.
  bool Value(const std::string& section, const std::string& key, std::string& out) {
    // Explicit values come first and so override what a control would answer. The match is exact,
    // including case, and it does not mark the control as used.
    const auto given = w_.values.find(section + "/" + key);
    if (given != w_.values.end()) {
      usedValues_.insert(given->first);
      out = given->second;
      return true;
    }
    if (section == "MainSettings" && MainSetting(key, out)) return true;
    // Cutting at the last underscore lets a stem contain underscores itself: "A_B_TipText" gives
    // the stem "A_B" and the property "TipText".
    const size_t cut = key.rfind('_');
    if (cut == std::string::npos) return false;
    const std::string stem = key.substr(0, cut);
    const std::string property = key.substr(cut + 1);
    const Control* c = Find(section, stem);
    if (!c) return false;
    // Marked before the property is checked: an unknown property is reported as a missing value,
    // but the control no longer counts as unplaced.
    used_.insert(c);
    return ControlValue(*c, property, out);
  }

  // Gives a true answer only after every key of the file has gone through Value, since it reads
  // the marks left there.
  void Unused(std::vector<std::string>& errors) const {
    for (const Control& c : w_.controls) {
      if (c.keyed && !used_.count(&c)) errors.push_back(w_.file + ": no key places " + c.section + "/" + c.stem);
    }
    for (const auto& [key, value] : w_.values) {
      if (!usedValues_.count(key)) errors.push_back(w_.file + ": no reader asks for " + key);
    }
  }

 private:
  bool MainSetting(const std::string& key, std::string& out) const {
    for (int s = 0; s < 4; ++s) {
      if (key == std::string("BackImage_") + kStates[s]) {
        out = w_.picture + "_" + Lower(kStates[s]) + ".bmp";
        return true;
      }
    }
    if (key == "MainWindow_Size") {
      out = std::to_string(w_.size.width()) + "," + std::to_string(w_.size.height());
    } else if (key == "MinWindow_Size" && w_.minHeight > 0) {
      out = std::to_string(w_.size.width()) + "," + std::to_string(w_.minHeight);
    } else if (key == "IsUseMask") {
      out = "1";
    } else if (key == "MaskColor") {
      out = ColourText(palette::kMask);
    } else if (key == "Ctl_BackColor") {
      out = ColourText(palette::kBase);
    } else if (key == "Ctl_TextColor" || key == "Btn_TextColor") {
      out = ColourText(palette::kText);
    } else {
      return false;
    }
    return true;
  }

  const Control* Find(const std::string& section, const std::string& stem) const {
    for (const Control& c : w_.controls) {
      // The first match wins, so a second control with the same section and stem is never marked
      // and shows up in Unused.
      if (c.keyed && Same(c.section, section) && Same(c.stem, stem)) return &c;
    }
    return nullptr;
  }

  bool ControlValue(const Control& c, const std::string& property, std::string& out) const {
    const bool inTitle = c.rect.top() < w_.titleHeight;
    // For an edit box the "Text" key carries the rectangle, not a caption, so this test has to
    // stand before the general "Text" branch.
    if (property == "Position" || (c.kind == Kind::Edit && property == "Text")) {
      out = c.visible ? RectText(c.rect) : RectText(QRect());
    } else if (Same(property, "IsVisible")) {
      out = c.visible ? "1" : "0";
    } else if (property == "TipText") {
      out = c.visible ? c.tip : "";
    } else if (property == "Text") {
      out = c.visible ? c.text : "";
    } else if (property == "BackColor") {
      out = ColourText(inTitle || w_.frame == Window::Frame::Bar ? palette::kSurface : palette::kBase);
    } else if (property == "TextColor") {
      out = ColourText(inTitle || c.kind != Kind::Label ? palette::kText : palette::kTextSoft);
    } else if (property == "Enable") {
      out = "1";
    } else if (c.kind == Kind::Sheet) {
      const auto& buttons = SheetButtons();
      const auto it = std::find_if(buttons.begin(), buttons.end(), [&](const SheetButton& b) { return b.stem == c.stem; });
      const auto state = std::find(std::begin(kStates), std::end(kStates), property);
      if (it == buttons.end() || state == std::end(kStates)) return false;
      const QSize cell = SheetCell();
      const int col = static_cast<int>(it - buttons.begin());
      const int row = static_cast<int>(state - std::begin(kStates));
      // The button's index is the column and the state is the row. With cells of 40 x 30, the
      // third button's "Down" picture would be "80,60,120,90".
      out = RectText(QRect(col * cell.width(), row * cell.height(), cell.width(), cell.height()));
    } else {
      return false;
    }
    return true;
  }

  const Window& w_;
  std::set<const Control*> used_;
  std::set<std::string> usedValues_;
};

}  // namespace

std::vector<IniEntry> ResolveValues(const Window& w, std::vector<std::string>& errors) {
  // Needed just to obtain the key tables; no setting is read from it here.
  SkinSettings settings;
  std::vector<IniEntry> out;
  std::set<std::string> seen;
  Resolver resolver(w);
  for (const SkinFileKeys& file : SkinSettingsKeys(settings)) {
    if (file.file != w.file) continue;
    for (const SkinKey& k : file.keys) {
      // Keys with this rule get neither an entry nor an error.
      if (k.rule == SkinRule::Zero) continue;
      const std::string key = Trimmed(k.key);
      // Keys are compared without case and the first spelling is kept. The insertion comes before
      // the lookup, so a key that fails is reported once even if the tables name it again.
      if (!seen.insert(Lower(k.section) + "/" + Lower(key)).second) continue;
      std::string value;
      if (!resolver.Value(k.section, key, value)) {
        errors.push_back(w.file + ": the layout has no value for " + k.section + "/" + key);
        continue;
      }
      out.push_back({k.section, key, value});
    }
  }
  resolver.Unused(errors);
  return out;
}

}  // namespace tavix::skingen
