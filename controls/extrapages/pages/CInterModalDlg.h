#pragma once
// A small dialog of a page that reads or writes device data for it: a captioned pop-up
// over the page, run through the modal seam. Like every page it loads when shown;
// Escape and the title bar's close end it without saving.
#include <QDialog>

#include "controls/extrapages/CInterPageDlg.h"

class QKeyEvent;

namespace tavix::extrapages {

// Makes a page a captioned pop-up over its parent (title, system menu, close button).
void MakeCaptionedPopup(QWidget* page);

class CInterModalDlg : public CInterPageDlg {
 public:
  CInterModalDlg(const ui::DialogTemplate& dialogTemplate, int dialogId, CExtrapagesCtrl* control, QWidget* parent);

  // Runs the dialog; QDialog::Accepted when it ended with OK.
  int DoModal();

 protected:
  void EndOk() { done(QDialog::Accepted); }
  void reject() override { done(QDialog::Rejected); }
  void keyPressEvent(QKeyEvent* event) override;
  // "Operation failed!" captioned "Error!", translated.
  void ShowOperationFailed();
};

}  // namespace tavix::extrapages
