/*
 * Builds a modeless, initially hidden placeholder dialog with a bold heading over one wrapped line
 * of text.
 */
#include "ui/NotBuiltYetDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/base/CInitLanguage.h"

namespace tavix {

NotBuiltYetDlg::NotBuiltYetDlg(const std::string& className, const std::string& title, int templateId,
                               QWidget* parent)
    : QDialog(parent), templateId_(templateId) {
  // The class name is kept only as the object name, which ClassName() reads back.
  setObjectName(QString::fromStdString(className));
  setWindowTitle(QString::fromStdString(Tr(title)));
  setModal(false);
  setStyleSheet(
      "QDialog { background: rgb(34,37,41); }"
      "QLabel { color: rgb(220,220,220); font-size: 14px; }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  auto* heading = new QLabel(QString::fromStdString(Tr(title)), this);
  heading->setObjectName("NotBuiltYetTitle");
  heading->setStyleSheet("QLabel { font-weight: bold; font-size: 16px; }");
  // The label is kept because Line() reads the text from it; the dialog is its parent and deletes
  // it.
  line_ = new QLabel(QString::fromStdString(Tr(kLine)), this);
  line_->setObjectName("NotBuiltYetLine");
  line_->setWordWrap(true);
  layout->addWidget(heading);
  layout->addSpacing(8);
  layout->addWidget(line_);
  // The stretch takes the spare height, so the texts stay at the top when the window grows.
  layout->addStretch(1);
  resize(420, 160);
  hide();
}

std::string NotBuiltYetDlg::Line() const { return line_->text().toStdString(); }

}  // namespace tavix
