#include "ui/kit/ControlFactory.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::ui {

namespace {

// Upper case without braces: "{a-b}" and "A-B" name the same class.
std::string ClassKey(const std::string& classId) {
  std::string key;
  for (char c : classId) {
    if (c == '{' || c == '}' || std::isspace(static_cast<unsigned char>(c))) continue;
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

struct Registry {
  std::map<std::string, ControlCreator> creators;
  std::set<std::string> reportedMissing;  // classes whose absence was logged
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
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

ControlHandle::~ControlHandle() = default;

void ControlHandle::FireEvent(int dispatchId, const ControlArgs& args) const {
  if (sink_) sink_(dispatchId, args);
}

bool RegisterControlClass(const std::string& classId, ControlCreator creator) {
  const std::string key = ClassKey(classId);
  if (key.empty() || !creator) return false;
  Registry& registry = TheRegistry();
  registry.creators[key] = std::move(creator);
  registry.reportedMissing.erase(key);
  return true;
}

bool UnregisterControlClass(const std::string& classId) {
  return TheRegistry().creators.erase(ClassKey(classId)) != 0;
}

bool IsControlClassRegistered(const std::string& classId) {
  return TheRegistry().creators.count(ClassKey(classId)) != 0;
}

std::unique_ptr<ControlHandle> CreateControlByClassId(const std::string& classId, QWidget* parent) {
  Registry& registry = TheRegistry();
  const std::string key = ClassKey(classId);
  std::unique_ptr<ControlHandle> handle;
  if (auto it = registry.creators.find(key); it != registry.creators.end()) handle = it->second(parent);
  if (handle && handle->Widget() == nullptr) handle.reset();
  if (!handle && registry.reportedMissing.insert(key).second) {
    TAVIX_LOG_WARN("control class " + classId + " is not installed");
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
