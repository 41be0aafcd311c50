#pragma once
// The board layer's text log: "qbxlog.txt" in the log folder below the program folder,
// time-stamped lines with a level; a process-wide mask decides which levels reach the
// file. Past 523264 bytes the file becomes a time-stamped backup (the newest five kept).
#include <cstdint>
#include <string>

namespace tavix::qbx {

constexpr uint32_t kLogQuery = 256;
constexpr uint32_t kLogCommand = 512;
constexpr uint32_t kLogCallback = 768;
constexpr uint32_t kLogPacket = 1024;
constexpr uint32_t kLogFailure = 2048;
constexpr uint32_t kLogDspStart = 2560;
constexpr uint32_t kLogDriver = 4096;
constexpr uint32_t kLogDefaultMask = 0x180F;
constexpr long kLogLimit = 523264;
constexpr int kLogBackupsKept = 5;

// Opens (or re-opens) the log in `folder` (the program folder when empty).
void LogOpen(const std::string& folder = std::string());
void LogWrite(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogClose();
uint32_t LogSetMask(uint32_t mask);
std::string LogPath();

}  // namespace tavix::qbx
