#pragma once
// The display values of an ordinary notice (the notifier's appear, stay and disappear
// times in milliseconds and its spare value), as most callers pass them.
namespace tavix {

inline constexpr int kNoticeAppearMs = 10;
inline constexpr int kNoticeStayMs = 1000;
inline constexpr int kNoticeDisappearMs = 10;
inline constexpr int kNoticeSpare = 10;

}  // namespace tavix
