#pragma once
// Application messages: WM_USER + N numbers posted to windows as Qt events.
// Any thread may post; delivery is FIFO per receiver on the receiver's thread.
#include <QEvent>
#include <QObject>
#include <cstdint>
#include <functional>

#include "platform/Export.h"


namespace tavix::platform {

constexpr uint32_t WM_USER = 0x0400;
// Numbers fixed by the toolkit's controls; the rest join as their senders are built.
constexpr uint32_t WM_SLIDER_POSITION = WM_USER + 108;
constexpr uint32_t WM_NOTIFIER_CLICK = WM_USER + 123;

// The event that carries one application message. Parameters are pointer-sized.
class TAVIX_PLATFORM_API AppMessageEvent : public QEvent {
 public:
  AppMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam);
  ~AppMessageEvent() override;

  static QEvent::Type EventType();
  static const AppMessageEvent* From(const QEvent* event);  // null when not an application message

  uint32_t message() const { return message_; }
  intptr_t wParam() const { return wParam_; }
  intptr_t lParam() const { return lParam_; }

 private:
  uint32_t message_;
  intptr_t wParam_;
  intptr_t lParam_;
};

// Posts a message to a receiver (any thread). Returns false when the receiver is null.
TAVIX_PLATFORM_API bool PostAppMessage(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam);

// The main window target. Set by the main window when it exists, cleared when it goes.
TAVIX_PLATFORM_API void SetMainWindowTarget(QObject* target);
TAVIX_PLATFORM_API QObject* MainWindowTarget();

// Posts to the main window from any thread; dropped with a log line when no main window
// exists. Result 0.
TAVIX_PLATFORM_API int PostToMainWindow(uint32_t message, intptr_t wParam, intptr_t lParam);

// A receiver that hands every application message to a function on its own thread.
// Useful for non-window owners of messages (and for tests).
class TAVIX_PLATFORM_API AppMessageReceiver : public QObject {
 public:
  using Handler = std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)>;
  explicit AppMessageReceiver(Handler handler, QObject* parent = nullptr);
  ~AppMessageReceiver() override;
  bool event(QEvent* event) override;

 private:
  Handler handler_;
};

}  // namespace tavix::platform
