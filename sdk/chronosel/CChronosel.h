#pragma once
// The day bar control: the 86,400 seconds of a day drawn across its width, with hour ticks
// under the bar and a position mark. Methods carry the dispatch ids of the control's
// contract (ChronoselIds.h) and never fire an event; TimePicked comes only from the
// operator's input:
//  - left click on the control: the mark moves to the second under the pointer;
//  - keys: Left / Right one minute, Page Up / Page Down one hour, Home / End the day's
//    first and last second;
// then TimePicked(hour, minute, second) of the mark.
// Painted runs go into a strip of one colour per pixel of the bar, so drawing costs the
// bar's width whatever the number of runs; a later run paints over an earlier one.
// Marked "no translate" with the run-time class name "CChronoselctrl1".
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "sdk/chronosel/ChronoselExport.h"
#include "sdk/chronosel/ChronoselIds.h"
#include "sdk/chronosel/ChronoselSignal.h"

namespace tavix::chronosel {

// A painted run: seconds start .. end - 1 in a COLORREF (0x00BBGGRR).
struct ChronoselRun {
  int32_t start = 0;
  int32_t end = 0;
  uint32_t colour = 0;
  bool operator==(const ChronoselRun&) const = default;
};

// One method call as the host made it (arguments before clamping).
struct ChronoselCall {
  ChronoselDispid id = ChronoselDispid::Clear;
  int32_t first = 0;
  int32_t second = 0;
  uint32_t colour = 0;
  bool operator==(const ChronoselCall&) const = default;
};

class CHRONOSEL_API CChronosel : public QWidget {
 public:
  explicit CChronosel(QWidget* parent = nullptr);
  ~CChronosel() override;

  // Methods (dispatch id). Seconds are clamped into the day (0 .. 86,400 for a run, 0 ..
  // 86,399 for the mark); a run that is empty after clamping is ignored (0), else 1.
  int32_t PaintRange(int32_t start, int32_t end, uint32_t colour);  // 1
  void Clear();                                                      // 2
  void SetPosition(int32_t second);                                  // 3

  // Event (dispatch id).
  ChronoselSignal<int32_t, int32_t, int32_t> TimePicked;  // 1

  // Hooks for hosts and tests.
  const std::vector<ChronoselRun>& PaintedRuns() const { return runs_; }
  int32_t Mark() const { return mark_; }
  const std::vector<ChronoselCall>& CallLog() const { return calls_; }
  void ClearCallLog() { calls_.clear(); }
  // The bar's rectangle in control pixels, the second under an x of the control, and the
  // colour a bar pixel (0-based from the bar's left) is drawn in (kNoColour: none).
  QRect BarRect() const;
  int32_t SecondAt(int x) const;
  static constexpr uint32_t kNoColour = 0xFFFFFFFFu;
  uint32_t PixelColour(int barX);
  // Live instances in the process (the library may unload at 0).
  static int LiveInstances();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void StripRun(const ChronoselRun& run);
  void EnsureStrip();
  void Pick(int32_t second);

  std::vector<ChronoselRun> runs_;
  std::vector<uint32_t> strip_;  // one colour per bar pixel
  std::vector<ChronoselCall> calls_;
  int32_t mark_ = 0;
};

}  // namespace tavix::chronosel
