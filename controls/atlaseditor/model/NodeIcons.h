#pragma once
// The editor's icon choice and the image swaps of item states: indices into its icon set
// (0 map, 1-16 cameras by direction with their crossed-out partners, 17 half sphere,
// 18 speed dome crossed out, 19/20 recorders, 21/22 alarm light, 23 network camera, 24 globe,
// 25 speed dome, 26-37 the state variants).
#include <string>

namespace tavix::atlaseditor {

// Image of a node by icon code (1 general camera, 2 speed dome, 3 half sphere, 6/7 device of
// this or another maker, 8/11 domain, 10 network camera), camera direction 0-7 and state.
int GetNodeIcon(int code, int direction, int state);
// Image of a point (alarm device, door, alarm or spot point) by code and state.
int GetPointIcon(int code, int state);
// 1 for "zenthe", 2 for "hik", ignoring case; else 0.
int GetMakerCode(const std::string& maker);
// Translated texts of a camera direction and of a camera type code.
std::string GetDirectionText(int direction);
std::string GetCameraTypeText(int code);

// The "on" or "off" partner of an image for a state toggle; the image itself when it has none.
int ToggledStateImage(int image, bool on);
// The image a flash tick (flash) or the end of an alarm (!flash) gives.
int AlarmImage(int image, bool flash);

}  // namespace tavix::atlaseditor
