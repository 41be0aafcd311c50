/*
 * Styles a centred, word-wrapped label and swaps its text for a translation when given a language
 * file.
 */
#include "controls/hdstubs/CNotAvailableArea.h"

#include "controls/optionhost/model/HostTexts.h"

namespace tavix::hdstubs {

CNotAvailableArea::CNotAvailableArea(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("NotAvailableArea"));
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral(
      "QLabel { background: rgb(24,26,29); color: rgb(200,200,200); font-size: 14px; border: 1px solid rgb(70,74,80); }"));
  setText(QString::fromUtf8(kText));
}

void CNotAvailableArea::SetLanguageFile(const std::string& path) {
  languageFile_ = path;
  // Looks up the fixed English text, not the label's current one, so a second language file still
  // finds the key.
  setText(QString::fromStdString(optionhost::GetHostLangText(path, kText)));
}

}  // namespace tavix::hdstubs
