#pragma once
// The editor panel's base: child controls by id, kept in place on resizing by a map of
// (id, flags) that the derived panel supplies, and every command of its controls passed on
// to the window that hosts it. Enter and Escape do not close it. UI thread only.
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tavix::atlaseditor {

inline constexpr uint32_t AR_SIZE_X = 0x1;
inline constexpr uint32_t AR_SIZE_Y = 0x2;
inline constexpr uint32_t AR_MOVE_X = 0x4;
inline constexpr uint32_t AR_MOVE_Y = 0x8;
inline constexpr uint32_t AR_REPAINT = 0x10;

class CDialogResize : public QWidget {
 public:
  struct ResizeMapEntry {
    int id;
    uint32_t flags;
  };
  struct AfxResizeData {
    int id = 0;
    uint32_t flags = 0;
    QRect rect;
  };

  explicit CDialogResize(QWidget* parent);

  // Names a child control by its id.
  void SetControl(int id, QWidget* control);
  QWidget* GetDlgItem(int id) const;
  // Records the layout of the mapped controls that exist now.
  void InitResize();
  void UpdateLayout(int cx, int cy);
  const std::vector<AfxResizeData>& Layout() const { return layout_; }

  // Commands of the controls (id, code), after the panel's own handling.
  std::function<void(int id, int code)> onCommand;

 protected:
  // Ended by {-1, 0}.
  virtual const ResizeMapEntry* GetResizeMap() const;
  // Called for each command of a control; then onCommand.
  virtual void OnCommand(int id, int code) { (void)id, (void)code; }
  void Command(int id, int code);
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::map<int, QWidget*> controls_;
  std::vector<AfxResizeData> layout_;
  int recordedW_ = 0;
  int recordedH_ = 0;
};

}  // namespace tavix::atlaseditor
