#pragma once
// The program as an operator meets it: Xvfb with the openbox window manager, devsim's
// demonstration set on loopback, and build/bin/tavix as a process in a program folder of
// its own, seeded as `make run` seeds build/run. Input is real X input (xdotool); pictures
// come from the X server.
#include <QImage>
#include <QProcess>
#include <QRect>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/desktop/XScreen.h"

namespace tavix::desktop {

class DesktopSession {
 public:
  // The screen the program gets: one 1280x1024 monitor.
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  DesktopSession(std::filesystem::path binDir, std::filesystem::path sourceDir, std::filesystem::path home);
  ~DesktopSession();

  // The ALSA device the program plays on (TAVIX_SOUND_DEVICE); none unless set before Start.
  void SetSoundDevice(std::string device) { soundDevice_ = std::move(device); }
  // Lines added to the operator's settings file ("UserLogin.ini", as INI text) before Start.
  void AddOperatorSettings(std::string text) { operatorSettings_ += text; }
  // Starts the X server, the window manager, devsim and the program; the error says what
  // failed.
  bool Start(std::string& error);
  // Writes a command line to devsim (its commands, as `make run`'s FIFO takes them).
  bool DevsimCommand(const std::string& line);

  const std::string& Display() const { return display_; }
  const std::filesystem::path& Home() const { return home_; }
  XScreen& Screen() { return *screen_; }

  // The first mapped window whose title is exactly the text, waited for up to the time
  // given; 0 when none appeared.
  unsigned long AwaitWindow(const std::string& title, int timeoutMs);
  // The titles of the mapped windows (for a failure's message).
  std::string MappedTitles();
  // Waits until no mapped window has the title.
  bool AwaitNoWindow(const std::string& title, int timeoutMs);
  // The window's place on the screen (its client area); empty when unknown.
  QRect Geometry(unsigned long window);
  // The places of the program's mapped windows, pop-ups and menus included.
  std::vector<QRect> ProgramWindows();

  // xdotool with the arguments; true when it succeeded.
  bool Xdo(const QStringList& arguments, QString* output = nullptr);
  bool Type(const std::string& text) { return Xdo({"type", "--delay", "15", QString::fromStdString(text)}); }
  bool Key(const std::string& key) { return Xdo({"key", QString::fromStdString(key)}); }
  // Moves the pointer there (at once when it is there already).
  bool MoveTo(QPoint at);
  bool Click(QPoint at);
  bool DoubleClick(QPoint at);
  // Presses at one point, moves in steps to the other and releases there.
  bool Drag(QPoint from, QPoint to);

  // Waits until the area shows a painted picture (not black, more than a few colours).
  bool AwaitPainted(const QRect& area, int timeoutMs, QImage* last = nullptr);
  // Waits until the area shows a moving picture's variety of colours (an empty video
  // window's ground and icon have a few dozen at most).
  bool AwaitVideo(const QRect& area, int timeoutMs);

  // Whether the program is still running; its exit code once it ended.
  bool ProgramRunning();
  bool AwaitProgramEnd(int timeoutMs, int* exitCode);

 private:
  bool StartProcess(QProcess& process, const QString& program, const QStringList& arguments,
                    const std::vector<std::pair<QString, QString>>& variables = {},
                    QProcess::ProcessChannelMode channels = QProcess::SeparateChannels);
  void Stop(QProcess& process);
  bool SeedHome(int searchPort, std::string& error);

  std::filesystem::path binDir_, sourceDir_, home_;
  std::string display_, soundDevice_, operatorSettings_;
  QProcess xvfb_, windowManager_, devsim_, program_;
  std::unique_ptr<XScreen> screen_;
};

// True when a picture looks painted: mostly not black and with some variety.
bool LooksPainted(const QImage& picture);

}  // namespace tavix::desktop
