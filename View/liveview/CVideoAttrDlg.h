#pragma once
// The video attribute popup (template 265) as the grid host drives it: made on first use,
// filled from a main window's record, brought back, and told of selection changes. This
// stand-in shows nothing; it keeps what it was asked so that the grid's path runs and can
// be checked. The popup itself replaces it.
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

class QWidget;

namespace tavix {

class CClientCore;

class CVideoAttrDlg {
 public:
  static constexpr int kTemplateId = 265;

  CVideoAttrDlg();
  virtual ~CVideoAttrDlg();
  CVideoAttrDlg(const CVideoAttrDlg&) = delete;
  CVideoAttrDlg& operator=(const CVideoAttrDlg&) = delete;

  // Makes the window once; true when it exists (also when it existed already).
  virtual bool Create(QWidget* parent);
  bool IsCreated() const { return receiver_ != nullptr; }
  // Fills the five facts from the main window's record; false for a window the core
  // refuses.
  virtual bool Fill(CClientCore& core, int window);
  // Hides the window and shows it again (brings it to the front).
  virtual void ShowAgain();
  virtual void Destroy();
  // Where the selection messages go; null before Create.
  QObject* Receiver() const { return receiver_.get(); }

  // What the stand-in was asked.
  int filledWindow = -1;
  int fills = 0;
  int showings = 0;
  int selectedWindow = -1;   // the last WM_USER + 109
  int selectionMessages = 0;

 private:
  std::unique_ptr<QObject> receiver_;
};

}  // namespace tavix
