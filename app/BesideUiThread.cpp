#include "app/BesideUiThread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <thread>

namespace tavix {

void RunBesideTheUiThread(const std::function<void()>& call) {
  QEventLoop loop;
  std::thread worker([&] {
    call();
    // Queued: runs in the loop, also when the call ended before the loop started.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
}

}  // namespace tavix
