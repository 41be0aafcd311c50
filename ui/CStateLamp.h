#pragma once
// A two-picture indicator: the on picture while its state is set, else the off picture.
#include <QImage>
#include <QWidget>

namespace tavix {

class CStateLamp : public QWidget {
 public:
  explicit CStateLamp(QWidget* parent = nullptr);
  ~CStateLamp() override;

  // Keeps the rectangle-sized top-left part of each picture and shows the lamp at the
  // rectangle in the parent.
  bool Create(const QImage& on, const QImage& off, const QRect& rect, QWidget* parent);
  void SetState(bool on);
  bool State() const { return on_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage onImage_, offImage_;
  bool on_ = false;
};

}  // namespace tavix
