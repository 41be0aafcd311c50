/*
 * Runs the program on a private X server and gives tests the means to operate and watch it. Start
 * brings up Xvfb, openbox, devsim and the program in that order, because each step needs something
 * from an earlier one: the display name, a managed screen, the search port written into the seeded
 * settings. Input goes through short xdotool runs, pictures and window places come through the
 * XScreen connection, and waiting is done by polling with a time limit. Calls that use the screen
 * need a Start that got as far as connecting to it.
 */
#include "tests/desktop/DesktopSession.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <fstream>

namespace tavix::desktop {

namespace fs = std::filesystem;

namespace {

constexpr int kPollMs = 100;

// Runs until the condition holds or the time is up, checking every poll interval.
template <typename Condition>
bool PollUntil(Condition done, int timeoutMs) {
  // The condition is tested before the clock, so it runs at least once even with a limit of 0. The
  // wait can overrun the limit by a poll interval and the time the condition itself takes.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QThread::msleep(kPollMs);
  }
  return true;
}

// Reads the process's output lines until one starts with the text; the rest of that line.
bool AwaitLine(QProcess& process, const QString& start, int timeoutMs, QString& rest, QString& seen) {
  // Lines read here are consumed, so a later call sees only what follows; two expected lines must
  // be awaited in the order they are printed. All lines read are appended to the caller's text,
  // which keeps growing over several calls and serves the error message.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    while (process.canReadLine()) {
      const QString line = QString::fromUtf8(process.readLine()).trimmed();
      seen += line + "\n";
      if (line.startsWith(start)) {
        // For a line "search-port 4000" and the start "search-port", the rest is "4000".
        rest = line.mid(start.size()).trimmed();
        return true;
      }
    }
    // Looked at only after the buffered lines are used up, so a process that printed the line and
    // then ended is still matched if its output had arrived.
    if (process.state() != QProcess::Running) return false;
    process.waitForReadyRead(kPollMs);
  }
  return false;
}

}  // namespace

bool LooksPainted(const QImage& picture) {
  return !picture.isNull() && BlackShare(picture) < 0.5 && ColourCount(picture, 16) >= 8;
}

DesktopSession::DesktopSession(fs::path binDir, fs::path sourceDir, fs::path home)
    : binDir_(std::move(binDir)), sourceDir_(std::move(sourceDir)), home_(std::move(home)) {}

// Stops things in the reverse of their start order. The screen connection is closed before Xvfb,
// since it is a connection to that server, and the clients go before the server they draw on.
DesktopSession::~DesktopSession() {
  Stop(program_);
  Stop(devsim_);
  Stop(windowManager_);
  screen_.reset();
  Stop(xvfb_);
}

bool DesktopSession::StartProcess(QProcess& process, const QString& program, const QStringList& arguments,
                                  const std::vector<std::pair<QString, QString>>& variables,
                                  QProcess::ProcessChannelMode channels) {
  // The caller's variables go in first, so DISPLAY and TAVIX_HOME set below replace any given
  // under the same names.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : variables) environment.insert(name, value);
  // Empty only while Xvfb itself is being started; everything started later gets the display Xvfb
  // named.
  if (!display_.empty()) environment.insert("DISPLAY", QString::fromStdString(display_));
  environment.insert("TAVIX_HOME", QString::fromStdString(home_.string()));
  // An inherited platform choice or Wayland display could take a Qt program away from the private
  // X server.
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("WAYLAND_DISPLAY");
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(channels);
  process.start(program, arguments);
  // True means that the process was launched, not that it is ready; Start waits for readiness
  // separately.
  return process.waitForStarted(10000);
}

// Asks politely first and kills after five seconds, so one call can take about ten. A process that
// was never started counts as not running and returns at once.
void DesktopSession::Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

bool DesktopSession::SeedHome(int searchPort, std::string& error) {
  // The results for the folder and its permissions are not looked at here; a folder that cannot be
  // used shows when the settings file fails to open.
  std::error_code ec;
  fs::create_directories(home_, ec);
  fs::permissions(home_, fs::perms::owner_all, ec);
  // The shipped settings, the LAN search pointed at devsim's responder on loopback.
  std::ifstream shipped(sourceDir_ / "resources" / "Tavix_Config.ini");
  std::ofstream settings(home_ / "Tavix_Config.ini");
  if (!shipped || !settings) {
    error = "cannot seed Tavix_Config.ini";
    return false;
  }
  for (std::string line; std::getline(shipped, line);) {
    // Only lines that begin with the key are replaced, whole; all others are copied as they are.
    // With port 4000 the second key's line becomes "Tavix_LanSearchPort=4000".
    if (line.rfind("Tavix_LanSearchIP=", 0) == 0) line = "Tavix_LanSearchIP=127.0.0.1";
    if (line.rfind("Tavix_LanSearchPort=", 0) == 0) line = "Tavix_LanSearchPort=" + std::to_string(searchPort);
    settings << line << "\n";
  }
  settings.close();
  // The demonstration files `make run` seeds: the last monitor state, the e-map with its
  // pictures and the demonstration alarm, its tone where this build put it.
  const fs::path demo = sourceDir_ / "resources" / "demo";
  for (const char* name : {"LastMonitor.xml", "EMap.XML", "AlarmEnable.xml", "AlarmLink.xml"}) {
    fs::copy_file(demo / name, home_ / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = std::string("cannot seed ") + name + ": " + ec.message();
      return false;
    }
  }
  // Taken from the build folder, unlike the XML files above. No overwrite option is given, so
  // pictures already present in the home make this step fail.
  fs::copy(binDir_ / "resources" / "demo" / "EMapImages", home_ / "EMapImages", fs::copy_options::recursive, ec);
  if (ec) {
    error = "cannot seed EMapImages: " + ec.message();
    return false;
  }
  std::ifstream alarmIn(demo / "AlarmGlobal.xml");
  std::ofstream alarmOut(home_ / "AlarmGlobal.xml");
  const std::string token = "@ALARM_SOUND@";
  for (std::string line; std::getline(alarmIn, line);) {
    // The placeholder becomes the full path of the built sound file, which is known only at run
    // time.
    if (const size_t at = line.find(token); at != std::string::npos) {
      line.replace(at, token.size(), (binDir_ / "resources" / "AlarmSound.wav").string());
    }
    alarmOut << line << "\n";
  }
  // Reading must have stopped at the end of the file. A file that could not be opened also ends
  // the loop at once, but without the end-of-file flag, so it is caught here.
  if (!alarmIn.eof() || !alarmOut) {
    error = "cannot seed AlarmGlobal.xml";
    return false;
  }
  std::ofstream own(home_ / "UserLogin.ini");
  // The added settings follow the [Login_Info] lines directly, so text without a section header of
  // its own lands in that section.
  own << "[Login_Info]\nSaveLastMonitorState=1\nTavix_AutoLoginDevice=1\nAutoReLogin=1\n" << operatorSettings_;
  return static_cast<bool>(own);
}

bool DesktopSession::Start(std::string& error) {
  // Xvfb picks a free display and names it on its standard output.
  if (!StartProcess(xvfb_, "Xvfb",
                    {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(kWidth).arg(kHeight), "-nolisten",
                     "tcp", "-noreset"})) {
    error = "Xvfb did not start";
    return false;
  }
  if (!xvfb_.waitForReadyRead(20000)) {
    error = "Xvfb named no display: " + xvfb_.readAllStandardError().toStdString();
    return false;
  }
  // The line holds just the number: "99" gives ":99". It must be set before any other process
  // starts, since StartProcess passes it on.
  display_ = ":" + QString::fromUtf8(xvfb_.readLine()).trimmed().toStdString();
  screen_ = std::make_unique<XScreen>(display_);
  if (!screen_->Connected()) {
    error = "cannot connect to " + display_;
    return false;
  }
  // A started openbox may not manage windows yet, so the screen is polled until a window manager
  // has announced itself.
  if (!StartProcess(windowManager_, "openbox", {}) ||
      !PollUntil([&] { return screen_->HasWindowManager(); }, 20000)) {
    error = "openbox did not take the screen";
    return false;
  }
  // Port 0 leaves the choice to devsim, which prints the port it got; that avoids clashes between
  // sessions running at once.
  if (!StartProcess(devsim_, QString::fromStdString((binDir_ / "devsim").string()),
                    {"--demo", "--listen", "127.0.0.1", "--search-port", "0", "--device-list",
                     QString::fromStdString((home_ / "device.xml").string())})) {
    error = "devsim did not start";
    return false;
  }
  QString searchPort, seen, ignored;
  // The port line has to come before the ready line, as AwaitLine drops the lines it passes over.
  if (!AwaitLine(devsim_, "search-port", 20000, searchPort, seen) || !AwaitLine(devsim_, "ready", 20000, ignored, seen)) {
    error = "devsim did not get ready: " + seen.toStdString() + devsim_.readAllStandardError().toStdString();
    return false;
  }
  // Has to sit between devsim and the program: it needs the port from the one and must finish
  // before the other reads its settings.
  if (!SeedHome(searchPort.toInt(), error)) return false;
  program_.setWorkingDirectory(QString::fromStdString(home_.string()));
  // Both channels into one file opened once: one offset, so no line overwrites another.
  program_.setStandardOutputFile(QString::fromStdString((home_ / "tavix-output.log").string()));
  // The program's sound goes to the device set for it, else to none (the tests' default).
  if (!StartProcess(program_, QString::fromStdString((binDir_ / "tavix").string()), {},
                    {{"TAVIX_SOUND_DEVICE", QString::fromStdString(soundDevice_.empty() ? "none" : soundDevice_)}},
                    QProcess::MergedChannels)) {
    error = "tavix did not start";
    return false;
  }
  return true;
}

// True means the line was handed to devsim's input, not that devsim has carried it out; a test
// must wait for the effect.
bool DesktopSession::DevsimCommand(const std::string& line) {
  const QByteArray text = QByteArray::fromStdString(line + "\n");
  return devsim_.write(text) == text.size() && devsim_.waitForBytesWritten(5000);
}

bool DesktopSession::Xdo(const QStringList& arguments, QString* output) {
  QProcess xdo;
  // Output is passed on even when xdotool ends with an error code; the return value alone tells
  // success.
  if (!StartProcess(xdo, "xdotool", arguments) || !xdo.waitForFinished(20000)) return false;
  if (output) *output = QString::fromUtf8(xdo.readAllStandardOutput());
  return xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

bool DesktopSession::MoveTo(QPoint at) {
  // A synchronous move waits for the pointer to move, so a move to where it is would hang.
  QString where;
  // The line break after each number makes the match exact: without it, a target of X=12 would
  // also match a pointer at X=120.
  if (Xdo({"getmouselocation", "--shell"}, &where) &&
      where.contains(QString("X=%1\n").arg(at.x())) && where.contains(QString("Y=%1\n").arg(at.y()))) {
    return true;
  }
  return Xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
}

bool DesktopSession::Click(QPoint at) { return MoveTo(at) && Xdo({"click", "1"}); }

bool DesktopSession::DoubleClick(QPoint at) { return MoveTo(at) && Xdo({"click", "--repeat", "2", "--delay", "80", "1"}); }

bool DesktopSession::Drag(QPoint from, QPoint to) {
  if (!MoveTo(from) || !Xdo({"mousedown", "1"})) return false;
  constexpr int kSteps = 12;
  bool moved = true;
  // Multiplies before dividing, so the last step lands exactly on the target. From (0,0) to
  // (120,60) the pointer moves by (10,5) twelve times.
  for (int i = 1; i <= kSteps && moved; ++i) moved = MoveTo(from + (to - from) * i / kSteps);
  // The button is released even when a move failed, so it does not stay pressed for the next
  // action.
  return Xdo({"mouseup", "1"}) && moved;
}

unsigned long DesktopSession::AwaitWindow(const std::string& title, int timeoutMs) {
  // xdotool takes the name as a regular expression. Escaping makes characters such as brackets
  // literal, and the anchors keep "Alarm" from matching "Alarm Setup".
  const QString pattern = "^" + QRegularExpression::escape(QString::fromStdString(title)) + "$";
  unsigned long found = 0;
  PollUntil(
      [&] {
        QString output;
        if (!Xdo({"search", "--onlyvisible", "--name", pattern}, &output)) return false;
        // Takes the first id listed; with no output the value is an empty string, which converts
        // to 0 and keeps the poll going.
        found = output.split('\n', Qt::SkipEmptyParts).value(0).toULong();
        return found != 0;
      },
      timeoutMs);
  return found;
}

std::string DesktopSession::MappedTitles() {
  QString ids;
  // The pattern needs at least one character, so windows without a title are left out.
  if (!Xdo({"search", "--onlyvisible", "--name", "."}, &ids)) return {};
  std::string titles;
  for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
    QString name;
    // A window can close between the search and this query; it is then skipped.
    if (Xdo({"getwindowname", id}, &name)) titles += "\"" + name.trimmed().toStdString() + "\" ";
  }
  return titles;
}

bool DesktopSession::AwaitNoWindow(const std::string& title, int timeoutMs) {
  const QString pattern = "^" + QRegularExpression::escape(QString::fromStdString(title)) + "$";
  // xdotool's search ends with an error code when nothing matches, so a failed run is the sign
  // that the window is gone.
  return PollUntil([&] { return !Xdo({"search", "--onlyvisible", "--name", pattern}); }, timeoutMs);
}

QRect DesktopSession::Geometry(unsigned long window) { return screen_->ClientArea(window); }

std::vector<QRect> DesktopSession::ProgramWindows() {
  std::vector<QRect> places;
  QString ids;
  if (!Xdo({"search", "--onlyvisible", "--pid", QString::number(program_.processId())}, &ids)) return places;
  for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
    // Windows without a known place are dropped, so the list can be shorter than the search
    // result, or empty.
    const QRect place = Geometry(id.toULong());
    if (!place.isEmpty()) places.push_back(place);
  }
  return places;
}

bool DesktopSession::AwaitPainted(const QRect& area, int timeoutMs, QImage* last) {
  QImage picture;
  const bool painted = PollUntil(
      [&] {
        picture = screen_->Grab(area);
        return LooksPainted(picture);
      },
      timeoutMs);
  // The last picture is handed over on a timeout too, so that a failing test can keep or describe
  // what was on the screen.
  if (last) *last = picture;
  return painted;
}

bool DesktopSession::AwaitVideo(const QRect& area, int timeoutMs) {
  // Set well above the few dozen colours of an empty video window, so its ground and icon do not
  // pass for video.
  constexpr int kVideoColours = 400;
  return PollUntil([&] { return ColourCount(screen_->Grab(area), kVideoColours) >= kVideoColours; }, timeoutMs);
}

bool DesktopSession::ProgramRunning() { return program_.state() != QProcess::NotRunning; }

bool DesktopSession::AwaitProgramEnd(int timeoutMs, int* exitCode) {
  if (!program_.waitForFinished(timeoutMs)) return false;
  // A crash has no meaningful exit code and is given as -1; on a timeout the caller's variable is
  // left untouched.
  if (exitCode) *exitCode = program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
  return true;
}

}  // namespace tavix::desktop
