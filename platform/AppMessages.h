#pragma once
// Application messages: WM_USER + N numbers posted to windows as Qt events.
// Any thread may post; delivery is FIFO per receiver on the receiver's thread.
// A message carries two pointer-sized values and, optionally, one owned record (payload)
// that is freed with the event: after its handler ran, when it is dropped, or when its
// receiver is destroyed before delivery.
#include <QEvent>
#include <QObject>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "platform/Export.h"


namespace tavix::platform {

constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// ---- Message numbers, grouped by receiver ----------------------------------------------
// One number may mean different things to different receivers; each meaning has its own
// name. Within one receiver's group every number is distinct.

// Received by the main window. The handler re-posts some of them, with the same
// parameters, to the panels named.
constexpr uint32_t WM_TREE_DROP_ON_WINDOW = WM_USER + 3;    // tree item tag; target handle (ObjectHandles.h)
constexpr uint32_t WM_ESCAPE_KEY = WM_USER + 106;           // sent, no values: leave full screen
constexpr uint32_t WM_DEVICE_LOGIN_STATE = WM_USER + 107;   // device id; 1 in, 0 out (device tree panel,
                                                            // decoder page, e-map page, record manager,
                                                            // video attribute popup)
constexpr uint32_t WM_ALARM_LINK_ACTION = WM_USER + 110;    // 0; 1 to grow the split mode
constexpr uint32_t WM_EMAP_ALARM = WM_USER + 111;           // alarm type; e-map alarm key
constexpr uint32_t WM_VIDEO_STATE = WM_USER + 112;          // window index; grid state word
constexpr uint32_t WM_CONNECTION_LOST = WM_USER + 113;      // id; 0 device, 1 decoder, 2 decoder server
constexpr uint32_t WM_FREE_DISK_SPACE = WM_USER + 114;      // 0 recording drive, 1 any; 0
constexpr uint32_t WM_DECODER_LOGIN_STATE = WM_USER + 115;  // decoder id; 1 in, 0 out (device tree panel,
                                                            // decoder page)
constexpr uint32_t WM_ALARMS_ARRIVED = WM_USER + 116;       // 0; 0
constexpr uint32_t WM_DECODE_ABILITY = WM_USER + 117;       // decoder id; report byte (decoder page)
constexpr uint32_t WM_TOGGLE_MAXIMISE = WM_USER + 118;      // 0; 0
constexpr uint32_t WM_NOTICE_RECORD = WM_USER + 119;        // notice record; 0
constexpr uint32_t WM_STREAM_STATE = WM_USER + 120;         // channel key; 1 opened, 0 closed (device tree panel)
constexpr uint32_t WM_DEVICE_FOUND = WM_USER + 121;         // 0; 0 (LAN search dialog)
constexpr uint32_t WM_STREAM_EVENT = WM_USER + 122;         // channel key; event kind 1 to 4
constexpr uint32_t WM_NOTIFIER_CLICK = WM_USER + 123;       // from the notification pop-up to its parent:
                                                            // 0; notice kind; payload: copy of the body
                                                            // text (std::string)
constexpr uint32_t WM_DECODER_SERVER_LOGIN_STATE = WM_USER + 124;  // server id; 1 in, 0 out (device tree panel)
constexpr uint32_t WM_ALARM_RECORD_ACTION = WM_USER + 125;  // 0; 1
constexpr uint32_t WM_TRAY_CALLBACK = WM_APP + 100;         // icon id; mouse message
constexpr uint32_t WM_DECODE_CARD_PROGRESS = WM_USER + 1291;  // for the progress dialog: 0 to 200; 0
constexpr uint32_t WM_RECORD_DAY_QUERY = WM_USER + 128;       // for the record manager: playback window;
                                                              // request generation

inline constexpr std::array kMainWindowMessages = {
    WM_TREE_DROP_ON_WINDOW, WM_ESCAPE_KEY,      WM_DEVICE_LOGIN_STATE, WM_ALARM_LINK_ACTION,
    WM_EMAP_ALARM,          WM_VIDEO_STATE,     WM_CONNECTION_LOST,    WM_FREE_DISK_SPACE,
    WM_DECODER_LOGIN_STATE, WM_ALARMS_ARRIVED,  WM_DECODE_ABILITY,     WM_TOGGLE_MAXIMISE,
    WM_NOTICE_RECORD,       WM_STREAM_STATE,    WM_DEVICE_FOUND,       WM_STREAM_EVENT,
    WM_NOTIFIER_CLICK,      WM_DECODER_SERVER_LOGIN_STATE, WM_ALARM_RECORD_ACTION, WM_TRAY_CALLBACK,
    WM_DECODE_CARD_PROGRESS, WM_RECORD_DAY_QUERY,
};

// Received by panels and dialogs of the application (never by the main window).
constexpr uint32_t WM_TREE_DROP_ON_CONTROL = WM_USER + 1;        // parent of the control a tree item is
                                                                 // dropped on: item value; 0
constexpr uint32_t WM_SLIDER_POSITION = WM_USER + 108;           // parent of a skinned or play slider:
                                                                 // slider; position (+0x10000 on leave)
constexpr uint32_t WM_SELECTED_WINDOW_CHANGED = WM_USER + 109;   // PTZ pad, colour panel, video attribute
                                                                 // popup: window (-1 none); 0
constexpr uint32_t WM_ALL_ALARM_OUTPUTS = WM_USER + 126;         // device tree panel: 1 all on, 0 all off
constexpr uint32_t WM_FILE_PLAYBACK_STARTED = WM_USER + 130;     // record manager: playback window; 0
constexpr uint32_t WM_DAY_LINE_DOUBLE_CLICK = WM_USER + 2178;    // record plan dialog: day line id

inline constexpr std::array kDeviceTreePanelMessages = {
    WM_DEVICE_LOGIN_STATE, WM_DECODER_LOGIN_STATE, WM_STREAM_STATE, WM_DECODER_SERVER_LOGIN_STATE,
    WM_ALL_ALARM_OUTPUTS,
};
inline constexpr std::array kDecoderPageMessages = {
    WM_DEVICE_LOGIN_STATE, WM_DECODER_LOGIN_STATE, WM_DECODE_ABILITY,
};
inline constexpr std::array kRecordManagerMessages = {
    WM_DEVICE_LOGIN_STATE, WM_RECORD_DAY_QUERY, WM_FILE_PLAYBACK_STARTED,
};
inline constexpr std::array kColourPanelMessages = {
    WM_SELECTED_WINDOW_CHANGED, WM_SLIDER_POSITION,
};
inline constexpr std::array kVideoAttributePopupMessages = {
    WM_SELECTED_WINDOW_CHANGED, WM_DEVICE_LOGIN_STATE,
};

// Inside the device configuration control (each line names its receiver).
constexpr uint32_t WM_CONFIG_PROGRESS_POS = WM_USER + 50;        // load progress window: position
constexpr uint32_t WM_REGION_GRID_SELECTION = WM_USER + 2222;    // region grid window: index + 1; value
constexpr uint32_t WM_MONTH_PICKED = WM_USER + 2222;             // calendar view, from its month picker:
                                                                 // year; month
constexpr uint32_t WM_PAGE_LOAD = WM_USER + 0x7BFF;              // a page: 0 load and show, 1 node inserted

// Picture viewer: from its zoom slider to the slider's parent (slider id; position).
constexpr uint32_t WM_SLIDER_POSCHANGING = WM_USER + 9425;
constexpr uint32_t WM_SLIDER_POSCHANGED = WM_USER + 9426;

inline constexpr std::array kZoomSliderParentMessages = {
    WM_SLIDER_POSCHANGING, WM_SLIDER_POSCHANGED,
};

// ---- Payload ----------------------------------------------------------------------------

// An owned record of any type that travels with a message. Move-only; frees its record
// when destroyed. The record is read back with the exact type it was stored as.
class TAVIX_PLATFORM_API AppMessagePayload {
 public:
  AppMessagePayload() = default;
  template <typename T>
  explicit AppMessagePayload(std::unique_ptr<T> value) {
    static_assert(!std::is_array_v<T>, "a payload is one object");
    if (value) {
      value_ = value.release();
      type_ = &typeid(T);
      free_ = &Free<T>;
    }
  }
  AppMessagePayload(AppMessagePayload&& other) noexcept;
  AppMessagePayload& operator=(AppMessagePayload&& other) noexcept;
  AppMessagePayload(const AppMessagePayload&) = delete;
  AppMessagePayload& operator=(const AppMessagePayload&) = delete;
  ~AppMessagePayload();

  bool Empty() const { return value_ == nullptr; }
  // The record, still owned here; null when empty or stored as another type.
  template <typename T>
  T* Get() const {
    return Holds<T>() ? static_cast<T*>(value_) : nullptr;
  }
  // Takes the record out; null (and the record stays) when empty or of another type.
  template <typename T>
  std::unique_ptr<T> Take() {
    if (!Holds<T>()) return nullptr;
    T* value = static_cast<T*>(value_);
    value_ = nullptr;
    type_ = nullptr;
    free_ = nullptr;
    return std::unique_ptr<T>(value);
  }
  void Reset();

 private:
  template <typename T>
  bool Holds() const {
    return value_ && *type_ == typeid(T);
  }
  template <typename T>
  static void Free(void* value) {
    delete static_cast<T*>(value);
  }

  void* value_ = nullptr;
  const std::type_info* type_ = nullptr;
  void (*free_)(void*) = nullptr;
};

struct ReceiverLife;  // internal: tells whether a receiver was destroyed

// ---- Event ------------------------------------------------------------------------------

// The event that carries one application message. Parameters are pointer-sized.
class TAVIX_PLATFORM_API AppMessageEvent : public QEvent {
 public:
  AppMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam, AppMessagePayload payload = {});
  // Counts the message as dropped when its receiver was destroyed before it was delivered;
  // frees the payload in any case.
  ~AppMessageEvent() override;
  // A copy has the message and values but no payload.
  AppMessageEvent* clone() const override;

  static QEvent::Type EventType();
  // Null when not an application message. Looking at the event marks it delivered.
  static const AppMessageEvent* From(const QEvent* event);
  static AppMessageEvent* From(QEvent* event);
  static AppMessageEvent* From(std::nullptr_t) { return nullptr; }

  uint32_t message() const { return message_; }
  intptr_t wParam() const { return wParam_; }
  intptr_t lParam() const { return lParam_; }

  bool HasPayload() const { return !payload_.Empty(); }
  // Borrows the payload (freed with the event); null when none or of another type.
  template <typename T>
  T* Payload() const {
    return payload_.Get<T>();
  }
  // Takes the payload over; null when none or of another type.
  template <typename T>
  std::unique_ptr<T> TakePayload() {
    return payload_.Take<T>();
  }

 private:
  friend struct AppMessagePost;

  uint32_t message_;
  intptr_t wParam_;
  intptr_t lParam_;
  AppMessagePayload payload_;
  std::shared_ptr<ReceiverLife> receiverLife_;  // set when posted
  mutable bool delivered_ = false;
};

// ---- Posting ----------------------------------------------------------------------------

// Posts a message to a receiver (any thread). Returns false when the receiver is null
// (the payload is freed). The receiver must not be destroyed while the call runs; once
// it is destroyed, its pending messages are freed and counted, never delivered.
TAVIX_PLATFORM_API bool PostAppMessage(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam);
TAVIX_PLATFORM_API bool PostAppMessage(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam,
                                       AppMessagePayload payload);
template <typename T>
bool PostAppMessage(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam,
                    std::unique_ptr<T> payload) {
  return PostAppMessage(receiver, message, wParam, lParam, AppMessagePayload(std::move(payload)));
}

// The main window target. Set by the main window when it exists, cleared when it goes
// (also cleared by itself when the target is destroyed). Safe against concurrent posts.
TAVIX_PLATFORM_API void SetMainWindowTarget(QObject* target);
// The current target; use the pointer on the target's own thread only.
TAVIX_PLATFORM_API QObject* MainWindowTarget();

// Posts to the main window from any thread; dropped (payload freed, counted) with a log
// line when no main window exists. Result 0.
TAVIX_PLATFORM_API int PostToMainWindow(uint32_t message, intptr_t wParam, intptr_t lParam);
TAVIX_PLATFORM_API int PostToMainWindow(uint32_t message, intptr_t wParam, intptr_t lParam,
                                        AppMessagePayload payload);
template <typename T>
int PostToMainWindow(uint32_t message, intptr_t wParam, intptr_t lParam, std::unique_ptr<T> payload) {
  return PostToMainWindow(message, wParam, lParam, AppMessagePayload(std::move(payload)));
}

// Process-wide counts since start: messages freed undelivered because their receiver was
// destroyed first, and messages dropped because no main window existed.
TAVIX_PLATFORM_API uint64_t AppMessagesDroppedCount();
TAVIX_PLATFORM_API uint64_t AppMessagesDroppedNoMainWindowCount();

// ---- Receiving --------------------------------------------------------------------------

// Handlers per message number, for a window's event() (used on the window's thread):
//   bool event(QEvent* e) override { return router_.Dispatch(e) || QWidget::event(e); }
class TAVIX_PLATFORM_API AppMessageRouter {
 public:
  using Handler = std::function<void(AppMessageEvent& message)>;

  // Sets the handler of one number, replacing an earlier one.
  AppMessageRouter& On(uint32_t message, Handler handler);
  bool Handles(uint32_t message) const;
  // True when the event is an application message with a handler (which has run); false
  // for any other event or number, so the caller passes it on.
  bool Dispatch(QEvent* event);
  bool Dispatch(AppMessageEvent& message);

 private:
  std::unordered_map<uint32_t, std::shared_ptr<const Handler>> handlers_;
};

// A receiver that hands every application message to a function on its own thread.
// Useful for non-window owners of messages (and for tests).
class TAVIX_PLATFORM_API AppMessageReceiver : public QObject {
 public:
  using Handler = std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)>;
  using EventHandler = std::function<void(AppMessageEvent& message)>;
  explicit AppMessageReceiver(Handler handler, QObject* parent = nullptr);
  explicit AppMessageReceiver(EventHandler handler, QObject* parent = nullptr);
  ~AppMessageReceiver() override;
  bool event(QEvent* event) override;

 private:
  EventHandler handler_;
};

}  // namespace tavix::platform
