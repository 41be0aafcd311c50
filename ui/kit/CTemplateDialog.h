#pragma once
// A dialog built from a template: its size in dialog units, its caption translated, its
// controls as direct children with id-based access.
#include <QDialog>

#include "ui/kit/CDialogControls.h"
#include "ui/kit/DialogTemplate.h"

namespace tavix::ui {

class CTemplateDialog : public QDialog, public CDialogControls {
 public:
  explicit CTemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
  ~CTemplateDialog() override;

 protected:
  // Notifications of the controls. The default closes the dialog on a click of the
  // buttons with the ids IDOK (accept) and IDCANCEL (reject).
  virtual void OnCommand(int id, int code);
};

}  // namespace tavix::ui
