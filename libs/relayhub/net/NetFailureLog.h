#pragma once
// The network library's failure log: "ProxyLog.txt" in the log folder (the program folder
// until a folder is set), one appended line per failure, also sent to the diagnostics log.
#include <string>

namespace tavix::relaynet {

// An empty folder restores the default.
void SetNetLogFolder(const std::string& folder);
std::string NetLogPath();
// Appends the line (cut to 127 bytes) to the failure log.
void WriteNetFailureLog(const std::string& line);

}  // namespace tavix::relaynet
