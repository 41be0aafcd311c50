#pragma once
// The skin generator's layout table and the steps that turn it into pictures and INI files.
// One Window row per skin file feeds both: the pictures are drawn from its controls and
// the INI values are taken from the same rows, so the two cannot drift apart.
#include <map>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace tavix::skingen {

// What a control looks like in the pictures.
enum class Kind {
  Button,   // face with an icon (or an empty face for a caption drawn at run time)
  Flat,     // title-strip button: no face until hovered
  Label,    // static text: nothing drawn, the control paints its text
  Edit,     // edit box: a recessed field
  Combo,    // drop-down list: a face with an arrow
  Slider,   // slider channel: a groove
  Lamp,     // indicator: lit in the normal picture, dark in the disabled one
  Check,    // switch drawn as a button: empty box, checked box when pressed
  Progress, // progress trough, painted over at run time
  Sheet,    // playback bar button, cut from the button sheet
};

enum class Icon {
  None, Close, Minimize, Maximize, Menu, Lock, About, Quality, Smooth, FullScreen, Grid,
  Play, Pause, Stop, Fast, Slow, OpenFile, PlayList, Chevron,
  ArrowN, ArrowNE, ArrowE, ArrowSE, ArrowS, ArrowSW, ArrowW, ArrowNW, Target, Plus, Minus,
  Aux, Flip, Pan, Scan, Light, Wiper, Go, Gear, Tour, Pattern, Scheme, Records, Map, System,
  Run, RecordStart, RecordStop, Sun, Contrast, Saturation, Hue, Mic, Speaker, Bell, Camera,
};

struct Control {
  std::string section;  // MainButtons, StaticText, ComboBox, Sliders or Progress
  std::string stem;
  Kind kind = Kind::Button;
  QRect rect;           // in window pixels
  Icon icon = Icon::None;
  int gridCells = 0;    // split-mode icons: the layout of Icon::Grid
  std::string tip;      // _TipText
  std::string text;     // _Text
  bool visible = true;  // false: the keys are written with an empty rectangle, nothing is drawn
  bool keyed = true;    // false: drawn only; another file's keys place it (the panels' expand button)
};

// A picture drawn at a fixed place of the background without a control (slider icons).
struct Decoration {
  Icon icon;
  QRect rect;
};

struct Window {
  std::string file;     // the skin file, "Login_config.ini"
  std::string picture;  // stem of its pictures: "<picture>_up.bmp" and so on
  QSize size;
  int minHeight = 0;    // MinWindow_Size (the collapsed title strip), 0 when the file has none
  int titleHeight = 0;  // height of the title strip, 0 for none
  bool rounded = true;  // corners cut with the mask colour
  bool stretchX = false;  // the window may grow: its centre column must be uniform
  bool stretchY = false;  // the same for the centre row
  QPoint split{-1, -1};   // the stretched column and row when not the centre
  enum class Frame { Dialog, Bar, Page } frame = Frame::Dialog;
  std::vector<Control> controls;
  std::vector<Decoration> decorations;
  std::map<std::string, std::string> values;  // "Section/Key" -> value, for keys without a control
};

// The playback bars: a background sheet and a shared button sheet.
struct SheetButton {
  std::string stem;
  Icon icon;
};

// Palette (docs/skin.md).
namespace palette {
inline const QColor kMask(255, 0, 255);
inline const QColor kBase(30, 33, 37);        // window body
inline const QColor kSurface(38, 42, 47);     // title strips, bars
inline const QColor kRaised(47, 52, 58);      // control faces
inline const QColor kRaisedHover(60, 66, 74);
inline const QColor kPressed(27, 30, 34);
inline const QColor kDisabledFace(36, 39, 43);
inline const QColor kWell(22, 24, 27);        // edit fields, grooves
inline const QColor kBorder(64, 70, 78);      // window and control borders
inline const QColor kBorderSoft(51, 56, 62);  // separators, disabled borders
inline const QColor kAccent(38, 168, 160);    // the one accent colour
inline const QColor kAccentBright(92, 210, 200);
inline const QColor kText(232, 234, 237);     // captions and titles
inline const QColor kTextSoft(184, 190, 197); // labels
inline const QColor kIcon(206, 211, 217);
inline const QColor kIconHover(246, 247, 248);
inline const QColor kIconDisabled(92, 98, 106);
inline const QColor kLampOff(58, 63, 69);
inline const QColor kVideo(27, 27, 27);       // VideoCtlBGColor
}  // namespace palette

// "r,g,b".
std::string ColourText(const QColor& c);
// "left,top,right,bottom".
std::string RectText(const QRect& r);

// The layout table: one row per skin file, in kSkinFileNames order, play bars excluded.
std::vector<Window> SkinWindows();
// The playback bars' rows ("play.ini", "play_ex.ini") and the button sheet's buttons.
Window PlayBarWindow();
Window PlayBarExWindow();
const std::vector<SheetButton>& SheetButtons();
QSize SheetCell();

// Pictures. States: 0 normal, 1 hover, 2 pressed, 3 disabled.
QImage RenderWindow(const Window& w, int state);
QImage RenderButtonSheet();
QImage RenderThumb(int state);
QImage RenderPlayedPart();
QImage RenderLogo();
QImage RenderNoticeBackground();
QImage RenderIdlePicture();
QImage RenderOutputMode(int windows);
QImage RenderCursor();
QImage RenderAppIcon();
// The device tree's pictures: their resource ids in image-list order, and each picture
// (20 x 20 with alpha; null for another id), written as "icon_<id>.png".
std::vector<int> TreeIconIds();
QImage RenderTreeIcon(int id);
// The uniformity check of a stretched window: empty when the centre column and row that
// the window stretches equal their neighbours, else what differs.
std::string CheckStretch(const Window& w, const QImage& normal);

// INI values: every key of the reader tables for the file, resolved from its row.
// Errors (a key that the row cannot answer, a control that no key reads) are appended.
struct IniEntry {
  std::string section;
  std::string key;  // without trailing blanks
  std::string value;
};
std::vector<IniEntry> ResolveValues(const Window& w, std::vector<std::string>& errors);

// The sizes of the idle picture and the output-mode pictures.
inline constexpr int kIdleWidth = 192;
inline constexpr int kIdleHeight = 144;

}  // namespace tavix::skingen
