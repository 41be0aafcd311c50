#pragma once
// "Calendar": the operator marks days of the twelve months. The caller's block is twelve
// 32-bit masks (January first, bit d - 1 for day d), written back only on OK.
#include <QDate>
#include <array>
#include <cstdint>

#include "ui/kit/CTemplateDialog.h"

namespace tavix::configkit {

class CCalendarView;

class CCalendarDlg : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 352;
  static constexpr int kViewId = 0xFFFF;
  using Block = std::array<uint32_t, 12>;
  static_assert(sizeof(Block) == 48);

  static ui::DialogTemplate Template();

  // today: the date the calendar opens on.
  explicit CCalendarDlg(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
  ~CCalendarDlg() override;

  // Keeps the block's address and shows a copy of its masks; before DoModal.
  void SetData(Block* block);
  // Through the modal seam; IDOK or IDCANCEL.
  int DoModal();
  CCalendarView* View() const { return view_; }

 protected:
  void OnCommand(int id, int code) override;

 private:
  CCalendarView* view_ = nullptr;
  Block* block_ = nullptr;
  Block working_{};
};

}  // namespace tavix::configkit
