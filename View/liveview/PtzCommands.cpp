/*
 * Tells whether a window can take PTZ commands and hands such commands to the device call queue.
 */
#include "View/liveview/PtzCommands.h"

#include "ui/DeviceCallQueue.h"
#include "core/ILiveCore.h"

namespace tavix {

bool PtzTargetInfo(ILiveCore& core, int window, VideoWndInfo& out) {
  if (window < 0 || core.GetWindowInfo(window, out) != 0) return false;
  // out may already be filled when the answer is false, so callers must go by the result.
  return out.pictureCount == 1 && out.pictures[0].kind == kPictureLive && out.pictures[0].HasStream();
}

bool PostPtzControl(DeviceCallQueue& calls, ILiveCore& core, int window, int command, int param1, int param2,
                    int param3, int stop) {
  if (window < 0) return false;
  // The queued call can outlive this function, so it copies its arguments and holds the core by
  // pointer; the core must outlive the queued calls.
  ILiveCore* target = &core;
  return calls.Post([target, window, command, param1, param2, param3, stop] {
    target->PtzControl(window, command, param1, param2, param3, stop);
  });
}

bool PostPtzControlEx(DeviceCallQueue& calls, ILiveCore& core, int window, int command) {
  if (window < 0) return false;
  ILiveCore* target = &core;
  return calls.Post([target, window, command] { target->PtzControlEx(window, command); });
}

}  // namespace tavix
