#pragma once
// When a channel entry's preset goes to the camera. Entries without one carry -1 (task
// entries) or 255 (alarm actions, windows taken from the view); neither is a preset.
// A window that steps through its entries sends the preset once, when the step opened the
// channel, never again at each tick while it stays on that channel.
namespace tavix {

inline constexpr int kNoPresetTask = -1;
inline constexpr int kNoPresetAction = 255;

// A preset number the camera knows: 0 to 254.
constexpr bool IsRealPreset(int preset) { return preset >= 0 && preset < kNoPresetAction; }

// Whether a window step sends its entry's preset: only after it opened the channel, and
// only a real preset.
constexpr bool PresetOnStep(bool openedChannel, int preset) { return openedChannel && IsRealPreset(preset); }

}  // namespace tavix
