#pragma once
// File-name rules: the token language that names recording files, pictures and the
// monthly log files, and the cleaning of file names.
//
// Tokens (case matters): {Y4} {Y2} {M} {M2} {D} {D2} {H} {H2} {m} {m2} {S} {S2} for the
// local date and time (the "2" forms and {Y4} zero-filled), and {DEVID} {DEVNM} {CHNIDX}
// {CHNNM} {RECTYPE} {ALARMINFO} for the caller's texts. Anything else stays as written.
#include <ctime>
#include <string>
#include <string_view>

namespace tavix {

// Longest name ExpandFileNameRule yields, in UTF-8 bytes: below the file system's 255 so
// that a counter "(n)" put in front still fits.
constexpr size_t kMaxRuleFileNameBytes = 240;

// Longest database path handed to SQLite, in UTF-8 bytes.
constexpr size_t kMaxDatabasePathBytes = 1023;

// Expands the rule in one pass from left to right: a substituted text is never read as a
// token itself. The result is then cleaned (CleanFileName), so it is always a bare file
// name and never a path, whatever the device sent.
std::string ExpandFileNameRule(std::string_view rule, std::string_view deviceIdText, std::string_view channelText,
                               std::string_view deviceName, std::string_view channelName,
                               std::string_view recordTypeText, time_t time, std::string_view alarmInfoText);

// The text without \ / ; * ? " < > | and without control characters (below 0x20 and
// 0x7F). A colon stays.
std::string SanitizeFileName(std::string_view text);

// SanitizeFileName, then leading dots removed (so "." and ".." become empty and no name
// is hidden), then cut to kMaxRuleFileNameBytes without splitting a UTF-8 sequence; a
// short extension (".xyz", at most 16 bytes) is kept when the stem is cut.
std::string CleanFileName(std::string_view text);

// The path as it goes to SQLite: unchanged when it is at most kMaxDatabasePathBytes bytes,
// otherwise empty (the open then fails).
std::string WideToUtf8(std::string_view path);

}  // namespace tavix
