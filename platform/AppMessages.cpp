#include "platform/AppMessages.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>

#include "platform/Log.h"

namespace tavix::platform {
namespace {

std::mutex g_targetMutex;
QPointer<QObject> g_mainWindow;  // guarded by g_targetMutex

}  // namespace

AppMessageEvent::AppMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam)
    : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

AppMessageEvent::~AppMessageEvent() = default;

QEvent::Type AppMessageEvent::EventType() {
  // Registered once; the initialisation of a local static is thread-safe.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

const AppMessageEvent* AppMessageEvent::From(const QEvent* event) {
  if (!event || event->type() != EventType()) return nullptr;
  return static_cast<const AppMessageEvent*>(event);
}

bool PostAppMessage(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam) {
  if (!receiver) return false;
  // postEvent takes ownership and is safe from any thread.
  QCoreApplication::postEvent(receiver, new AppMessageEvent(message, wParam, lParam));
  return true;
}

void SetMainWindowTarget(QObject* target) {
  std::lock_guard<std::mutex> lock(g_targetMutex);
  g_mainWindow = target;
}

QObject* MainWindowTarget() {
  std::lock_guard<std::mutex> lock(g_targetMutex);
  return g_mainWindow.data();
}

int PostToMainWindow(uint32_t message, intptr_t wParam, intptr_t lParam) {
  {
    // Posting under the lock: once the target is cleared, no post to it is in flight.
    std::lock_guard<std::mutex> lock(g_targetMutex);
    if (QObject* target = g_mainWindow.data()) {
      PostAppMessage(target, message, wParam, lParam);
      return 0;
    }
  }
  TAVIX_LOG_WARN("no main window: message " + std::to_string(message) + " dropped");
  return 0;
}

AppMessageReceiver::AppMessageReceiver(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

AppMessageReceiver::~AppMessageReceiver() = default;

bool AppMessageReceiver::event(QEvent* event) {
  if (const AppMessageEvent* message = AppMessageEvent::From(event)) {
    if (handler_) handler_(message->message(), message->wParam(), message->lParam());
    return true;
  }
  return QObject::event(event);
}

}  // namespace tavix::platform
