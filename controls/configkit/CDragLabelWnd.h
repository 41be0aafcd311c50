#pragma once
// An area in which the operator drags a text label to choose where a title sits on the
// picture. The label keeps its size and cannot leave the area.
#include <QRect>
#include <QWidget>
#include <string>

class QLabel;

namespace tavix::configkit {

class CDragLabelWnd : public QWidget {
 public:
  static constexpr int kLabelId = 6456;
  static constexpr uint32_t kAreaColour = 0xFF6464;  // RGB(100, 100, 255)

  explicit CDragLabelWnd(QWidget* parent = nullptr);
  ~CDragLabelWnd() override;

  // The label's rectangle (its size and its place in the area) and text; call before the
  // window is shown.
  void SetLabel(const QRect& rect, const std::string& text);
  // The label's current rectangle in client coordinates.
  int GetLabelRect(QRect* rect) const;
  QLabel* Label() const { return label_; }
  bool IsDragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Press(QPoint p);
  void Drag(QPoint p);

  QRect labelRect_{0, 0, 200, 30};  // left, top, right, bottom as given
  std::string text_ = "2008-12-31 00:00:00";
  QRect current_;
  QLabel* label_ = nullptr;
  bool dragging_ = false;
  QPoint grab_;
};

}  // namespace tavix::configkit
