#pragma once
// English texts of the alarm configuration dialog and its pages that the language file
// must hold (the language service translates them).
namespace tavix::alarmtexts {

inline constexpr const char* kNoRight = "You have no right to change the alarm configuration!";
inline constexpr const char* kSaveFailed = "Saving the alarm configuration failed!";
inline constexpr const char* kExportFailed = "The file could not be written!";
inline constexpr const char* kImportFailed = "The file could not be read; nothing was changed.";
inline constexpr const char* kSoundPathTooLong = "The sound file path is longer than 255 characters!";
inline constexpr const char* kPresetBounds = "The preset must be between %d and %d!";
inline constexpr const char* kArmRowLimit = "Only the first 256 channels and alarm inputs can be armed here.";

}  // namespace tavix::alarmtexts
