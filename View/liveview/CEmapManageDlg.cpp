/*
 * Connects the map editor to the operator's map file and to the page that displays it. Create
 * makes the editor and its callbacks but loads nothing; ReloadMapControl fills it from the
 * configured paths. A save goes from the editor's text to the file, then to a notice and the log,
 * and last to the page, which reads the file again.
 */
#include "View/liveview/CEmapManageDlg.h"

#include <QMouseEvent>
#include <cstring>

#include "View/liveview/CEmapDlg.h"
#include "View/liveview/EmapDialogFrame.h"
#include "View/liveview/EmapHost.h"
#include "config/CClientConfig.h"
#include "core/IEmapCore.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"

namespace tavix {

namespace {
constexpr int kEmapNoticePlain = 0;
}  // namespace

CEmapManageDlg::CEmapManageDlg(IEmapCore& core, CClientConfig& config, IEmapHost& host, CEmapDlg* page,
                               QWidget* parent)
    : CEmapFrameDialog(kClose, kSizeSwitch, parent), core_(core), config_(config), host_(host), page_(page) {
  setObjectName(QStringLiteral("CEmapManageDlg"));
}

CEmapManageDlg::~CEmapManageDlg() = default;

bool CEmapManageDlg::Create() {
  // Returns early when the editor exists, so its callbacks and frame are set up once.
  if (editor_.Widget() != nullptr) return true;
  BindSkin(skin_, config_.EmapMge.MainSettings, 0, config_.LogoPath);
  if (width() < 64 || height() < 80) resize(900, 640);
  QWidget* control = editor_.Create(this, kEditorId);
  ApplyControlColours(control);
  editor_.onSaveMapXmlData = [this](const std::string& text, int32_t) { SaveMapXml(text); };
  editor_.onDelMap = [this] { OnDelMap(); };
  SetUpEmapFrame(this, control, {kClose, kSizeSwitch}, ResizeInfo());
  FitTitleStrip();
  SetDraggable(true);
  control->show();
  hide();
  return true;
}

void CEmapManageDlg::ReloadMapControl() {
  editor_.SetFileRootPath(JoinPath(config_.EMapImageDir, "LocalDomain"));
  editor_.SetLoginFileName(config_.CurLanguageFilePath, 0);
  editor_.LoadDeviceXML(config_.DeviceFile);
  editor_.LoadMapXML(config_.EMapFile);
}

bool CEmapManageDlg::SaveMapXml(const std::string& text) {
  // The map as the editor gave it, up to a terminator it may have passed along.
  const std::string bytes(text.data(), strnlen(text.data(), text.size()));
  // On failure the operator is told and the page is not reloaded, so it keeps showing the map it
  // has.
  if (!platform::WriteFileAtomically(config_.EMapFile, bytes)) {
    TAVIX_LOG_WARN("e-map file not saved: " + config_.EMapFile);
    host_.PopupNotice(Tr("Prompt:"), Tr("Save failed!") + " " + Tr(config_.EmapMge.Title.Text), kEmapNoticePlain);
    return false;
  }
  const std::string notice = Tr("Save succeed!") + " " + Tr(config_.EmapMge.Title.Text);
  host_.PopupNotice(Tr("Prompt:"), notice, kEmapNoticePlain);
  const int64_t now = platform::WallTime();
  core_.WriteAppLog(0, 2, "", notice, 0, 0, 0, 0, now, now, now);
  // This must follow the write, because the page loads the map from the file and not from the text
  // given here.
  if (page_) page_->ReloadMap();
  return true;
}

void CEmapManageDlg::OnDelMap() {
  // Nothing is written here; the page just loads the configured map file again and marks its
  // items.
  if (page_) page_->ReloadMap();
}

}  // namespace tavix
