#pragma once
// One row of 720 two-minute cells, the single-row form of the schedule bar.
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "controls/configkit/DayCells.h"

namespace tavix::configkit {

class CDayBarWnd : public QWidget {
 public:
  explicit CDayBarWnd(QWidget* parent = nullptr);
  ~CDayBarWnd() override;

  // The range rule of the schedule bar; refused ranges and the empty value change nothing.
  void FillRange(int from, int to, uint32_t value);
  void ClearRange(int from, int to);
  // Every cell, then a redraw.
  void FillAll(uint32_t value);
  void ClearAll();
  int CountValue(uint32_t value) const;
  // The empty value for a cell outside 0..719.
  uint32_t GetCell(int cell) const;
  void SetCaption(const std::string& text, uint32_t colour);
  void SetTickFlag(uint32_t flag) { tickFlag_ = flag; }
  void Redraw();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetRange(int from, int to, uint32_t value);

  std::array<uint32_t, kDayCells> cells_{};
  std::string caption_;
  uint32_t captionColour_ = 0;
  uint32_t tickFlag_ = 1;
};

}  // namespace tavix::configkit
