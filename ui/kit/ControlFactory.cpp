/*
 * Makes controls by class id and supplies the behaviour that control handles share. Creation first
 * looks in a table of in-process creators, then asks the component registry for a class object,
 * and both paths end in the same test that the handle has a widget. The table is guarded by a
 * mutex and reached through a process slot. Creating a control and delivering an event require the
 * UI thread, while the registration functions take just the lock.
 */
#include "ui/kit/ControlFactory.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>
#include <QWidget>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "platform/Log.h"
#include "platform/ProcessSlots.h"
#include "platform/com/ControlRegistration.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::ui {

namespace {

// Upper case without braces: "{a-b}" and "A-B" name the same class.
std::string ClassKey(const std::string& classId) {
  std::string key;
  for (char c : classId) {
    // Blanks are dropped as well, so an id made of nothing but braces and blanks gives an empty
    // key, which RegisterControlClass refuses.
    if (c == '{' || c == '}' || std::isspace(static_cast<unsigned char>(c))) continue;
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, ControlCreator> creators;
  std::set<std::string> reportedMissing;  // classes whose absence was logged
};

Registry& TheRegistry() {
  // Runs once, on first use. If the slot already holds another module's registry, the candidate is
  // deleted and the held one is used, so both modules see the same creators.
  static Registry* registry = [] {
    auto* candidate = new Registry;
    void* held = platform::ClaimProcessSlot(platform::ProcessSlot::ControlClasses, candidate);
    if (held != candidate) delete candidate;
    return static_cast<Registry*>(held);
  }();
  return *registry;
}

}  // namespace

int64_t ControlInt(const ControlValue& value, int64_t fallback) {
  const int64_t* v = std::get_if<int64_t>(&value);
  return v ? *v : fallback;
}

std::string ControlText(const ControlValue& value) {
  const std::string* v = std::get_if<std::string>(&value);
  return v ? *v : std::string();
}

bool OnUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

ControlHandle::~ControlHandle() { sink_ = nullptr; }

// Without an override no name resolves, so CallByName refuses whatever name it is given.
int ControlHandle::DispatchIdOf(const std::string&) const { return com::kDISPID_UNKNOWN; }

bool ControlHandle::CallByName(const std::string& name, const ControlArgs& args, ControlValue* result) {
  const int id = DispatchIdOf(name);
  if (id == com::kDISPID_UNKNOWN) {
    SetLastResult(com::kDISP_E_MEMBERNOTFOUND);
    TAVIX_LOG_WARN("control call refused: no member \"" + name + "\" (" + com::HexResult(LastResult()) + ")");
    return false;
  }
  return Call(id, args, result);
}

void ControlHandle::FireEvent(int dispatchId, const ControlArgs& args) const {
  if (!sink_) return;
  if (!OnUiThread()) {
    TAVIX_LOG_WARN("control event " + std::to_string(dispatchId) + " dropped: fired off the UI thread (" +
                   com::HexResult(com::kRPC_E_WRONG_THREAD) + ")");
    return;
  }
  // A copy: the handler may replace or clear the sink while it runs.
  const EventSink sink = sink_;
  sink(dispatchId, args);
}

bool RegisterControlClass(const std::string& classId, ControlCreator creator) {
  const std::string key = ClassKey(classId);
  // An empty std::function would throw when called, so it is turned away before it reaches the
  // table.
  if (key.empty() || !creator) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.creators[key] = std::move(creator);
  // Forgets an earlier report, so a failure of the new creator is logged once more.
  registry.reportedMissing.erase(key);
  return true;
}

bool UnregisterControlClass(const std::string& classId) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const std::string key = ClassKey(classId);
  registry.reportedMissing.erase(key);
  return registry.creators.erase(key) != 0;
}

bool IsControlClassRegistered(const std::string& classId) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.creators.count(ClassKey(classId)) != 0;
}

std::unique_ptr<ControlHandle> CreateControlByClassId(const std::string& classId, QWidget* parent) {
  Registry& registry = TheRegistry();
  const std::string key = ClassKey(classId);
  std::unique_ptr<ControlHandle> handle;
  std::string reason;
  if (!OnUiThread()) {
    TAVIX_LOG_WARN("control class " + classId + " not made off the UI thread (" +
                   com::HexResult(com::kRPC_E_WRONG_THREAD) + ")");
    return nullptr;
  }
  // The creator is copied out and run after the lock is released: it may register classes or
  // create further controls, and the mutex is not recursive.
  ControlCreator creator;
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (auto it = registry.creators.find(key); it != registry.creators.end()) creator = it->second;
  }
  // A registered creator has the last word: when it returns null, the component registry is not
  // tried.
  if (creator) {
    handle = creator(parent);
    if (!handle) reason = "its creator made none";
  } else {
    void* object = nullptr;
    // The key is the bare upper-case id, so the braces are put back: "a-b" is looked up as
    // "{A-B}".
    const int32_t result = com::GetClassObject("{" + key + "}", com::kControlFactoryInterface, &object, &reason);
    if (result == com::kS_OK) {
      handle.reset(static_cast<IControlFactory*>(object)->CreateControl(parent));
      if (!handle) reason = "its class object made none";
    } else {
      reason += " (" + com::HexResult(result) + ")";
    }
  }
  // A handle without a widget counts as a failure on either path. ControlHost uses the widget
  // straight after creation without testing it.
  if (handle && handle->Widget() == nullptr) {
    handle.reset();
    reason = "it made no window";
  }
  if (!handle) {
    std::lock_guard<std::mutex> lock(registry.mutex);
    // insert reports true the first time a key is added, which limits the warning to one per class
    // however the id is spelled.
    if (registry.reportedMissing.insert(key).second) {
      TAVIX_LOG_WARN("control class " + classId + " is not installed: " + reason);
    }
  }
  return handle;
}

QWidget* NotInstalledArea(QWidget* parent) {
  auto* area = new QLabel(parent);
  area->setObjectName("NotInstalledArea");
  area->setText(QString::fromStdString(CInitLanguage::GetInstance()->GetString("Control not installed")));
  area->setAlignment(Qt::AlignCenter);
  area->setWordWrap(true);
  area->setAutoFillBackground(true);
  area->setStyleSheet("QLabel { background: rgb(24,26,29); color: rgb(200,200,200); font-size: 14px; border: 1px solid rgb(70,74,80); }");
  return area;
}

}  // namespace tavix::ui
