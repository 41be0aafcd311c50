#pragma once
// The default/backup page (dialog 217): restores chosen sections of the device's
// configuration to their defaults, and exports or imports the whole configuration, to and
// from a configuration file written by the control or, on devices that offer it, by the
// device itself from a path handed over. It reads what it needs each time it is shown;
// every device call runs as a task batch.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/DefaultBackupModel.h"

namespace tavix::paramdesk {

class CParamTaskDlg;

class CDefaultBackupPage final : public CParamPage {
 public:
  enum Id : int {
    kPrompt = 549,
    kSelectAll = 6430,
    kFirstSection = 6431,  // 6431 + n: bit n of the restore mask
    kLastSection = 6440,
    kDefault = 269,
    kBackupGroup = 2001,
    kExport = 442,
    kImport = 443,
    kPathLabel = 2002,
    kPath = 604,
    kTitle = 878,
  };
  static constexpr int kDialogId = 217;

  CDefaultBackupPage(QWidget* parent, PageContext context);

  // What a show does: reads the identity record and the function list, then the boxes'
  // states from them and the host's switches.
  void OnShowWindow();
  void OnSectionClicked(int id);
  void OnDefault();
  void OnExport();
  void OnImport();

  const backup::Capabilities& Caps() const { return caps_; }
  const std::string& LastFolder() const { return lastFolder_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  backup::Boxes ReadBoxes() const;
  void ShowBoxes(const backup::Boxes& boxes);
  void SetLastFolder(const std::string& file, bool isFolder);
  // Runs a batch on the control's queue; false when the page has no queue.
  bool RunBatch(CParamTaskDlg& batch);
  void PrefetchRecords();
  // Saves the records read from a file; only those the device took enter the cache.
  bool SendImported(const std::vector<backup::FileRecord>& records);
  void ExportToFile();
  void ImportFromFile();
  void ExportOnDevice();
  void ImportOnDevice();
  // Saves page command 46 with the path; false when the path does not fit or the device refused.
  bool SendPath(const std::string& path, int32_t channel);
  void ShowLost(const char* text);

  backup::Capabilities caps_;
  std::array<uint8_t, backup::kVersionBytes> version_{};
  std::array<uint8_t, 2048> functions_{};
  std::string lastFolder_;
  uint32_t mask_ = 0;
  std::array<char, 512> path_{};
};

}  // namespace tavix::paramdesk
