#pragma once
// Reads one member of a zip file (an .xlsx workbook) with the unzip tool.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <string>

namespace tavix::test {

inline bool HaveUnzip() { return !QStandardPaths::findExecutable("unzip").isEmpty(); }

// The member's bytes; empty when the tool, the file or the member is missing.
inline std::string UnzipMember(const std::string& zipPath, const std::string& member) {
  QProcess unzip;
  unzip.start("unzip", {"-p", QString::fromStdString(zipPath), QString::fromStdString(member)});
  if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0) return {};
  return unzip.readAllStandardOutput().toStdString();
}

}  // namespace tavix::test
