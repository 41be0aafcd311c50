#pragma once
// A records page listing jobs: a group box around a checkable report list, a Stop button
// under it and a one-second timer. The pages keep their own rows, columns and Stop.
#include <QTimer>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "View/records/RecordPages.h"
#include "ui/CWndResizeInfo.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix {

namespace ui {
class ReportListView;
}

class CJobListDlg : public ui::CTemplateDialog, public IRecordPage {
 public:
  static constexpr int kTimerMs = 1000;

  // What differs between the pages' frames.
  struct Shape {
    const char* objectName;
    int templateId;
    const char* caption;
    const char* groupText;
    int groupId;
    int listId;
    int stopId;
  };
  struct Heading {
    const char* text;
    int width;
  };

  ~CJobListDlg() override;

  QWidget* Window() override { return this; }

  // One tick of the timer.
  virtual void OnTimer() = 0;
  // Stop: cancels the checked rows' jobs after the operator agrees.
  virtual void OnStop() = 0;

  ui::ReportListView* List() const { return list_; }
  const QTimer& Timer() const { return timer_; }

 protected:
  CJobListDlg(const Shape& shape, std::initializer_list<Heading> headings, QWidget* parent);

  // The row whose item data is id, or -1.
  int FindRow(int32_t id) const;
  // The item data of the checked rows, top to bottom.
  std::vector<int32_t> CheckedIds() const;
  // Tells the operator that no row is checked.
  void ShowNothingChecked();

  void OnCommand(int id, int code) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override {}
  void accept() override {}

  ui::ReportListView* list_ = nullptr;
  QTimer timer_;

 private:
  int stopId_;
  CWndResizeInfo layout_;
};

}  // namespace tavix
