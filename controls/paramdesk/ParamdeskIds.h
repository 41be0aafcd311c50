#pragma once
// The device configuration control's registration identity beside the contract's class id.
#include <cstdint>

namespace tavix::paramdesk {

inline constexpr const char* kTypeName = "Paramdesk Control";
inline constexpr const char* kPropPageClassId = "{1596DB6F-23AC-4EF9-89F2-C9CC69393FB7}";
inline constexpr const char* kPropPageProgId = "PARAMDESK.ParamdeskPropPage.1";
inline constexpr const char* kPropPageTypeName = "Paramdesk Property Page";
inline constexpr const char* kTypeLibId = "{451BC446-A83C-4AE4-B1B7-57A58DE7C235}";
inline constexpr const char* kTypeLibVersion = "1.0";
inline constexpr uint32_t kMiscStatus = 0x20191;

// The tree's control id.
inline constexpr int kTreeControlId = 2026;

}  // namespace tavix::paramdesk
