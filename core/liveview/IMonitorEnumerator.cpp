/*
 * Lists the application's screens other than the primary one and tells a handler when the set or
 * its layout changes. Each enumeration reads the screens afresh and drops repeated ids; nothing is
 * cached. Setting a handler replaces the earlier one and its Qt connections, which are kept so
 * that they can be cut later. The handler gets no details, so its owner has to enumerate again.
 */
#include "core/liveview/IMonitorEnumerator.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <set>

namespace tavix {

std::vector<ExtScreenDisplay> DistinctDisplays(std::vector<ExtScreenDisplay> displays) {
  std::vector<ExtScreenDisplay> out;
  std::set<std::string> seen;
  for (ExtScreenDisplay& d : displays) {
    // The set copies the id before the entry is moved away. Ids A, B, A give A, B.
    if (seen.insert(d.id).second) out.push_back(std::move(d));
  }
  return out;
}

namespace {

class ScreenMonitorEnumerator : public IMonitorEnumerator {
 public:
  // The connected lambdas hold this object's address, so they must be cut before it goes.
  ~ScreenMonitorEnumerator() override { Disconnect(); }

  std::vector<ExtScreenDisplay> EnumExtraMonitors() override {
    std::vector<ExtScreenDisplay> out;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen == nullptr || screen == primary) continue;
      ExtScreenDisplay d;
      d.id = screen->name().toStdString();
      d.name = (screen->manufacturer() + QLatin1Char(' ') + screen->model()).trimmed().toStdString();
      const QRect g = screen->geometry();
      // Right and bottom lie one past the last pixel: x 1920 with width 1920 gives right 3840, so
      // Width() is 1920 again.
      d.rect = {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
      out.push_back(std::move(d));
    }
    return DistinctDisplays(std::move(out));
  }

  void SetChangeHandler(std::function<void()> handler) override {
    // Without this a second call would leave the old connections in place and fire the new handler
    // twice per change. An empty handler just ends the watching.
    Disconnect();
    handler_ = std::move(handler);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || !handler_) return;
    auto watch = [this](QScreen* screen) {
      connections_.push_back(QObject::connect(screen, &QScreen::geometryChanged, [this] { Fire(); }));
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connections_.push_back(QObject::connect(app, &QGuiApplication::screenAdded, [this, watch](QScreen* s) {
      // A screen attached later needs its own geometry connection, or its moves would go
      // unnoticed.
      watch(s);
      Fire();
    }));
    connections_.push_back(QObject::connect(app, &QGuiApplication::screenRemoved, [this] { Fire(); }));
    connections_.push_back(QObject::connect(app, &QGuiApplication::primaryScreenChanged, [this] { Fire(); }));
  }

 private:
  void Fire() {
    if (handler_) handler_();
  }
  void Disconnect() {
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    connections_.clear();
  }

  std::function<void()> handler_;
  std::vector<QMetaObject::Connection> connections_;  // UI thread
};

}  // namespace

std::unique_ptr<IMonitorEnumerator> MakeScreenMonitorEnumerator() {
  return std::make_unique<ScreenMonitorEnumerator>();
}

}  // namespace tavix
