#pragma once
// The decoder operation window's message texts (English keys of the language file).
namespace tavix {

inline constexpr const char* kNotSelectNvd = "Not Select NVD";
inline constexpr const char* kNvdNotLoggedIn = "NVD isn't logined";
inline constexpr const char* kOperationFail = "Operation Fail";
inline constexpr const char* kSelectAWindow = "Select A Window";
inline constexpr const char* kCannotTalk = "Can't to talk!";
inline constexpr const char* kSourceDoesNotFit =
    "The source's address does not resolve, or its address, user or password is longer than 16 characters!";

}  // namespace tavix
