#pragma once
// The base of every skinned dialog, bar and panel: a template dialog without a frame that
// binds a bitmap set once and then carries what each window would otherwise repeat:
//  - the look: the set's four pictures, the window size and the controls the set makes,
//    the background painted through the set, the window cut to the skin's key colour;
//  - the colours: every edit, list and combo shows the skin's Ctl_TextColor on its
//    Ctl_BackColor, in every state;
//  - the controls' clicks: each tagged button the set made reaches OnCommand with its id;
//  - message boxes through the modal seam, captioned with the translated "Tavix".
// Enter, Escape and a close request of the window system end nothing: they call OnOK and
// OnCancel, which do nothing here; a dialog ends only through EndDialog. A draggable
// dialog moves with the left button held anywhere on its background. A dialog with a
// resizable title strip (SetResizableTitleStrip) lays its windows out on every resize, has
// rounded corners and switches size on a double click in its title strip.
#include <QMargins>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/CWndResizeInfo.h"
#include "ui/base/ParseText.h"
#include "ui/kit/CTemplateDialog.h"

class QCloseEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

namespace tavix {

class CLoadBmp;
struct SkinMainSettings;

class CSkinDialog : public ui::CTemplateDialog {
 public:
  explicit CSkinDialog(const ui::DialogTemplate& dialogTemplate = {}, QWidget* parent = nullptr);
  ~CSkinDialog() override;

  // Gives the whole program the skin's control colours, so that lists, drop-down lists,
  // pickers and message boxes inside the skinned windows match them.
  static void ApplyProgramPalette(const SkinMainSettings& settings);

  // Ends a modal run with the result (IDOK, IDCANCEL, ...).
  void EndDialog(int result);

  // The layout list of the resizable title strip, recorded for the base size.
  CWndResizeInfo& ResizeInfo() { return titleStrip_; }
  bool IsMaximized() const { return titleStrip_.maximized != 0; }
  // Switches between the work area and the remembered rectangle; no dragging while
  // maximised.
  void ToggleSize();

  // The bound set (null before BindSkin) and the skin's control colours.
  CLoadBmp* Skin() const { return skin_; }
  COLORREF CtlTextColor() const { return textColour_; }
  COLORREF CtlBackColor() const { return backColour_; }

 protected:
  // Binds the set to this dialog: loads the four pictures (a missing one is reported with
  // the translated "Load background image [FilePath] failed!" under "System Prompt", and
  // the dialog opens all the same), sizes the dialog, lets the set make its controls, then
  // wires their clicks, colours them and cuts the window to the key colour (when the skin
  // names one and the picture shows it).
  void BindSkin(CLoadBmp& skin, const SkinMainSettings& settings, int titleMode = 0, const std::string& logo = {});
  // BindSkin for a template smaller than the skin's window: the template's controls keep
  // their size and are centred in the window, and the window is centred on its screen.
  void BindSkinCentred(CLoadBmp& skin, const SkinMainSettings& settings);
  // Colours one more control (made after BindSkin) as BindSkin colours the set's controls.
  void ApplyControlColours(QWidget* control) const;
  // Wires a button made after BindSkin to OnCommand under its control id.
  void WireButton(QWidget* button);

  // A message box through the modal seam, captioned with the translated "Tavix".
  int ShowMessage(const std::string& text, uint32_t type);

  // Enter and Escape; the window system's close request calls OnCancel too.
  virtual void OnOK();
  virtual void OnCancel();
  // Clicks of the buttons the set made (code CDialogControls::kClicked). The base ends
  // nothing.
  void OnCommand(int id, int code) override;

  void SetDraggable(bool draggable) { draggable_ = draggable; }
  // A press drags the window only this close to its edges (top, left, bottom, right in
  // pixels); without margins anywhere on its surface.
  void SetDragMargins(int top, int left, int bottom, int right) { dragMargins_ = QMargins(left, top, right, bottom); }
  // Recuts the window to the key colour from what the background paints now.
  void Reshape();

  // Gives the dialog the resizable title strip: each resize moves the windows of
  // ResizeInfo() for the new size (once its base size is set), then calls LayOutInside, then
  // cuts the window to corners of the radius; a left double click in the title strip
  // (InTitleStrip) calls ToggleSize.
  void SetResizableTitleStrip(double cornerRadius) { titleStripRadius_ = cornerRadius; }
  // What the dialog lays out itself on a resize with the title strip, after the layout list.
  virtual void LayOutInside() {}
  // What each resize does with the title strip, for the present size.
  void FitTitleStrip();

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A window without a title takes the text of its title strip, so that the window
  // manager and the task bar name it.
  void showEvent(QShowEvent* event) override;

 private:
  CLoadBmp* skin_ = nullptr;
  COLORREF textColour_ = 0;
  COLORREF backColour_ = 0;
  std::optional<COLORREF> key_;  // the key colour cut out of the window
  bool draggable_ = false;
  std::optional<QPoint> dragOffset_;  // pointer minus window position while dragged
  std::optional<QMargins> dragMargins_;
  CWndResizeInfo titleStrip_;
  std::optional<double> titleStripRadius_;  // set: the resizable title strip is on
};

}  // namespace tavix
