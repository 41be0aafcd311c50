#pragma once
// The decoder operation window's message texts (English keys of the language file).
namespace tavix {

inline constexpr const char* kNotSelectNvd = "Not Select NVD";
inline constexpr const char* kNvdNotLoggedIn = "NVD isn't logined";
inline constexpr const char* kOperationFail = "Operation Fail";
inline constexpr const char* kSelectAWindow = "Select A Window";
inline constexpr const char* kCannotTalk = "Can't to talk!";
inline constexpr const char* kSourceDoesNotFit =
    "The source's address, user or password does not fit the decoder (at most 15 characters each)!";

}  // namespace tavix
