/*
 * Each call works out the entry's path anew from the name and the environment, and the file there
 * is the only state: enabling writes it, disabling removes it and the query reads it back. The
 * command line goes through fixed stages: the arguments are split, each one is quoted for the Exec
 * key, and the joined line is escaped as a desktop entry string. Names and texts that would break
 * the file's lines or lead out of its folder are turned down before the disk is touched.
 */
#include "platform/Autostart.h"

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/ProfileIni.h"

namespace fs = std::filesystem;

namespace tavix::platform {
namespace {

// The explicit length 3 keeps the NUL in the search set; built from the literal alone, the string
// would end before it.
bool HasLineBreakOrNul(const std::string& s) {
  return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string ConfigHome() {
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.config";
  return std::string();
}

// The entry's file name stem; empty when the name cannot make a safe file name.
std::string EntryStem(const std::string& name) {
  if (name.empty() || HasLineBreakOrNul(name) || name.find('/') != std::string::npos) return std::string();
  // Lower-casing through QString covers letters outside ASCII too. Names that differ only in case
  // share one entry.
  std::string lower = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower().toStdString();
  if (lower == "." || lower == "..") return std::string();
  return lower;
}

// Splits the argument text at blanks; double quotes group blanks into one argument
// (\" and \\ inside quotes stand for a quote and a backslash).
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  // Kept apart from current being non-empty, so that a bare pair of quotes still yields an empty
  // argument. The text a "b c"d "" gives three arguments: a, b cd and an empty one.
  bool inArg = false;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // A backslash before another character, or outside quotes, is ordinary text and is kept.
      if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else if (c == '"') {
      quoted = true;
      inArg = true;
    } else {
      current += c;
      inArg = true;
    }
  }
  // An unclosed quote is no error: what was gathered up to the end becomes the last argument.
  if (inArg) args.push_back(current);
  return args;
}

// One argument as the desktop entry format wants it: quoted when it holds a reserved
// character (with ", `, $ and \ escaped inside the quotes), '%' doubled.
std::string QuoteExecArgument(const std::string& arg) {
  static const std::string kReserved = std::string(" \t\n\"'\\><~|&;$*?#()`");
  std::string out;
  // An empty argument is quoted as well, or it would vanish between the blanks.
  if (arg.empty() || arg.find_first_of(kReserved) != std::string::npos) {
    out += '"';
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  } else {
    out = arg;
  }
  // A percent sign starts a field code in an Exec line, so a literal 50% has to be written as
  // 50%%.
  std::string percent;
  for (char c : out) {
    percent += c;
    if (c == '%') percent += '%';
  }
  return percent;
}

// The string escapes of a value line (applied after the quoting above).
std::string EscapeValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    // Backslashes added by the quoting are doubled here: the argument a$b is first quoted as
    // "a\$b" and stands in the file as "a\\$b".
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string AutostartEntryPath(const std::string& name) {
  std::string stem = EntryStem(name);
  std::string home = ConfigHome();
  if (stem.empty() || home.empty()) return std::string();
  return home + "/autostart/" + stem + ".desktop";
}

bool SetAutostartEntry(const std::string& name, const std::string& programPath, const std::string& arguments,
                       bool enable) {
  if (HasLineBreakOrNul(programPath) || HasLineBreakOrNul(arguments)) return false;
  const std::string path = AutostartEntryPath(name);
  if (path.empty()) return false;
  std::error_code ec;
  if (!enable) {
    // For a missing file, remove returns false without setting ec, so disabling twice succeeds.
    fs::remove(path, ec);
    if (ec) TAVIX_LOG_WARN("cannot remove autostart entry " + path + ": " + ec.message());
    return !ec;
  }
  if (programPath.empty()) return false;
  const fs::path folder = fs::path(path).parent_path();
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    TAVIX_LOG_WARN("cannot make autostart folder " + folder.string());
    return false;
  }
  // The program path is quoted as one argument and never split, so blanks in it survive.
  std::string exec = QuoteExecArgument(programPath);
  for (const std::string& arg : SplitArguments(arguments)) exec += " " + QuoteExecArgument(arg);
  const std::string entry = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(name) +
                            "\nExec=" + EscapeValue(exec) + "\nX-GNOME-Autostart-enabled=true\n";
  if (!detail::WriteFileAtomically(path, entry)) {
    TAVIX_LOG_WARN("cannot write autostart entry " + path);
    return false;
  }
  return true;
}

bool IsAutostartEnabled(const std::string& name) {
  const std::string path = AutostartEntryPath(name);
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return false;
  const std::string section = "Desktop Entry";
  // Hidden is looked at first and wins over the other key. Without an enabled key the default
  // "true" applies, so an entry that lacks both keys counts as enabled.
  if (GetPrivateProfileString(section, "Hidden", "", 16, path) == "true") return false;
  return GetPrivateProfileString(section, "X-GNOME-Autostart-enabled", "true", 16, path) != "false";
}

}  // namespace tavix::platform
