/*
 * Holds nothing but string constants, so including it pulls in no other header. Being constexpr at
 * namespace scope they have internal linkage, and several sources can include them without
 * duplicate definitions.
 */
#pragma once
// The English texts of the decode-card management dialog, looked up where they are shown.

namespace tavix::decode_card_texts {

constexpr const char* kWindowIndex = "Window Index:";
constexpr const char* kAreaMode = "Area Mode:";
constexpr const char* kDisplayChannel = "Display Channel:";
constexpr const char* kAssociate = "Associate";
constexpr const char* kVga = "VGA";
constexpr const char* kTv = "TV";
constexpr const char* kBrightness = "BrightNess:";
constexpr const char* kSerial = "Serial";
constexpr const char* kDecoderInfo = "Decoder Info";
constexpr const char* kOk = "OK";
constexpr const char* kCancel = "Cancel";
constexpr const char* kWindow = "Window";
constexpr const char* kPlayChannel = "PlayChannel";
// A printf-style pattern that takes a C string and then an int: "Window" with 3 gives "Window 03",
// and 12 gives "Window 12".
constexpr const char* kItemFormat = "%s %02d";
constexpr const char* kDecoder = "Decoder";
constexpr const char* kSaveSucceed = "Save succeed!";
constexpr const char* kSaveFailed = "Save failed!";
constexpr const char* kRestartNotice = "The new binding of display channels does not take effect until you restart Tavix!";

}  // namespace tavix::decode_card_texts
