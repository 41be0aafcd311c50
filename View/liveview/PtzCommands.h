#pragma once
// What the PTZ panel and the PTZ pad share: the PTZ target (a main window that shows one
// live picture whose stream runs) and the PTZ calls, which go through the device call
// queue so that the UI thread never waits for a device.
#include "core/VideoWndInfo.h"

namespace tavix {

class ILiveCore;
class DeviceCallQueue;

// PTZ command numbers the panel and the pad send.
namespace ptzcmd {
inline constexpr int kUp = 0, kDown = 1, kLeft = 2, kRight = 3;
inline constexpr int kZoomIn = 4, kZoomOut = 5, kFocusNear = 6, kFocusFar = 7, kIrisOpen = 8, kIrisClose = 9;
inline constexpr int kGotoPreset = 10, kSetPreset = 11, kTour = 13, kLightWiper = 14;
inline constexpr int kLeftUp = 32, kRightUp = 33, kLeftDown = 34, kRightDown = 35;
inline constexpr int kAddToTour = 36, kDelFromTour = 37, kAutoPan = 39, kAutoPanStop = 40;
inline constexpr int kScanLeftLimit = 41, kScanRightLimit = 42, kScanStart = 43, kScanStop = 44;
inline constexpr int kPatternRecord = 45, kPatternRecordStop = 46, kPatternRun = 47, kPatternStop = 48;
inline constexpr int kFlip = 50, kAuxOpen = 52, kAuxClose = 53;
inline constexpr int kMenuOpen = 54, kMenuClose = 55, kMenuEnter = 56, kMenuBack = 57;
inline constexpr int kMenuUp = 58, kMenuDown = 59, kMenuLeft = 60, kMenuRight = 61;
inline constexpr int kTourStart = 76, kTourStop = 96;  // parameter 3 of the tour command
}  // namespace ptzcmd

// The core's record of the window when it is a PTZ target; false otherwise (no such
// window, -1, several pictures, no live picture or no stream).
bool PtzTargetInfo(ILiveCore& core, int window, VideoWndInfo& out);

// Queues ILiveCore::PtzControl / PtzControlEx for the window; false when the queue
// refused the call or the window is -1.
bool PostPtzControl(DeviceCallQueue& calls, ILiveCore& core, int window, int command, int param1, int param2,
                    int param3, int stop);
bool PostPtzControlEx(DeviceCallQueue& calls, ILiveCore& core, int window, int command);

}  // namespace tavix
