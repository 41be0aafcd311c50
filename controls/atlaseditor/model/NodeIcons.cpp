/*
 * Chooses icon indices through fixed switches and two swap tables, and looks up display texts.
 * GetNodeIcon and GetPointIcon give an image from codes, while ToggledStateImage and AlarmImage
 * map a current image to its next. The tables fit together, so a state change during a flash keeps
 * its phase: 1 flashes to 21, toggling on gives 32, and ending the alarm gives 30, the lit partner
 * of 1.
 */
#include "controls/atlaseditor/model/NodeIcons.h"

#include <cctype>
#include <utility>

#include "controls/atlaseditor/model/EditorTexts.h"

namespace tavix::atlaseditor {
namespace {

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Off and on partners of the state toggle.
constexpr std::pair<int, int> kStatePairs[] = {{1, 30}, {2, 31}, {17, 34}, {18, 35}, {21, 32}, {22, 33}, {26, 36}, {27, 37}};

// Each flash pair is listed both ways, so repeated ticks alternate between the two, while restore
// gives the lower index from either side: 28 goes to 29 and back, and both restore to 28.
struct AlarmSwap {
  int image, flash, restore;
};
constexpr AlarmSwap kAlarmSwaps[] = {
    {1, 21, 1},   {2, 22, 2},   {17, 26, 17}, {18, 27, 18}, {21, 1, 1},   {22, 2, 2},   {26, 17, 17},
    {27, 18, 18}, {28, 29, 28}, {29, 28, 28}, {30, 32, 30}, {31, 33, 31}, {32, 30, 30}, {33, 31, 31},
    {34, 36, 34}, {35, 37, 35}, {36, 34, 34}, {37, 35, 35},
};

}  // namespace

int GetNodeIcon(int code, int direction, int state) {
  switch (code) {
    case 1:
      if (direction < 0 || direction > 7) return 0;
      // Each direction owns two adjacent images: direction 3 gives 7 in state 0 and 8 in states 1
      // to 3.
      if (state == 0) return 1 + 2 * direction;
      if (state >= 1 && state <= 3) return 2 + 2 * direction;
      return 0;
    case 2: return 25;
    case 3: return 17;
    case 6: return 19;
    case 7: return 20;
    case 8:
    case 11: return 24;
    case 10: return 23;
    default: return 0;
  }
}

int GetPointIcon(int code, int state) {
  if (code == 4 || code == 5) return state == 0 ? 21 : state == 1 ? 22 : 0;
  return code == 8 ? 24 : 0;
}

int GetMakerCode(const std::string& maker) {
  if (EqualsNoCase(maker, "zenthe")) return 1;
  if (EqualsNoCase(maker, "hik")) return 2;
  return 0;
}

std::string GetDirectionText(int direction) {
  // These are lookup keys, so their spelling must match the language file; a key without a
  // translation is returned as it stands.
  static const char* const kTexts[] = {"DirectUp",   "DirectRightUp",  "DirectRight", "DirectRightDown",
                                       "DirectDown", "DirectLeftDown", "DirectLeft",  "DirectLeftUp"};
  return LoadLangText(direction >= 0 && direction <= 7 ? kTexts[direction] : "DirectDown");
}

std::string GetCameraTypeText(int code) {
  switch (code) {
    case 2: return LoadLangText("CameraShere");
    case 3: return LoadLangText("HalfShere");
    case 5: return LoadLangText("AlarmDevice");
    case 10: return LoadLangText("IPC");
    case 11: return LoadLangText("Domain");
    default: return LoadLangText("CameraGeneral");
  }
}

int ToggledStateImage(int image, bool on) {
  for (const auto& [off, lit] : kStatePairs) {
    if (image == off || image == lit) return on ? lit : off;
  }
  return image;
}

int AlarmImage(int image, bool flash) {
  for (const AlarmSwap& swap : kAlarmSwaps) {
    if (swap.image == image) return flash ? swap.flash : swap.restore;
  }
  return image;
}

}  // namespace tavix::atlaseditor
