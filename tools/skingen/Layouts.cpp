// The layout table of the English skin: one row per skin file. Sizes given by the program
// (the main window's bar places in Tavix_Config.ini, the bottom bar's stretch point 800,60)
// are kept; everything else is decided here. A window's row is all a look change touches.
#include <algorithm>

#include "tools/skingen/SkinGen.h"

namespace tavix::skingen {

namespace {

// Names of ini sections. One stem may appear in both, as a button and as its label, without the
// keys clashing.
constexpr const char* kButtons = "MainButtons";
constexpr const char* kStatics = "StaticText";

// The main window's frame: the program's start size, 1024 x 753, with the bar places of
// section SkinStyle of Tavix_Config.ini.
constexpr int kMainWidth = 1024;
constexpr int kTitleBarHeight = 30;  // SideBarPos y
constexpr int kSideWidth = 46;       // VideoDialogRect x
constexpr int kRightX = 862;         // AllFunBarPos x
constexpr int kBottomY = 639;        // MainFunBarPos y
constexpr int kBottomHeight = 114;
// 1024 - 862 = 162 pixels; the panels of the right bar are laid out from this width.
constexpr int kRightWidth = kMainWidth - kRightX;
// 639 - 30 = 609, the height left between the title bar and the bottom bar.
constexpr int kSideHeight = kBottomY - kTitleBarHeight;

// Panels of the right bar: width, title strip and the expand button that four of them
// share (right_config.ini places it; it is cut from each panel's own pictures).
constexpr int kPanelTitle = 26;
// Starts at x = 132 and ends at 156, six pixels short of the panel's edge. Panel titles, the pad's
// lock, and the Close and Menu buttons take their places from it.
const QRect kDeployRect(kRightWidth - 30, 3, 24, 20);
// The inner column of a panel: 8 pixels on either side.
constexpr int kPanelLeft = 8;
// An exclusive end: the inner column runs from 8 to 154, which is 146 pixels.
constexpr int kPanelRight = kRightWidth - 8;

// The base of the button helpers. The rectangle may be left empty when the place is worked out
// later, as BottomBar does for its picture buttons.
Control Btn(const std::string& stem, QRect r, Icon icon, std::string tip = "", Kind kind = Kind::Button) {
  Control c;
  c.section = kButtons;
  c.stem = stem;
  c.kind = kind;
  c.rect = r;
  c.icon = icon;
  c.tip = std::move(tip);
  return c;
}

// A button that shows words in place of an icon.
Control Caption(const std::string& stem, QRect r, std::string text, std::string tip = "") {
  Control c = Btn(stem, r, Icon::None, std::move(tip));
  c.text = std::move(text);
  return c;
}

// Labels go to the static text section unless the caller names another; they carry no tool tip.
Control Label(const std::string& stem, QRect r, std::string text, const std::string& section = kStatics) {
  Control c;
  c.section = section;
  c.stem = stem;
  c.kind = Kind::Label;
  c.rect = r;
  c.text = std::move(text);
  return c;
}

// Edit fields share the static text section with the labels, so a field needs a stem of its own,
// such as TxtPsw beside Password.
Control Field(const std::string& stem, QRect r) {
  Control c;
  c.section = kStatics;
  c.stem = stem;
  c.kind = Kind::Edit;
  c.rect = r;
  return c;
}

// For the kinds that have sections of their own: combo boxes, sliders and progress bars.
Control Other(const std::string& section, const std::string& stem, Kind kind, QRect r) {
  Control c;
  c.section = section;
  c.stem = stem;
  c.kind = kind;
  c.rect = r;
  return c;
}

// Leaves the rectangle at its empty default, so the key is present but the control takes no place.
Control Hidden(const std::string& section, const std::string& stem) {
  Control c;
  c.section = section;
  c.stem = stem;
  c.visible = false;
  return c;
}

Control Deploy() {
  Control c = Btn("Deploy", kDeployRect, Icon::Chevron, "", Kind::Flat);
  // The picture is drawn on the panel, but the place is not written to the panel's own file;
  // SkinWindows puts that key into right_config.ini. Both use kDeployRect and so stay in step.
  c.keyed = false;
  return c;
}

// A dialog with a title strip, its title label and the title buttons from the right:
// Close, then the reader's second and third titleButtons. A button in hidden is keyed
// with an empty rectangle and not drawn: the dialog's bitmap set creates none for it.
Window TitleDialog(const std::string& file, const std::string& picture, QSize size, const std::string& titleStem,
                   const std::string& title, const std::vector<std::string>& titleButtons,
                   const std::vector<std::string>& hidden = {}) {
  Window w;
  w.file = file;
  w.picture = picture;
  w.size = size;
  w.titleHeight = 30;
  w.stretchX = w.stretchY = true;
  // The title takes about half the width and stays clear of the buttons: in a dialog 720 wide it
  // runs from 36 to 336.
  w.controls.push_back(Label(titleStem, QRect(36, 5, size.width() / 2 - 60, 20), title));
  // From the right: Close, SizeSwitch, Minimize, whatever the reader's slot order.
  std::vector<std::string> order = titleButtons;
  // Sorting a copy by rank fixes the places on screen, whatever order a row lists its stems in. A
  // stem other than Close and SizeSwitch ranks last.
  auto rank = [](const std::string& stem) { return stem == "Close" ? 0 : stem == "SizeSwitch" ? 1 : 2; };
  std::sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  // In a dialog 960 wide with all three buttons, Close starts at 926, SizeSwitch at 894 and
  // Minimize at 862.
  int right = size.width() - 4;
  for (const std::string& stem : order) {
    if (std::find(hidden.begin(), hidden.end(), stem) != hidden.end()) {
      // Skipped before right is moved, so a hidden button leaves no gap between the visible ones.
      w.controls.push_back(Hidden(kButtons, stem));
      continue;
    }
    // A stem that is neither Close nor Minimize gets the maximize icon and tip.
    const Icon icon = stem == "Close" ? Icon::Close : stem == "Minimize" ? Icon::Minimize : Icon::Maximize;
    const std::string tip = stem == "Close" ? "Close" : stem == "Minimize" ? "Minimize" : "Maximize";
    w.controls.push_back(Btn(stem, QRect(right - 30, 3, 30, 24), icon, tip, Kind::Flat));
    right -= 32;
  }
  w.decorations.push_back({Icon::Camera, QRect(11, 7, 16, 16)});
  return w;
}

// The login-type dialogs share one frame: a title strip, labels on the left, fields on
// the right and the two buttons bottom right.
Window LoginFrame(const std::string& file, const std::string& picture, QSize size) {
  // Adds no title label, because its stem differs between these dialogs; each caller adds its own
  // where one is wanted. The window is not marked as stretching.
  Window w;
  w.file = file;
  w.picture = picture;
  w.size = size;
  w.titleHeight = 30;
  w.decorations.push_back({Icon::Camera, QRect(11, 7, 16, 16)});
  return w;
}

void AddOkCancel(Window& w, const std::string& ok = "OK", const std::string& cancel = "Cancel") {
  // The buttons are 28 high, which leaves 16 pixels below them.
  const int y = w.size.height() - 44;
  // Room for two buttons of 96, the 10 between them and the margin of 16. In a window 400 wide, Ok
  // starts at 182 and Cancel at 288, ending at 384.
  const int x = w.size.width() - 16 - 2 * 96 - 10;
  w.controls.push_back(Caption("Ok", QRect(x, y, 96, 28), ok));
  // 106 is one button and the gap. The stems stay Ok and Cancel even when the caller changes the
  // captions, as the login dialog does.
  w.controls.push_back(Caption("Cancel", QRect(x + 106, y, 96, 28), cancel));
}

// A panel of the right bar: the title strip with its label.
Window Panel(const std::string& file, const std::string& picture, int height, const std::string& title,
             int minHeight, int titleWidth = kDeployRect.left() - 14) {
  // Sets what the panels have in common: the width of the right bar, the title strip and the page
  // frame. The height is the caller's, and the caller must keep its controls within it. By default
  // the title is 132 - 14 = 118 wide and ends at 128, four pixels before the expand button.
  Window w;
  w.file = file;
  w.picture = picture;
  w.size = QSize(kRightWidth, height);
  w.minHeight = minHeight;
  w.titleHeight = kPanelTitle;
  w.rounded = false;
  w.frame = Window::Frame::Page;
  // The title ends short of the title buttons (the expand button, the pad's lock).
  w.controls.push_back(Label("TiltleInfo", QRect(10, 3, titleWidth, 20), title));
  return w;
}

// The split-mode and picture buttons of the main window's bars, in key order.
struct SplitMode {
  // The stem is the key, and cells ends up in gridCells, from which GridCells picks the drawing.
  const char* stem;
  int cells;
  const char* tip;
};
// The order also decides the places in the bottom bar, which is why 16 stands before 13. Both bars
// walk this table, so a new mode gets a button in one and a hidden key in the other.
constexpr SplitMode kSplitModes[] = {
    {"1Win", 1, "1 Window"},    {"4Win", 4, "4 Windows"},   {"6Win", 6, "6 Windows"},
    {"7Win", 7, "7 Windows"},   {"8Win", 8, "8 Windows"},   {"9Win", 9, "9 Windows"},
    {"16Win", 16, "16 Windows"}, {"13Win", 13, "13 Windows"}, {"20Win", 20, "20 Windows"},
    {"25Win", 25, "25 Windows"}, {"36Win", 36, "36 Windows"}, {"49Win", 49, "49 Windows"},
    {"64Win", 64, "64 Windows"},
};
// The buttons that the title bar shows and the bottom bar keys as hidden.
const char* const kSystemStems[] = {"Close", "SizeSwitch", "Minimize", "Menu"};

// The counterpart of BottomBar: this bar shows the system buttons and hides the picture and split
// buttons, the other does the reverse. The two values below state the same choice and must agree
// with the controls.
Window TitleBar() {
  Window w;
  w.file = "TitleBar_config.ini";
  w.picture = "titlebar";
  w.size = QSize(kMainWidth, kTitleBarHeight);
  w.rounded = false;
  w.frame = Window::Frame::Bar;
  w.stretchX = true;
  w.values["MainSettings/HaveSystemButton"] = "1";
  w.values["MainSettings/HaveSwitchWindowButton"] = "0";
  w.decorations.push_back({Icon::Camera, QRect(14, 7, 16, 16)});
  w.controls.push_back(Label("TiltleInfo", QRect(38, 5, 360, 20), "Tavix"));
  struct Sys {
    const char* stem;
    Icon icon;
    const char* tip;
  };
  const Sys sys[] = {{"Close", Icon::Close, "Exit"},       {"SizeSwitch", Icon::Maximize, "Maximize"},
                     {"Minimize", Icon::Minimize, "Minimize"}, {"Menu", Icon::Menu, "Main Menu"},
                     {"Lock", Icon::Lock, "Lock"},          {"About", Icon::About, "About"}};
  // Each button is 32 wide with a gap of 2, placed from the right in table order: Close at 988,
  // SizeSwitch at 954, down to About at 818.
  int right = kMainWidth - 4;
  for (const Sys& s : sys) {
    w.controls.push_back(Btn(s.stem, QRect(right - 32, 3, 32, 24), s.icon, s.tip, Kind::Flat));
    right -= 34;
  }
  // Keyed although this bar does not show them; BottomBar places the visible ones.
  for (const char* stem : {"ViewQuality", "RealSmooth", "FullScreen"}) w.controls.push_back(Hidden(kButtons, stem));
  for (const SplitMode& m : kSplitModes) w.controls.push_back(Hidden(kButtons, m.stem));
  return w;
}

// Three groups share the bar: the function buttons on the left, the device page in the middle and
// the picture and split buttons on the right. The page is a window of its own, DevInfoPage, which
// fits between the other two.
Window BottomBar() {
  Window w;
  w.file = "bottom_config.ini";
  w.picture = "bottombar";
  w.size = QSize(kMainWidth, kBottomHeight);
  w.rounded = false;
  w.frame = Window::Frame::Bar;
  w.stretchX = true;
  // Column 800 is the one that stretches, so no control may cross it. The function labels end at
  // 366 and the picture buttons begin at 828.
  w.split = QPoint(800, 60);
  w.values["MainSettings/HaveSystemButton"] = "0";
  w.values["MainSettings/HaveSwitchWindowButton"] = "1";
  w.controls.push_back(Hidden(kStatics, "TiltleInfo"));
  for (const char* stem : kSystemStems) w.controls.push_back(Hidden(kButtons, stem));
  w.controls.push_back(Hidden(kButtons, "About"));
  // The function buttons with their labels.
  struct Fn {
    const char* stem;
    Icon icon;
    const char* tip;
    const char* label;
  };
  // The label is what the bar shows under the button; the tip is the longer wording.
  const Fn fns[] = {{"SchemeRun", Icon::Scheme, "Run Scheme", "Schemes"},
                    {"AlarmRec", Icon::Bell, "Device Alarms", "Alarms"},
                    {"RecManage", Icon::Records, "Record Manage", "Records"},
                    {"EMap", Icon::Map, "Electronic Map", "E-Map"},
                    {"SysConfig", Icon::System, "System Options", "Options"}};
  // Labels are 16 pixels high: the label's font fills its height, and the longest caption
  // must fit the width. Button and label, 62 pixels together, are centred in the bar.
  const int top = (kBottomHeight - 62) / 2;
  int x = 10;
  for (const Fn& f : fns) {
    // 8 pixels in from the label on both sides, which centres the 52-pixel button over the
    // 68-pixel label.
    w.controls.push_back(Btn(f.stem, QRect(x + 8, top, 52, 40), f.icon, f.tip));
    // The stem is the button's own; the two differ only by section.
    w.controls.push_back(Label(f.stem, QRect(x, top + 46, 68, 16), f.label));
    x += 72;
  }
  // The picture and split buttons, right of the stretched column.
  std::vector<Control> picture;
  // These rectangles are empty for now; the loop at the end fills them once the number of buttons
  // is known.
  picture.push_back(Btn("ViewQuality", {}, Icon::Quality, "Picture Quality"));
  picture.push_back(Btn("RealSmooth", {}, Icon::Smooth, "Real Time or Smooth"));
  picture.push_back(Btn("FullScreen", {}, Icon::FullScreen, "Full Screen"));
  for (const SplitMode& m : kSplitModes) {
    Control c = Btn(m.stem, {}, Icon::Grid, m.tip);
    c.gridCells = m.cells;
    picture.push_back(c);
  }
  // Rows of six at a 32-pixel pitch from 828 end at 1016, inside the bar; the rows are
  // centred in its height.
  constexpr int kPerRow = 6;
  // Rounded up: 3 picture buttons and 13 split modes make 16, so (16 + 5) / 6 = 3 rows.
  const int rows = static_cast<int>((picture.size() + kPerRow - 1) / kPerRow);
  // Three rows take 3 * 32 - 4 = 92 pixels, as no gap follows the last row; (114 - 92) / 2 puts
  // the first at 11.
  const int pictureTop = (kBottomHeight - (rows * 32 - 4)) / 2;
  for (size_t i = 0; i < picture.size(); ++i) {
    // Fills row by row: the last button, number 15, is in column 3 of row 2, at x = 924 and y =
    // 75.
    const int col = static_cast<int>(i % kPerRow);
    const int row = static_cast<int>(i / kPerRow);
    picture[i].rect = QRect(828 + col * 32, pictureTop + row * 32, 28, 28);
    w.controls.push_back(picture[i]);
  }
  return w;
}

// The status page inside the bottom bar: two text lines and three lamps on the left, and a field
// of 3 x 16 lamps on the right.
Window DevInfoPage() {
  Window w;
  w.file = "DevInfo_config.ini";
  w.picture = "devinfo";
  // Between the bottom bar's last function label (ending at 366) and its stretch column
  // (800), centred in the bar's height.
  w.size = QSize(424, 70);
  w.frame = Window::Frame::Page;
  // The page's place within the bottom bar: x from 376 to 800 and y from 22 to 92. Width and
  // height repeat w.size, so change both together. A wider page would reach past the stretch
  // column.
  w.values["MainSettings/Window_Rect"] = RectText(QRect(376, (kBottomHeight - 70) / 2, 424, 70));
  // Both labels get a place but no text here.
  w.controls.push_back(Label("DevTag", QRect(10, 8, 150, 20), ""));
  w.controls.push_back(Label("DevIp", QRect(10, 28, 150, 20), ""));
  const char* device[] = {"IdeErr", "IdePoor", "EncodeErr"};
  const char* tips[] = {"Disk Error", "Disk Full", "Encoder Error"};
  // Lamps 14 pixels wide at x = 12, 34 and 56.
  for (int i = 0; i < 3; ++i) w.controls.push_back(Btn(device[i], QRect(12 + i * 22, 50, 14, 14), Icon::None, tips[i], Kind::Lamp));
  for (int row = 1; row <= 3; ++row) {
    for (int i = 0; i < 16; ++i) {
      // Rows count from 1 and lamps from 0, so the stems run from State_1_0 to State_3_15.
      const std::string stem = "State_" + std::to_string(row) + "_" + std::to_string(i);
      // The last lamp of a row starts at 166 + 15 * 16 = 406 and ends at 419, inside the width of
      // 424; the last row ends at 61 of 70.
      w.controls.push_back(Btn(stem, QRect(166 + i * 16, 10 + (row - 1) * 19, 13, 13), Icon::None, "", Kind::Lamp));
    }
  }
  return w;
}

Window PtzPanel() {
  // The set captions every button with its tool tip: caption faces, no icons, wide enough
  // for the words; the run buttons later read "Run" or "Stop".
  // Two columns of function buttons; each preset row in two lines: its label and list,
  // then its run and setup buttons under the list.
  Window w = Panel("PTZ_config.ini", "ptz", 286, "PTZ Control", kPanelTitle);
  // The expand button is drawn here but keyed in right_config.ini.
  w.controls.push_back(Deploy());
  struct Fn {
    const char* stem;
    const char* tip;
  };
  const Fn fns[] = {{"Aux", "Auxiliary"}, {"Flip", "Flip"},   {"AutoPan", "Auto Pan"},
                    {"AutoScan", "Auto Scan"}, {"Light", "Light"}, {"Wiper", "Wiper"}};
  // (154 - 8 - 4) / 2 = 71: the columns start at 8 and 83, and the second ends exactly at 154.
  constexpr int kHalf = (kPanelRight - kPanelLeft - 4) / 2;
  for (int i = 0; i < 6; ++i) {
    // i % 2 picks the column and i / 2 the row. The rows start at 32, 58 and 84 and end at 108,
    // above the first preset row at 116.
    w.controls.push_back(
        Btn(fns[i].stem, QRect(kPanelLeft + (i % 2) * (kHalf + 4), 32 + (i / 2) * 26, kHalf, 24), Icon::None, fns[i].tip));
  }
  struct Row {
    const char* label;
    const char* text;
    const char* run;
    const char* runTip;
    const char* setup;
    const char* setupTip;
  };
  // The label's stem also names the combo box; the words shown may differ from it, as with
  // AutoTour and "Tour".
  const Row rows[] = {{"Preset", "Preset", "GoPreset", "Go", "SetupPreset", "Set"},
                      {"AutoTour", "Tour", "RunAutoTour", "Run", "SetupAutoTour", "Edit"},
                      {"Pattern", "Pattern", "RunPattern", "Run", "SetupPattern", "Record"}};
  constexpr int kListX = 62;
  // (154 - 62 - 4) / 2 = 44: the run button spans 62 to 106 and the setup button 110 to 154,
  // together as wide as the list above them.
  constexpr int kButton = (kPanelRight - kListX - 4) / 2;
  for (int i = 0; i < 3; ++i) {
    // The rows start at 116, 172 and 228. The last buttons end at 228 + 26 + 24 = 278, eight
    // pixels above the panel's bottom; a fourth row would need a higher panel.
    const int y = 116 + i * 56;
    // 16 pixels high and set 4 lower, so the label is centred on the 24-pixel list. It ends four
    // pixels before the list.
    w.controls.push_back(Label(rows[i].label, QRect(kPanelLeft, y + 4, kListX - 4 - kPanelLeft, 16), rows[i].text));
    w.controls.push_back(Other("ComboBox", rows[i].label, Kind::Combo, QRect(kListX, y, kPanelRight - kListX, 24)));
    w.controls.push_back(Btn(rows[i].run, QRect(kListX, y + 26, kButton, 24), Icon::None, rows[i].runTip));
    w.controls.push_back(Btn(rows[i].setup, QRect(kListX + kButton + 4, y + 26, kButton, 24), Icon::None, rows[i].setupTip));
  }
  return w;
}

// The title is cut to 132 - 42 = 90 pixels and ends at 100, because the lock takes 104 to 128,
// just left of the expand button.
Window PtzPad() {
  // The direction pad top left with the step list beside it, the lens rows under them.
  Window w = Panel("PTZ8_config.ini", "ptzpad", 214, "Direction", kPanelTitle, kDeployRect.left() - 42);
  w.controls.push_back(Deploy());
  w.controls.push_back(Btn("Lock", QRect(kDeployRect.left() - 28, 3, 24, 20), Icon::Lock, "Dock or Float", Kind::Flat));
  struct Dir {
    const char* stem;
    Icon icon;
    // Place on the 3 x 3 pad, counted from the top left.
    int col, row;
    const char* tip;
  };
  const Dir dirs[] = {{"Leftup", Icon::ArrowNW, 0, 0, "Up Left"},     {"Up", Icon::ArrowN, 1, 0, "Up"},
                      {"Rightup", Icon::ArrowNE, 2, 0, "Up Right"},   {"Left", Icon::ArrowW, 0, 1, "Left"},
                      {"Sit", Icon::Target, 1, 1, "Positioning"},     {"Right", Icon::ArrowE, 2, 1, "Right"},
                      {"Leftdown", Icon::ArrowSW, 0, 2, "Down Left"}, {"Down", Icon::ArrowS, 1, 2, "Down"},
                      {"Rightdown", Icon::ArrowSE, 2, 2, "Down Right"}};
  for (const Dir& d : dirs) {
    // Buttons of 28 pixels at a pitch of 30: the pad covers x from 8 to 96 and y from 32 to 120,
    // which leaves the column from 102 on for the step list.
    w.controls.push_back(Btn(d.stem, QRect(kPanelLeft + d.col * 30, 32 + d.row * 30, 28, 28), d.icon, d.tip));
  }
  struct Lens {
    const char* label;
    const char* text;
    const char* reduce;
    const char* add;
  };
  // The tips are made from the words shown, not from the stem, so the Aperture buttons read "Iris
  // Out" and "Iris In".
  const Lens lens[] = {{"Zoom", "Zoom", "Reducezoom", "Addzoom"},
                       {"Focus", "Focus", "Reducefocus", "Addfocus"},
                       {"Aperture", "Iris", "Reduceaperture", "Addaperture"}};
  for (int i = 0; i < 3; ++i) {
    // The rows start at 128, 156 and 184; the last ends at 208 of 214.
    const int y = 128 + i * 28;
    w.controls.push_back(Label(lens[i].label, QRect(kPanelLeft + 2, y + 2, 80, 20), lens[i].text));
    // Minus spans 102 to 126 and plus 130 to 154, both right of the label, which ends at 90.
    w.controls.push_back(Btn(lens[i].reduce, QRect(kPanelRight - 52, y, 24, 24), Icon::Minus, std::string(lens[i].text) + " Out"));
    w.controls.push_back(Btn(lens[i].add, QRect(kPanelRight - 24, y, 24, 24), Icon::Plus, std::string(lens[i].text) + " In"));
  }
  // Label and list share the stem Step but lie in different sections.
  w.controls.push_back(Label("Step", QRect(102, 36, kPanelRight - 102, 20), "Step"));
  w.controls.push_back(Other("ComboBox", "Step", Kind::Combo, QRect(102, 64, kPanelRight - 102, 24)));
  return w;
}

// Starts from Panel and turns it into a window with a dialog frame: the corners are rounded, and a
// Close button takes the place of the expand button. The width stays that of the right bar, so the
// same inner column applies.
Window SliderPanel(const std::string& file, const std::string& picture, int height, const std::string& title) {
  Window w = Panel(file, picture, height, title, 0);
  w.rounded = true;
  w.frame = Window::Frame::Dialog;
  w.controls.push_back(Btn("Close", kDeployRect, Icon::Close, "Close", Kind::Flat));
  return w;
}

Window ColorPanel() {
  Window w = SliderPanel("color_config.ini", "color", 182, "Color");
  const struct {
    const char* stem;
    Icon icon;
  } sliders[] = {{"Brightness", Icon::Sun}, {"Contrast", Icon::Contrast}, {"Saturation", Icon::Saturation}, {"Hue", Icon::Hue}};
  for (int i = 0; i < 4; ++i) {
    // The rows start at 36, 64, 92 and 120; the last slider ends at 140, above the button at 148.
    const int y = 36 + i * 28;
    // The 18-pixel icon is set one pixel lower to centre it on the 20-pixel slider.
    w.decorations.push_back({sliders[i].icon, QRect(10, y + 1, 18, 18)});
    w.controls.push_back(Other("Sliders", sliders[i].stem, Kind::Slider, QRect(36, y, kPanelRight - 36, 20)));
  }
  // Aligned with the right ends of the sliders, at 154; its bottom at 174 leaves 8 pixels of the
  // panel.
  w.controls.push_back(Caption("DefaultValue", QRect(kPanelRight - 96, 148, 96, 26), "Default", "Restore Defaults"));
  // PlayBarWindow names the same four thumb pictures, so renaming a file here means renaming it
  // there too.
  w.values["Sliders/BackImage_Up"] = "slider_thumb_up.bmp";
  w.values["Sliders/BackImage_Over"] = "slider_thumb_over.bmp";
  w.values["Sliders/BackImage_Down"] = "slider_thumb_down.bmp";
  w.values["Sliders/BackImage_Disable"] = "slider_thumb_disable.bmp";
  return w;
}

// Two slider rows on the same columns and pitch as in ColorPanel, then one button across the whole
// inner column. The button ends at 118 of 126.
Window AudioPanel() {
  Window w = SliderPanel("audio_config.ini", "audio", 126, "Audio");
  w.decorations.push_back({Icon::Mic, QRect(10, 37, 18, 18)});
  w.controls.push_back(Other("Sliders", "Mic", Kind::Slider, QRect(36, 36, kPanelRight - 36, 20)));
  w.decorations.push_back({Icon::Speaker, QRect(10, 65, 18, 18)});
  w.controls.push_back(Other("Sliders", "Sound", Kind::Slider, QRect(36, 64, kPanelRight - 36, 20)));
  w.controls.push_back(
      Caption("AudioOff", QRect(kPanelLeft, 92, kPanelRight - kPanelLeft, 26), "Close Alarm Sound", "Close Alarm Sound"));
  return w;
}

Window AlarmOutPanel() {
  Window w = SliderPanel("alarmoutctl_config.ini", "alarmout", 72, "Alarm Output");
  // Two halves of 71 pixels with a gap of 4: the first spans 8 to 79, the second 83 to 154.
  constexpr int kHalf = (kPanelRight - kPanelLeft - 4) / 2;
  w.controls.push_back(Caption("AlarmOutCtlClose", QRect(kPanelLeft, 36, kHalf, 26), "Switch Off", "Switch Alarm Output Off"));
  w.controls.push_back(
      Caption("AlarmOutCtlOpen", QRect(kPanelRight - kHalf, 36, kHalf, 26), "Switch On", "Switch Alarm Output On"));
  return w;
}

// Only the title strip and the expand button are laid out; the rest of the 300 pixels holds no
// control of this table.
Window DevicePanel() {
  Window w = Panel("DEV_config.ini", "device", 300, "Devices", kPanelTitle);
  w.controls.push_back(Deploy());
  return w;
}

Window SchemePanel() {
  Window w = Panel("SCH_config.ini", "scheme", 70, "Schemes", 0);
  w.controls.push_back(Deploy());
  const struct {
    const char* stem;
    Icon icon;
    const char* tip;
  } buttons[] = {{"SchMge", Icon::Gear, "Scheme Manage"},
                 {"SchRun", Icon::Run, "Run Scheme"},
                 {"RecSchRun", Icon::RecordStart, "Start Record Plan"},
                 {"RecSchStop", Icon::RecordStop, "Stop Record Plan"}};
  // Four buttons across the inner column, 34 wide at a 37-pixel pitch.
  for (int i = 0; i < 4; ++i) {
    // The buttons start at 8, 45, 82 and 119. The last ends at 153, one pixel inside the inner
    // column, so a fifth does not fit.
    w.controls.push_back(Btn(buttons[i].stem, QRect(kPanelLeft + i * 37, 34, 34, 28), buttons[i].icon, buttons[i].tip));
  }
  return w;
}

// Builds a panel from pairs of stem and caption. The number of rows sets the height, so adding an
// entry needs no other change.
Window MenuPanel(const std::string& file, const std::string& picture, const std::string& title,
                 const std::vector<std::pair<std::string, std::string>>& rows) {
  // Title strip, 6 pixels above the rows, 28 for each row and 4 below: eight rows give 260 and
  // twelve give 372.
  const int height = kPanelTitle + 6 + static_cast<int>(rows.size()) * 28 + 4;
  Window w = Panel(file, picture, height, title, kPanelTitle);
  // Takes the expand button's place in the title strip.
  w.controls.push_back(Btn("Menu", kDeployRect, Icon::Menu, "Menu", Kind::Flat));
  // Rows nearly as wide as the panel: the longest caption, "Alarm Record Plan Config", is
  // about 153 pixels in the default font.
  int y = kPanelTitle + 6;
  for (const auto& [stem, tip] : rows) {
    // The caption is passed as the tool tip, as in PtzPanel, and not as text.
    w.controls.push_back(Btn(stem, QRect(3, y, kRightWidth - 6, 24), Icon::None, tip));
    y += 28;
  }
  return w;
}

// A bar without title or controls that stretches in height only; the caller adds what it needs.
Window PlainBar(const std::string& file, const std::string& picture, QSize size) {
  Window w;
  w.file = file;
  w.picture = picture;
  w.size = size;
  w.rounded = false;
  w.frame = Window::Frame::Bar;
  w.stretchY = true;
  return w;
}

}  // namespace

// Collects one window per settings file, in a fixed order. The helpers return finished windows,
// while the dialogs with fields are put together here. The two playback bars are not in the list;
// PlayBarWindow and PlayBarExWindow return them.
std::vector<Window> SkinWindows() {
  std::vector<Window> all;

  Window main;
  main.file = "maindlg_config.ini";
  main.picture = "main";
  // 639 + 114 = 753, the full height down to the end of the bottom bar. The bars are windows of
  // their own, so no control is added here.
  main.size = QSize(kMainWidth, kBottomY + kBottomHeight);
  main.stretchX = main.stretchY = true;
  all.push_back(main);

  Window frame;  // opened by the program, read by no reader: written empty
  frame.file = "DialogFrame_config.ini";
  all.push_back(frame);

  // This dialog gets no title label, only the strip and the camera of LoginFrame.
  Window login = LoginFrame("Login_config.ini", "login", QSize(400, 250));
  // The labels' font fills their height: 18 pixels keep "User Name" within 96.
  login.controls.push_back(Label("UserName", QRect(24, 58, 96, 18), "User Name"));
  // Field and label share a centre line: 56 + 11 and 58 + 9 are both 67. The second pair lies 36
  // pixels lower.
  login.controls.push_back(Field("TxtUserName", QRect(128, 56, 248, 22)));
  login.controls.push_back(Label("Password", QRect(24, 94, 96, 18), "Password"));
  login.controls.push_back(Field("TxtPsw", QRect(128, 92, 248, 22)));
  // The check box and its caption share a stem in two sections, and both are centred on y = 138.
  login.controls.push_back(Btn("SavePassword", QRect(128, 131, 14, 14), Icon::None, "Remember the login on this computer", Kind::Check));
  login.controls.push_back(Label("SavePassword", QRect(150, 128, 226, 20), "Remember me"));
  AddOkCancel(login, "Login", "Cancel");
  all.push_back(login);

  for (const char* file : {"ExitSoft_config.ini", "Unlock_config.ini"}) {
    // Converted to a string first, because comparing the bare pointers would compare addresses and
    // not the names.
    const bool exit = std::string(file) == "ExitSoft_config.ini";
    Window w = LoginFrame(file, exit ? "exit" : "unlock", QSize(400, 240));
    w.controls.push_back(Label("TiltleInfo", QRect(36, 5, 300, 20), exit ? "Exit Tavix" : "Unlock"));
    // Labels 16 pixels high (a static text fits its font to its height), centred on
    // their fields.
    w.controls.push_back(Label("UserName", QRect(24, 55, 100, 16), "User Name"));
    w.controls.push_back(Field("TxtUserName", QRect(132, 52, 244, 22)));
    w.controls.push_back(Label("Password", QRect(24, 91, 100, 16), "Password"));
    w.controls.push_back(Field("TxtPsw", QRect(132, 88, 244, 22)));
    // Lies between the password field, which ends at 110, and the buttons, which start at 196.
    Control err = Label("UnlockErr", QRect(132, 124, 244, 16), "Wrong user name or password");
    w.controls.push_back(err);
    AddOkCancel(w);
    all.push_back(w);
  }

  Window child = LoginFrame("UnlockChild_config.ini", "unlockchild", QSize(400, 160));
  child.controls.push_back(Label("TiltleInfo", QRect(36, 5, 300, 20), "Screen Locked"));
  // The same place that AddOkCancel would give Cancel in a window of this size: x = 288, y = 116.
  child.controls.push_back(Caption("Unlock", QRect(400 - 16 - 96, 160 - 44, 96, 28), "Unlock"));
  all.push_back(child);

  Window progress = LoginFrame("Progress_config.ini", "progress", QSize(360, 120));
  // This window has no title, so the camera and the title strip that LoginFrame sets are taken
  // away again.
  progress.decorations.clear();
  progress.titleHeight = 0;
  progress.controls.push_back(Label("Progress", QRect(20, 24, 320, 20), "Loading"));
  progress.controls.push_back(Other("Progress", "ProgressPGS", Kind::Progress, QRect(20, 62, 320, 12)));
  all.push_back(progress);

  all.push_back(TitleBar());
  all.push_back(PlainBar("LeftBar_config.ini", "leftbar", QSize(kSideWidth, kSideHeight)));
  Window right = PlainBar("right_config.ini", "rightbar", QSize(kRightWidth, kSideHeight));
  // The panels' expand button: placed by this file, drawn on each panel's own pictures.
  right.controls.push_back(Btn("Deploy", kDeployRect, Icon::None, "Expand or Collapse", Kind::Label));
  all.push_back(right);
  all.push_back(BottomBar());
  all.push_back(DevInfoPage());
  all.push_back(PtzPanel());
  all.push_back(ColorPanel());
  all.push_back(AudioPanel());
  all.push_back(AlarmOutPanel());
  all.push_back(DevicePanel());
  all.push_back(PtzPad());
  all.push_back(SchemePanel());

  // Dialogs with a title strip: file, picture, size, title stem and title, titleButtons.
  struct TitleRow {
    // One row holds the arguments of one TitleDialog call.
    const char* file;
    const char* picture;
    int width, height;
    // The key of the title label. It follows no common rule, so copy it exactly when a row is
    // changed.
    const char* stem;
    const char* title;
    std::vector<std::string> titleButtons;
    // The empty default lets a row leave this list out when all its buttons are shown. A stem
    // listed here must be in titleButtons too, since TitleDialog walks only that list.
    std::vector<std::string> hidden = {};  // keyed, but the dialog's set creates no button
  };
  const std::vector<TitleRow> titled = {
      {"SYSCFG_config.ini", "syscfg", 720, 520, "SysCfg", "System Config", {"Close", "Minimize"}, {"Minimize"}},
      {"DEVMGE_config.ini", "devmge", 860, 600, "DevMge", "Device Manage", {"Close", "Minimize"}, {"Minimize"}},
      {"DEVHEALTH_config.ini", "devhealth", 820, 560, "DevHealth", "Health Report", {"Close", "SizeSwitch", "Minimize"}, {"Minimize"}},
      {"SCHMGE_config.ini", "schmge", 820, 580, "SchMge", "Scheme Task Config", {"Close", "SizeSwitch", "Minimize"}, {"Minimize"}},
      {"AlarmConfig_config.ini", "alarmconfig", 780, 560, "AlarmConfig", "Alarm Config", {"Close", "Minimize"}, {"Minimize"}},
      {"AlarmPopup_config.ini", "alarmpopup", 760, 420, "AlarmPopup", "Device Alarms", {"Close", "SizeSwitch", "Minimize"}, {"Minimize"}},
      {"Emap_config.ini", "emap", 900, 640, "Emap", "Electronic Map", {"Close", "SizeSwitch", "Minimize"}, {"Minimize"}},
      {"EmapMGE_config.ini", "emapmge", 900, 640, "EmapMGE", "EMap Config", {"Close", "SizeSwitch", "Minimize"}, {"Minimize"}},
      {"UserMGE_config.ini", "usermge", 760, 520, "UserManage", "User Manage", {"Close", "Minimize"}, {"Minimize"}},
      {"RecordMGE_config.ini", "recordmge", 960, 660, "RecordManage", "Record Manage", {"Close", "SizeSwitch", "Minimize"}},
      {"RECORDPLAN_config.ini", "recordplan", 820, 580, "RecPlan", "Record Plan Config", {"Close", "SizeSwitch", "Minimize"}, {"Minimize"}},
      {"Upgrade_config.ini", "upgrade", 560, 380, "Upgrade", "Device Upgrade", {"Close", "Minimize"}, {"Minimize"}},
      {"DecCardMGE_config.ini", "deccardmge", 760, 540, "DecCardManage", "DecCard Config", {"Close", "Minimize"}},
      {"NvdMGE_config.ini", "nvdmge", 780, 540, "NvdManage", "NVD Manage", {"Close", "Minimize"}, {"Minimize"}},
      {"NvdOpt_config.ini", "nvdopt", 900, 620, "NvdOperate", "Decoder Operation", {"Close", "Minimize"}, {"Minimize"}},
      {"NvdQuery_config.ini", "nvdquery", 760, 520, "NvdQuery", "Decoder Query", {"Close", "Minimize"}},
      {"NvdTour_config.ini", "nvdtour", 760, 520, "NvdTour", "Decoder Tour", {"Close", "Minimize"}},
      {"DEVCFG_config.ini", "devcfg", 860, 620, "DevCfg", "Device Config", {"Close", "Minimize"}, {"Minimize"}},
      {"ProjectEdit_config.ini", "projectedit", 720, 520, "ProjectEdit", "Edit Project", {"Close", "Minimize"}},
      {"TaskEdit_config.ini", "taskedit", 720, 520, "TaskEdit", "Edit Task", {"Close", "Minimize"}},
      {"VornOpt_config.ini", "vornopt", 900, 620, "VornOperate", "Video Wall Operation", {"Close", "Minimize"}},
      {"VornMGE_config.ini", "vornmge", 920, 600, "VornManage", "VORN Manage", {"Close", "Minimize"}, {"Minimize"}},
      {"AlarmRecCfg_config.ini", "alarmreccfg", 780, 560, "Dlg", "Alarm Record Plan Config", {"Close", "Minimize", "SizeSwitch"}, {"Minimize", "SizeSwitch"}},
      {"LogQueryDlg_config.ini", "logquery", 860, 580, "Dlg", "Log Query", {"Close", "Minimize", "SizeSwitch"}, {"Minimize"}},
      {"AlarmLinkVideoDlg_config.ini", "alarmlinkvideo", 820, 600, "TiltleInfo", "Alarm Video", {"Close", "SizeSwitch"}},
      {"EmapVideoDlg_config.ini", "emapvideo", 720, 520, "Dlg", "Map Video", {"Close", "Minimize", "SizeSwitch"}, {"Minimize"}},
  };
  for (const TitleRow& r : titled) {
    all.push_back(TitleDialog(r.file, r.picture, QSize(r.width, r.height), r.stem, r.title, r.titleButtons, r.hidden));
  }

  // Like the unlock dialog with a third field: the fields start at 52, 88 and 124, and the last
  // ends at 146, well above the buttons at 206.
  Window psw = LoginFrame("PswModify_config.ini", "pswmodify", QSize(400, 250));
  psw.controls.push_back(Label("Password_Title", QRect(36, 5, 300, 20), "Password Modify"));
  psw.controls.push_back(Label("Password", QRect(24, 55, 100, 16), "Old Password"));
  psw.controls.push_back(Field("TxtOldPsw", QRect(132, 52, 244, 22)));
  psw.controls.push_back(Label("Password_1", QRect(24, 91, 100, 16), "New Password"));
  psw.controls.push_back(Field("TxtPsw_1", QRect(132, 88, 244, 22)));
  psw.controls.push_back(Label("Password_2", QRect(24, 127, 100, 16), "Confirm"));
  psw.controls.push_back(Field("TxtPsw_2", QRect(132, 124, 244, 22)));
  AddOkCancel(psw);
  all.push_back(psw);

  // Eight rows, so the panel is 260 high. A stem may appear in both menus with another caption, as
  // RecPlan does.
  all.push_back(MenuPanel("menutool_config.ini", "menutool", "Tools",
                          {{"RecPlan", "Record Plan"},
                           {"NvdOperate", "Decoder Operation"},
                           {"DevHealth", "Health Report"},
                           {"Color", "Color"},
                           {"Audio", "Audio"},
                           {"AlarmOutputControl", "Alarm Output"},
                           {"LogQuery", "Log Query"},
                           {"AlarmLinkVideo", "Alarm Video"}}));
  // Twelve rows; the last starts at 32 + 11 * 28 = 340 and ends at 364 of 372.
  all.push_back(MenuPanel("menumanagecfg_config.ini", "menumanage", "Management",
                          {{"SchMge", "Scheme Task Config"},
                           {"RecPlan", "Record Plan Config"},
                           {"AlarmConfig", "Alarm Config"},
                           {"AlarmRecordPlanCfg", "Alarm Record Plan Config"},
                           {"Emap", "EMap Config"},
                           {"DecCardManage", "DecCard Config"},
                           {"UserManage", "User Manage"},
                           {"DevMge", "Device Manage"},
                           {"NvdManage", "NVD Manage"},
                           {"VORNManage", "VORN Manage"},
                           {"ExtScreenConfig", "Extend Screen Manage"},
                           {"UserConfig", "User Config"}}));
  return all;
}

// The playback bars. Both cut their buttons from one sheet: one column per button, one row
// per state (normal, hover, pressed, disabled).
const std::vector<SheetButton>& SheetButtons() {
  // The order is the order of the columns in the sheet: inserting a button shifts the ones after
  // it. The list is built once, and the reference stays valid until the program ends.
  static const std::vector<SheetButton> buttons = {
      {"Start", Icon::Play}, {"Pause", Icon::Pause},      {"Stop", Icon::Stop},         {"Slow", Icon::Slow},
      {"Fast", Icon::Fast},  {"OpenFile", Icon::OpenFile}, {"PlayList", Icon::PlayList},
  };
  return buttons;
}

// The size of one button in the sheet. PlayBarRow sizes the buttons from it as well, so the layout
// and the sheet cannot drift apart.
QSize SheetCell() { return QSize(28, 24); }

namespace {

// Builds what the two playback bars share: a bar that stretches in width, one row of buttons at
// the given x places, and the keys of the pictures they are cut from.
Window PlayBarRow(const std::string& file, const std::string& picture, QSize size,
                  const std::vector<std::pair<std::string, int>>& places, int buttonsY) {
  Window w;
  w.file = file;
  w.picture = picture;
  w.size = size;
  w.rounded = false;
  w.frame = Window::Frame::Bar;
  w.stretchX = true;
  // Looked up with at(), which throws for an unknown stem, so a button added to a bar needs a tip
  // here first.
  const std::map<std::string, std::string> tips = {{"Start", "Play"},        {"Pause", "Pause"},
                                                   {"Stop", "Stop"},         {"Slow", "Slow"},
                                                   {"Fast", "Fast"},         {"OpenFile", "Open File"},
                                                   {"PlayList", "Play List"}};
  for (const auto& [stem, x] : places) {
    // No icon is set, because the picture comes from the sheet.
    Control c = Btn(stem, QRect(x, buttonsY, SheetCell().width(), SheetCell().height()), Icon::None, tips.at(stem),
                    Kind::Sheet);
    w.controls.push_back(c);
  }
  // Each bar has its own background, play_back.bmp and playex_back.bmp, while the button sheet on
  // the next line is the same for both.
  w.values["MainSettings/BackImage"] = picture + "_back.bmp";
  w.values["MainSettings/ButtonImage"] = "play_buttons.bmp";
  return w;
}

}  // namespace

// The full playback bar, 600 x 58: the position slider on top and seven buttons below, from y = 28
// to 52. The control buttons stand at the left; OpenFile and PlayList stand at the right, the
// latter ending at 592, level with the slider.
Window PlayBarWindow() {
  Window w = PlayBarRow("play.ini", "play", QSize(600, 58),
                        {{"Start", 8}, {"Pause", 40}, {"Stop", 72}, {"Slow", 112}, {"Fast", 144},
                         {"OpenFile", 532}, {"PlayList", 564}},
                        28);
  w.controls.push_back(Other("Sliders", "StepLength", Kind::Slider, QRect(8, 4, 584, 18)));
  // Head and Tail are keyed with empty rectangles, so the bar has no button for them.
  w.controls.push_back(Hidden(kButtons, "Head"));
  w.controls.push_back(Hidden(kButtons, "Tail"));
  w.values["Sliders/download"] = "played.bmp";
  w.values["Sliders/BackImage_Up"] = "slider_thumb_up.bmp";
  w.values["Sliders/BackImage_Over"] = "slider_thumb_over.bmp";
  w.values["Sliders/BackImage_Down"] = "slider_thumb_down.bmp";
  w.values["Sliders/BackImage_Disable"] = "slider_thumb_disable.bmp";
  return w;
}

// The small playback bar: five buttons, no slider and no file buttons. At y = 5 the 24-pixel
// buttons are centred in the height of 34.
Window PlayBarExWindow() {
  return PlayBarRow("play_ex.ini", "playex", QSize(200, 34),
                    {{"Start", 8}, {"Pause", 40}, {"Stop", 72}, {"Slow", 124}, {"Fast", 156}}, 5);
}

}  // namespace tavix::skingen
