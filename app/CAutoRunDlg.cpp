#include "app/CAutoRunDlg.h"

#include "app/IAutoRunCore.h"

namespace tavix {

struct CAutoRunDlg::Jobs {};

CAutoRunDlg::CAutoRunDlg(IAutoRunCore& core, CClientConfig& config, QWidget* parent)
    : QWidget(parent), core_(core), config_(config), jobs_(std::make_unique<Jobs>()) {}
CAutoRunDlg::~CAutoRunDlg() { StopAllJobs(); }
bool CAutoRunDlg::Create() { return true; }
int CAutoRunDlg::QueueDeviceLogin(const DeviceInfo&) { return 0; }
int CAutoRunDlg::QueueDeviceLoginRetry(const DeviceInfo&) { return 0; }
int CAutoRunDlg::QueueNvdLogin(const NvdDeviceInfo&) { return 0; }
int CAutoRunDlg::QueueVORNLogin(const VornServerInfo&) { return 0; }
int CAutoRunDlg::QueueTimeSync(int) { return 0; }
void CAutoRunDlg::StartFileBackup() {}
void CAutoRunDlg::FillStartupQueues() {}
void CAutoRunDlg::StartDeviceLoginWorker() {}
void CAutoRunDlg::StartStartupDeviceJob() {}
void CAutoRunDlg::StartRequestedLoginJob() {}
void CAutoRunDlg::StartStartupDecoderJob() {}
void CAutoRunDlg::StartStartupVornJob() {}
void CAutoRunDlg::StartHealthJob() {}
void CAutoRunDlg::StopDeviceLoginWorker() {}
void CAutoRunDlg::StopStartupDeviceJob() {}
void CAutoRunDlg::StopStartupDecoderJob() {}
void CAutoRunDlg::StopStartupVornJob() {}
void CAutoRunDlg::StopHealthJob() {}
void CAutoRunDlg::StopAllJobs() {}
void CAutoRunDlg::StartTimeSyncTimer() {}
void CAutoRunDlg::StopTimeSyncTimer() {}
void CAutoRunDlg::CheckTimeSync(int, int, int) {}


}  // namespace tavix
