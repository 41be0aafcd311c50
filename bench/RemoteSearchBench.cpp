// The remote device page's camera search under a flood: 5,000 distinct answers in about two
// seconds from 79 loopback hosts (64 each, the per-host bound; the list's own bound is
// 4,096), sent to the page's bound port while the page lists them on the UI thread,
// offscreen. Reported: the longest time the UI thread did not turn (a 5 ms timer's largest
// gap, less its period), how many answers were listed and how many counted as dropped.
// The page's search target is loopback without ports, so nothing leaves the machine.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/ITaskTarget.h"
#include "controls/paramdesk/pages/CRemoteDevicePage.h"
#include "platform/LanSearchTarget.h"
#include "sdk/devproto/SearchPackets.h"
#include "ui/DeviceCallQueue.h"

namespace {

using namespace tavix::paramdesk;

// Every read succeeds; the manufacturers' block offers the first two.
class OfferingTarget final : public ITaskTarget {
 public:
  int32_t Save(int32_t, std::span<const uint8_t>, int32_t, const uint32_t*) override { return 1; }
  int32_t Get(int32_t, std::span<uint8_t> buffer, int32_t, intptr_t, intptr_t) override {
    std::fill(buffer.begin(), buffer.end(), 0);
    if (!buffer.empty()) buffer[0] = 1;
    if (buffer.size() > 1) buffer[1] = 1;
    return 1;
  }
  int32_t GetDirect(int32_t command, int32_t channel, std::span<uint8_t> buffer, intptr_t extra1, intptr_t extra2) override {
    return Get(command, buffer, channel, extra1, extra2);
  }
  int32_t SaveRaw(int32_t, const void*, int32_t, int32_t) override { return 1; }
  int32_t Refresh(int32_t, std::span<uint8_t>, int32_t, intptr_t, intptr_t) override { return 1; }
  void RefreshSignal() override {}
};

std::vector<std::vector<uint8_t>> Answers(int hosts, int perHost) {
  std::vector<std::vector<uint8_t>> answers;
  for (int h = 0; h < hosts; ++h)
    for (int i = 0; i < perHost; ++i) {
      tavix::devproto::DeviceNetConfig config;
      config.SetAddress(htonl(0x0A000000u | static_cast<uint32_t>(h << 8 | (i + 1))));
      config.SetPort(37777);
      config.SetName("cam " + std::to_string(h) + "/" + std::to_string(i));
      auto reply = tavix::devproto::EncodeBinarySearchReply(config, tavix::devproto::MakeDeviceTag({2, 0, 0, 0, 0, 1}, "S"));
      if (reply.ok()) answers.push_back(reply.value());
    }
  return answers;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int total = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
  tavix::platform::LanSearchTarget quiet;
  quiet.address = "127.0.0.1";
  quiet.ownPort = quiet.aebellPort = 0;
  tavix::platform::SetLanSearchTarget(quiet);

  tavix::DeviceCallQueue queue("bench remote search");
  OfferingTarget target;
  PageContext context;
  context.calls = &queue;
  context.tasks = &target;
  context.runTasks = [](CParamTaskDlg& batch) { return batch.Run(); };
  QWidget host;
  host.resize(900, 600);
  auto* page = new CRemoteDevicePage(&host, context);
  page->resize(700, 560);
  host.show();
  page->PostPageMessage(0, 0);
  QElapsedTimer loading;
  loading.start();
  while (!page->SearchStarted() && loading.elapsed() < 10'000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (!page->SearchStarted()) {
    std::fprintf(stderr, "the page's search did not start\n");
    return 1;
  }
  if (auto* search = page->Item<QAbstractButton>(CRemoteDevicePage::kSearch)) search->click();

  const int perHost = static_cast<int>(remote::CCameraList::kMaxPerSender);
  const int hosts = (total + perHost - 1) / perHost;
  std::vector<std::vector<uint8_t>> answers = Answers(hosts, perHost);
  answers.resize(static_cast<size_t>(total));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(page->Socket().BoundPort(0));

  std::atomic<bool> sending{true};
  std::atomic<int> sent{0};
  // The answers spread over two seconds, each host from its own loopback address.
  std::thread sender([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int h = 0; h < hosts; ++h) {
      const int fd = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in from{};
      from.sin_family = AF_INET;
      from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + static_cast<uint32_t>(h));
      if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) break;
      for (int i = 0; i < perHost && h * perHost + i < total; ++i) {
        const std::vector<uint8_t>& a = answers[static_cast<size_t>(h * perHost + i)];
        if (sendto(fd, a.data(), a.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) ++sent;
        std::this_thread::sleep_until(start + std::chrono::microseconds(2'000'000LL * sent / total));
      }
      close(fd);
    }
    sending = false;
  });

  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.elapsed();
  qint64 longest = 0;
  int blockedOver100 = 0;
  QTimer tick;
  tick.setInterval(5);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    if (now - last > 105) ++blockedOver100;
    last = now;
  });
  tick.start();
  // Until every answer sent has been listed or counted, then a little longer for the rows.
  qint64 settledAt = -1;
  while (true) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const size_t accounted = static_cast<size_t>(page->FoundRows()) + page->DroppedAnswers();
    if (!sending && accounted >= static_cast<size_t>(sent.load())) {
      if (settledAt < 0) settledAt = clock.elapsed();
      if (clock.elapsed() - settledAt > 200) break;
    }
    if (clock.elapsed() > 60'000) break;
  }
  sender.join();
  std::printf("answers sent %d in %.2f s from %d hosts; listed %d, counted as dropped %zu, not accounted %lld\n",
              sent.load(), 2.0, hosts, page->FoundRows(), page->DroppedAnswers(),
              static_cast<long long>(sent.load()) - page->FoundRows() - static_cast<long long>(page->DroppedAnswers()));
  std::printf("UI thread: longest gap of a 5 ms timer %lld ms (%d gaps over 100 ms); all listed after %.2f s\n",
              static_cast<long long>(longest), blockedOver100, settledAt / 1000.0);
  return 0;
}
