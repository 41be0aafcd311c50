#pragma once
// The device configuration control's contract with its host. Header only.
//
// The host hands the control three callbacks: get and save a configuration record, and
// read one value of the host's device rule file. They cross as records (ControlRecord of
// the kinds below), never as integers; windows crossing controls are object handles
// (platform/ObjectHandles.h).
#include <cstddef>
#include <cstdint>

namespace tavix::paramdesk {

inline constexpr const char* kClassId = "{36882C4A-564B-4A12-9358-715302D152EC}";
inline constexpr const char* kProgId = "PARAMDESK.ParamdeskCtrl.Tavix";

enum Dispatch : int {
  kSetFunctionEnable = 1,        // long type, BOOL on
  kSetDeviceInfo = 2,            // long
  kRefreshParm = 3,              //
  kSetDefaultShowPage = 4,       // long type
  kSetLanguageIniFilePath = 5,   // text path
  kRegisterGetParmBackcall = 6,  // ParmCallbackRecord
  kRegisterSaveParmBackcall = 7, // ParmCallbackRecord
  kSetConfigControlLimit = 8,    // text user -> BOOL
  kInsertOtherCWnd = 9,          // long index, long window handle, text name -> long
  kDeleteOtherCWnd = 10,         // long index (-1 all) -> long
  kGetOtherCWnd = 11,            // long index -> long window handle
  kUpdateTreeview = 12,          // long, long -> long
  kRegisterGetConfigValue = 13,  // ConfigValueRecord
  kShowProgress = 14,            // -> BOOL
  kSetProgressPos = 15,          // short -> BOOL
  kDeleteDvrData = 16,           //
  kAboutBox = -552,
};

enum Event : int {
  kPreviewVideo = 1,  // long window handle, long device info, short channel, BOOL start
  kHostNotice = 2,    // long kind (HostNotice), text (the new address, or empty)
};

// What a page tells its host after a save that cuts the host's link to the device.
enum class HostNotice : int { AddressChanged = 1, ReloginNeeded = 2, PppoeStopped = 3 };

// Foreign-page slots of the page tree.
inline constexpr int kOtherWndSlots = 32;

}  // namespace tavix::paramdesk

namespace tavix {

// Reads or writes one configuration record: command, channel (-1 the whole device),
// record buffer, its size in bytes, the user value given at registration and two extra
// values. Non-zero means success. May be called on the control's UI thread or on its
// device-call worker.
using ParmBackcall = int32_t (*)(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                 intptr_t extra1, intptr_t extra2);
// Copies the value of key in section of the host's device rule file, terminated, into
// buffer (at most size bytes); leaves it empty when there is none.
using ConfigValueBackcall = void (*)(char* buffer, int32_t size, const char* section, const char* key);

// A get or save callback with its user value (null callback: none registered).
struct ParmCallbackRecord {
  static constexpr int kRecordKind = 0x50524D43;  // "PRMC"
  ParmBackcall callback = nullptr;
  intptr_t user = 0;
};
// The configuration-value callback (null: none).
struct ConfigValueRecord {
  static constexpr int kRecordKind = 0x43465643;  // "CFVC"
  ConfigValueBackcall callback = nullptr;
};

}  // namespace tavix
