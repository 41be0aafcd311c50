#pragma once
// The numbers the core's open calls return, by name. The values are the ones windows,
// logs and tests have always seen; the enums are unscoped so an int still takes them.

namespace tavix {

// Opening a main window (OpenVideo) or an alarm-link window (OpenAlarmWindowVideo).
enum OpenResult : int {
  kOpenDone = 0,
  kOpenOtherStreamType = 201,  // opened, but on another stream type than asked for
  kOpenBadIndex = -1,
  kOpenAlarmVideoHolds = -201,  // alarm video holds the window
  kOpenDecodeCardFailed = -202,  // the decode-card channel could not be opened
  kOpenNoPlayPort = -203,
  kOpenNoStream = -204,  // the device gave no stream
};

// Opening the e-map window (OpenEmapWindowVideo).
enum EmapOpenResult : int {
  kEmapOpenDone = 0,
  kEmapOpenBadIndex = -1,
  kEmapOpenNoDevice = -2,  // the device is missing or logged out
  kEmapOpenBadChannel = -3,
  kEmapOpenNoPlayPort = -4,
  kEmapOpenNoStream = -5,
};

// Opening a playback window (0..15) by time, by file, from a local file or a file list.
enum PlaybackResult : int {
  kPlaybackDone = 0,
  kPlaybackFileDone = 1,  // a file opened
  kPlaybackBadRequest = -1,  // bad window or request
  kPlaybackChannelPlays = -201,  // the channel plays in another window
  kPlaybackChannelDownloads = -202,
  kPlaybackNoPlayPort = -203,
  kPlaybackDeviceRefused = -204,
  kPlaybackChannelConverts = -205,
};

}  // namespace tavix
