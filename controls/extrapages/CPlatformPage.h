#pragma once
// The platform access page: a PlatformPageSpec run on the control's page base. Every
// showing and Refresh read the record (command 16, the type as the channel) and show it;
// Save takes the controls into the working record over what was read, sends it and, as
// the page's PlatformPageSpec says, waits 2000 ms and reads again. Save is possible only
// once a read worked: nothing is ever sent over bytes the device did not give.
#include <QObject>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/PlatformPageSpec.h"
#include "ui/kit/RecordRunner.h"

class QEvent;

namespace tavix::extrapages {

class CPlatformPage : public CInterPageDlg {
 public:
  CPlatformPage(PlatformPageSpec spec, CExtrapagesCtrl* control, QWidget* parent);
  ~CPlatformPage() override;

  const PlatformPageSpec& Spec() const { return spec_; }
  // The working record: what was read (decoded), with the entries stored so far.
  const ui::RecordBytes& Record() const { return runner_.Loaded(); }
  // The bytes of the last read that worked (empty before).
  const std::vector<uint8_t>& LastRead() const { return lastRead_; }
  bool ReadDone() const { return readDone_; }
  // The entry the per-entry fields show (0-based), and the entries offered.
  size_t Entry() const { return *spec_.current; }
  int EntriesOffered() const { return offered_; }

  // Refresh: reads and shows; false when the read failed (the controls keep what they
  // showed).
  bool Read();
  // Save: true when the host took the record.
  bool Save();
  // Shows the working record's fields again.
  void ShowFields() { runner_.Show(); }
  // Stores the shown values into the working record (the first refused value: its prompt,
  // false, nothing stored).
  bool StoreShown();
  // Takes a working record as the page's (after a hook changed it) and shows it.
  void TakeRecord(const ui::RecordBytes& working);
  // Selects the entry (0-based), storing the shown one first; false when refused.
  bool SelectEntry(int entry);

  std::string Tr(const std::string& text) const;

 protected:
  void Load() override { Read(); }
  void OnCommand(int id, int code) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillLists();
  void FillEntries();
  void ApplyClamp(const PlatformPageSpec::Clamp& clamp);
  void SaveFailed();

  // The controls' notifications are not the operator's until the page is made.
  bool filling_ = true;
  bool readDone_ = false;
  int offered_ = 0;
  PlatformPageSpec spec_;
  ui::RecordRunner runner_;
  std::vector<uint8_t> lastRead_;
};

}  // namespace tavix::extrapages
