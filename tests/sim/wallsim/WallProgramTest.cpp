// The program wallsim beside a simulated device in this process: a plan sent through the
// wall client, then the "snapshot" command on its standard input writes output 0 as a PNG
// file that an independent reader decodes.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QString>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "libs/wallclient/WallClient.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/BuildPaths.h"
#include "tests/support/Artefacts.h"

namespace tavix::wallsim {
namespace {

// The next line the program prints, or empty after 20 s.
std::string ReadLine(QProcess& p) {
  // Loops because one arrival of data can carry only part of a line. Each wait has its own 20 s
  // limit. If the program ends first the wait fails, and the empty result fails the comparison at
  // the caller.
  while (!p.canReadLine()) {
    if (!p.waitForReadyRead(20000)) return std::string();
  }
  return p.readLine().trimmed().toStdString();
}

TEST(WallProgramTest, SnapshotWritesOutputZeroAsAPng) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer does not follow a fork of a process with threads";
#endif
  devsim::DeviceProfile profile;
  profile.name = "Program DVR";
  profile.password = "12345";
  devsim::DeviceServer device(devsim::DeviceServer::Settings{}, profile);
  ASSERT_TRUE(device.Start());

  QProcess program;
  program.start(QString::fromStdString(std::string(TAVIX_BIN_DIR) + "/wallsim"),
                {"--port", "0", "--user", "op:wall-secret"});
  ASSERT_TRUE(program.waitForStarted(10000));
  const std::string banner = ReadLine(program);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // port that follows is the real one, since the program was given 0.
  ASSERT_EQ(banner.rfind("wallsim listening on 127.0.0.1:", 0), 0u) << banner;
  const int port = std::atoi(banner.c_str() + std::strlen("wallsim listening on 127.0.0.1:"));

  VORN_Init(nullptr, 0);
  const int32_t handle = VORN_Login("127.0.0.1", port, "op", "wall-secret");
  ASSERT_GT(handle, 0);
  wallclient::VornTaskItem item{};
  std::strcpy(item.deviceAddress, "127.0.0.1");
  item.devicePort = device.port();
  std::strcpy(item.deviceUser, "admin");
  std::strcpy(item.devicePassword, "12345");
  item.channel = 1;
  item.timeSpan = 10;
  item.presetPos = -1;
  item.windowCount = 1;
  // The task goes first because the plan set next refers to it by its number, 901.
  ASSERT_EQ(VORN_MakeTask(901, item), 0);
  ASSERT_EQ(VORN_SetPlan(handle, 0, 901, 1), 0);

  const std::filesystem::path png = test::ArtefactFolder("wallsim") / "program output 0.png";
  // Removes a picture left by an earlier run, which could otherwise satisfy the decoding below.
  std::filesystem::remove(png);
  program.write(("snapshot 0 0 " + png.string() + "\n").c_str());
  EXPECT_EQ(ReadLine(program), "snapshot written: " + png.string());
  // Both commands go in one write, so the answers must come back in the same order, and neither
  // error may end the program.
  program.write("snapshot 0 32 /nowhere.png\nsnapshot 1 0 /nowhere.png\n");
  EXPECT_EQ(ReadLine(program), "error: no output 32");
  EXPECT_EQ(ReadLine(program), "error: no server 1");

  const QImage image(QString::fromStdString(png.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 704);
  EXPECT_EQ(image.height(), 576);
  double sum = 0, square = 0;
  int n = 0;
  // Samples 123 rows by 172 columns, 21156 pixels, within the 704 by 576 picture, leaving out its
  // edges and the lowest rows.
  for (int y = 8; y < 500; y += 4) {
    for (int x = 8; x < 696; x += 4) {
      const double v = qGray(image.pixel(x, y));
      sum += v;
      square += v * v;
      ++n;
    }
  }
  const double mean = sum / n;
  // The deviation is the root of the mean square less the squared mean. A plain fill gives about
  // 0; half 0 and half 20 gives the root of 200 - 100, which is 10 and passes.
  EXPECT_GT(std::sqrt(square / n - mean * mean), 8.0) << "a picture, not a plain fill";

  EXPECT_EQ(VORN_StopPlan(handle, 0), 0);
  EXPECT_EQ(VORN_Logoff(handle), 0);
  VORN_ClearPlan(901, 1);
  program.write("quit\n");
  program.closeWriteChannel();
  EXPECT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace tavix::wallsim
