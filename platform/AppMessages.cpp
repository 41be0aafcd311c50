#include "platform/AppMessages.h"

#include <QCoreApplication>
#include <QPointer>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "platform/Log.h"

namespace tavix::platform {

// Marked when its object emits destroyed(), which both QObject and QWidget do before
// they free their pending posted events.
struct ReceiverLife {
  std::atomic<bool> destroyed{false};
  QPointer<QObject> object;  // to notice an entry outliving its object
};

namespace {

std::atomic<uint64_t> g_droppedDestroyed{0};
std::atomic<uint64_t> g_droppedNoMainWindow{0};

// The process-wide state is never freed: destroyed() may fire during static destruction.
struct Lives {
  std::mutex mutex;
  std::unordered_map<const QObject*, std::shared_ptr<ReceiverLife>> byObject;  // guarded by mutex
};
Lives& TheLives() {
  static Lives* lives = new Lives;
  return *lives;
}

struct MainTarget {
  std::mutex mutex;
  QPointer<QObject> object;                  // guarded by mutex
  const QObject* raw = nullptr;              // guarded by mutex
  std::shared_ptr<ReceiverLife> life;        // guarded by mutex
  QMetaObject::Connection onDestroyed;       // guarded by mutex
};
MainTarget& TheMainTarget() {
  static MainTarget* target = new MainTarget;
  return *target;
}

// The life record of a receiver, made (and hooked to destroyed()) on first use.
std::shared_ptr<ReceiverLife> LifeOf(QObject* receiver) {
  Lives& lives = TheLives();
  std::lock_guard<std::mutex> lock(lives.mutex);
  std::shared_ptr<ReceiverLife>& slot = lives.byObject[receiver];
  if (slot && !slot->destroyed.load(std::memory_order_acquire) && slot->object) return slot;
  auto life = std::make_shared<ReceiverLife>();
  life->object = receiver;
  slot = life;
  std::weak_ptr<ReceiverLife> weak = life;
  QObject::connect(receiver, &QObject::destroyed, [weak, receiver] {
    std::shared_ptr<ReceiverLife> dead = weak.lock();
    if (dead) dead->destroyed.store(true, std::memory_order_release);
    Lives& all = TheLives();
    std::lock_guard<std::mutex> guard(all.mutex);
    auto it = all.byObject.find(receiver);
    if (it != all.byObject.end() && it->second == dead) all.byObject.erase(it);
  });
  return life;
}

// Qt's event queue orders a post before its delivery with locks that ThreadSanitizer
// cannot see, so under it every post and every look at an event also pass through one
// mutex, which makes that order visible. Other builds do not take it.
#if defined(__SANITIZE_THREAD__)
std::mutex& SanitizerEdge() {
  static std::mutex edge;
  return edge;
}
#define TAVIX_SANITIZER_EDGE std::lock_guard<std::mutex> sanitizerEdge(SanitizerEdge())
#else
#define TAVIX_SANITIZER_EDGE static_cast<void>(0)
#endif

}  // namespace

struct AppMessagePost {
  static void Post(QObject* receiver, std::shared_ptr<ReceiverLife> life, uint32_t message, intptr_t wParam,
                   intptr_t lParam, AppMessagePayload payload) {
    auto* event = new AppMessageEvent(message, wParam, lParam, std::move(payload));
    event->receiverLife_ = std::move(life);
    // postEvent takes ownership and is safe from any thread.
    TAVIX_SANITIZER_EDGE;
    QCoreApplication::postEvent(receiver, event);
  }
};

// ---- AppMessagePayload

AppMessagePayload::AppMessagePayload(AppMessagePayload&& other) noexcept
    : value_(std::exchange(other.value_, nullptr)),
      type_(std::exchange(other.type_, nullptr)),
      free_(std::exchange(other.free_, nullptr)) {}

AppMessagePayload& AppMessagePayload::operator=(AppMessagePayload&& other) noexcept {
  if (this != &other) {
    Reset();
    value_ = std::exchange(other.value_, nullptr);
    type_ = std::exchange(other.type_, nullptr);
    free_ = std::exchange(other.free_, nullptr);
  }
  return *this;
}

AppMessagePayload::~AppMessagePayload() { Reset(); }

void AppMessagePayload::Reset() {
  void* value = std::exchange(value_, nullptr);
  void (*release)(void*) = std::exchange(free_, nullptr);
  type_ = nullptr;
  if (value && release) release(value);
}

// ---- AppMessageEvent

AppMessageEvent::AppMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam, AppMessagePayload payload)
    : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam), payload_(std::move(payload)) {}

AppMessageEvent::~AppMessageEvent() {
  if (receiverLife_ && !delivered_ && receiverLife_->destroyed.load(std::memory_order_acquire)) {
    g_droppedDestroyed.fetch_add(1, std::memory_order_relaxed);
  }
}

AppMessageEvent* AppMessageEvent::clone() const { return new AppMessageEvent(message_, wParam_, lParam_); }

QEvent::Type AppMessageEvent::EventType() {
  // Registered once; the initialisation of a local static is thread-safe.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

const AppMessageEvent* AppMessageEvent::From(const QEvent* event) {
  if (!event) return nullptr;
  {
    TAVIX_SANITIZER_EDGE;
  }
  if (event->type() != EventType()) return nullptr;
  const auto* message = static_cast<const AppMessageEvent*>(event);
  message->delivered_ = true;
  return message;
}

AppMessageEvent* AppMessageEvent::From(QEvent* event) {
  return const_cast<AppMessageEvent*>(From(static_cast<const QEvent*>(event)));
}

// ---- Posting

bool PostAppMessage(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam) {
  return PostAppMessage(receiver, message, wParam, lParam, AppMessagePayload());
}

bool PostAppMessage(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam,
                    AppMessagePayload payload) {
  if (!receiver) return false;
  AppMessagePost::Post(receiver, LifeOf(receiver), message, wParam, lParam, std::move(payload));
  return true;
}

void SetMainWindowTarget(QObject* target) {
  // Made before the lock: the hook to destroyed() is connected on the caller's thread.
  std::shared_ptr<ReceiverLife> life = target ? LifeOf(target) : nullptr;
  MainTarget& main = TheMainTarget();
  std::lock_guard<std::mutex> lock(main.mutex);
  if (main.onDestroyed) QObject::disconnect(main.onDestroyed);
  main.object = target;
  main.raw = target;
  main.life = std::move(life);
  main.onDestroyed = {};
  if (!target) return;
  // Runs on the destroying thread; taking the lock waits for a post in flight, and no
  // post starts after it.
  main.onDestroyed = QObject::connect(target, &QObject::destroyed, [target] {
    MainTarget& current = TheMainTarget();
    std::lock_guard<std::mutex> guard(current.mutex);
    if (current.raw != target) return;
    current.object.clear();
    current.raw = nullptr;
    current.life.reset();
  });
}

QObject* MainWindowTarget() {
  MainTarget& main = TheMainTarget();
  std::lock_guard<std::mutex> lock(main.mutex);
  return main.object.data();
}

int PostToMainWindow(uint32_t message, intptr_t wParam, intptr_t lParam) {
  return PostToMainWindow(message, wParam, lParam, AppMessagePayload());
}

int PostToMainWindow(uint32_t message, intptr_t wParam, intptr_t lParam, AppMessagePayload payload) {
  {
    // Posting under the lock: once the target is cleared, no post to it is in flight.
    MainTarget& main = TheMainTarget();
    std::lock_guard<std::mutex> lock(main.mutex);
    if (QObject* target = main.object.data()) {
      AppMessagePost::Post(target, main.life, message, wParam, lParam, std::move(payload));
      return 0;
    }
  }
  payload.Reset();
  g_droppedNoMainWindow.fetch_add(1, std::memory_order_relaxed);
  TAVIX_LOG_WARN("no main window: message " + std::to_string(message) + " dropped");
  return 0;
}

uint64_t AppMessagesDroppedCount() { return g_droppedDestroyed.load(std::memory_order_relaxed); }

uint64_t AppMessagesDroppedNoMainWindowCount() { return g_droppedNoMainWindow.load(std::memory_order_relaxed); }

// ---- Receiving

AppMessageRouter& AppMessageRouter::On(uint32_t message, Handler handler) {
  if (handler) {
    handlers_[message] = std::make_shared<const Handler>(std::move(handler));
  } else {
    handlers_.erase(message);
  }
  return *this;
}

bool AppMessageRouter::Handles(uint32_t message) const { return handlers_.count(message) != 0; }

bool AppMessageRouter::Dispatch(QEvent* event) {
  AppMessageEvent* message = AppMessageEvent::From(event);
  return message && Dispatch(*message);
}

bool AppMessageRouter::Dispatch(AppMessageEvent& message) {
  auto it = handlers_.find(message.message());
  if (it == handlers_.end()) return false;
  // Held for the call: the handler may replace itself.
  std::shared_ptr<const Handler> handler = it->second;
  (*handler)(message);
  return true;
}

AppMessageReceiver::AppMessageReceiver(Handler handler, QObject* parent) : QObject(parent) {
  if (handler) {
    handler_ = [plain = std::move(handler)](AppMessageEvent& message) {
      plain(message.message(), message.wParam(), message.lParam());
    };
  }
}

AppMessageReceiver::AppMessageReceiver(EventHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

AppMessageReceiver::~AppMessageReceiver() = default;

bool AppMessageReceiver::event(QEvent* event) {
  if (AppMessageEvent* message = AppMessageEvent::From(event)) {
    if (handler_) handler_(*message);
    return true;
  }
  return QObject::event(event);
}

}  // namespace tavix::platform
