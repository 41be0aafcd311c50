#pragma once
// Control ids of the skinned windows, as their dialogs, bars and panels address them.
// One namespace per window; the bitmap sets create their controls under these ids.

namespace tavix::ids {

// A control without an id of its own (titles, labels).
inline constexpr int kNoId = 0xFFFF;

// ---- record, playback and login dialogs ----

// ---- main window and its bars ----

// ---- device panels ----

// ---- PTZ panel ----

// ---- colour, audio, management and scheme panels ----

// ---- secondary dialogs ----

}  // namespace tavix::ids
