#pragma once
// The extended pages control's registration identity beside the contract's class id.
#include <cstdint>

namespace tavix::extrapages {

inline constexpr const char* kTypeName = "Extrapages Control";
inline constexpr const char* kPropPageClassId = "{5D2A7E91-3C48-4B6F-A1D2-8E9F0B7C6A53}";
inline constexpr const char* kPropPageProgId = "EXTRAPAGES.ExtrapagesPropPage.1";
inline constexpr const char* kPropPageTypeName = "General";
inline constexpr const char* kTypeLibId = "{C7E3F215-9A4D-4D8B-B6E1-2F0A5C9D8E47}";
inline constexpr const char* kTypeLibVersion = "1.0";
inline constexpr uint32_t kMiscStatus = 0x20191;

}  // namespace tavix::extrapages
