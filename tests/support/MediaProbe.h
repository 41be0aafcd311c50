#pragma once
// What ffprobe shows of a media file, for tests of written files.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace tavix::test {

// Standard output and error of the command.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

// "codec name,codec type" of each stream of the file, one a line.
inline std::string ProbeStreams(const std::string& path) {
  return CommandOutput("ffprobe -v error -show_entries stream=codec_name,codec_type -of csv=p=0 '" + path + "'");
}

// Where the file's video ("v") or audio ("a") ends by ffprobe: its last packet's decoding
// time and duration, in seconds; -1 when it shows none.
inline double ProbeEnd(const std::string& path, const char* stream) {
  std::istringstream lines(CommandOutput("ffprobe -v error -select_streams " + std::string(stream) +
                                         " -show_entries packet=dts_time,duration_time -of csv=p=0 '" + path + "'"));
  std::string line;
  std::string last;
  while (std::getline(lines, line)) {
    if (!line.empty()) last = line;
  }
  const size_t comma = last.find(',');
  if (comma == std::string::npos) return -1;
  return std::atof(last.substr(0, comma).c_str()) + std::atof(last.substr(comma + 1).c_str());
}

}  // namespace tavix::test
