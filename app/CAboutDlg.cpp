/*
 * Shows the about box with the program's name, version and legal notice. OnInitDialog builds the
 * texts from the configuration and the translations, keeps them in members and puts a form suited
 * to labels in the controls. The constructor calls it once and Run calls it again before the modal
 * loop, so a dialog shown again has current texts.
 */
#include "app/CAboutDlg.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <cstdio>

#include "config/CClientConfig.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/kit/ModalService.h"

#ifndef TAVIX_VERSION_MAJOR
#define TAVIX_VERSION_MAJOR 0
#endif
#ifndef TAVIX_VERSION_MINOR
#define TAVIX_VERSION_MINOR 0
#endif
// Two steps are needed because # does not expand its argument: the outer macro expands the version
// number first. A major version of 3 gives "3"; one step alone would give the macro's name.
#define TAVIX_ABOUT_TEXT(x) #x
#define TAVIX_ABOUT_STRING(x) TAVIX_ABOUT_TEXT(x)

namespace tavix {

namespace {

// The program file's version marker (GetFileVersionString finds it in the file).
[[gnu::used]] const char kFileVersionMarker[] =
    "TAVIX_FILE_VERSION=" TAVIX_ABOUT_STRING(TAVIX_VERSION_MAJOR) "." TAVIX_ABOUT_STRING(TAVIX_VERSION_MINOR);

constexpr const char* kLegalNotice =
    "This program is protected by copyright law. Copying or distributing it, or any part of it, "
    "without permission is not allowed.";

ui::DialogTemplate AboutTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "About";
  t.cx = 270;
  t.cy = 84;
  t.controls = {
      {CAboutDlg::kIconId, CtrlKind::Picture, "", 11, 12, 21, 20, 0},
      {CAboutDlg::kNameText, CtrlKind::Static, "", 42, 10, 162, 26, CtrlStyle::NoTranslate},
      {CAboutDlg::kNoticeText, CtrlKind::Static, "", 42, 42, 218, 34, CtrlStyle::NoTranslate},
      {platform::IDOK, CtrlKind::DefPushButton, "OK", 212, 10, 48, 14, 0},
  };
  return t;
}

// What a label shows of a text with a line break and a tab.
QString LabelText(const std::string& text) {
  // The line break and tab of the name text become a new line indented by four spaces.
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
  return shown;
}

}  // namespace

// config is kept by reference and read again by Run, so it must outlive the dialog.
CAboutDlg::CAboutDlg(const CClientConfig& config, QWidget* parent)
    : ui::CTemplateDialog(AboutTemplate(), parent), config_(config) {
  setObjectName(QStringLiteral("CAboutDlg"));
  OnInitDialog();
}

CAboutDlg::~CAboutDlg() = default;

std::string CAboutDlg::ProgramVersionText() {
  std::string version = GetFileVersionString(GetModulePath());
  if (version.empty()) {
    char text[32];
    // The minor version is padded to two digits: 3 and 7 give "3.07".
    std::snprintf(text, sizeof text, "%d.%02d", TAVIX_VERSION_MAJOR, TAVIX_VERSION_MINOR);
    version = text;
  }
  return version;
}

void CAboutDlg::OnInitDialog() {
  setWindowTitle(QString::fromStdString(Tr("About") + " " + Tr(config_.Tavix_ShortName) + " " + config_.Version));
  nameText_ = Tr(config_.Tavix_FullName) + "\r\n\t[" + Tr("Ver") + ":" + ProgramVersionText() + ";" + Tr("Date") +
              ":" + config_.VersionDate + "]";
  noticeText_ = Tr(kLegalNotice);
  if (auto* name = Item<QLabel>(kNameText)) name->setText(LabelText(nameText_));
  if (auto* notice = Item<QLabel>(kNoticeText)) notice->setText(LabelText(noticeText_));
  if (auto* icon = Item<QLabel>(kIconId)) {
    QPixmap picture(QString::fromStdString(platform::FindShippedFile("icon_141.png")));
    // A null pixmap means the shipped icon could not be loaded; the style's information icon takes
    // its place.
    if (picture.isNull()) picture = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    icon->setPixmap(picture);
  }
}

int CAboutDlg::Run() {
  OnInitDialog();
  return ui::RunModalDialog(this);
}

}  // namespace tavix
