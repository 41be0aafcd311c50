// A device conversion whose network stream is lost: the SDK's notice about a stream that
// no playback window plays reaches the conversion queue through the core, the job fails
// as a source error and the conversion page shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "View/records/CTvrToAviDlg.h"
#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/records/DownloadConversionQueue.h"
#include "tests/core/records/FakeQueueHost.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/GeneratedSkin.h"
#include "tests/support/QuietCoreParts.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace records_lists_stream_loss_test {
namespace {

constexpr int32_t kDevice = 7;
constexpr int32_t kLogin = 55;

TEST(ConversionStreamLossTest, ALostStreamOfARunningDeviceJobFailsItOnThePage) {
  GeneratedSkin skin;
  struct Case {
    const char* name;
    int kind;             // the SDK's stream event
    int handleOffset;     // from the job's stream handle
    bool allDelivered;    // the stream had sent everything before it was lost
    std::string expected; // the row afterwards; "" when the job left complete
    bool stopped;         // the queue stopped the stream
  };
  const std::string converting = "0%[" + Translated("Converting") + "]";
  const std::vector<Case> cases = {
      {"the job's playback stream", NETSDK_STREAM_PLAYBACK_LOST, 0, false,
       "0%[" + Translated("Error To Open Source File") + "]", true},
      {"another stream", NETSDK_STREAM_PLAYBACK_LOST, 1, false, converting, false},
      {"a download's stream", NETSDK_STREAM_DOWNLOAD_LOST, 0, false, converting, false},
      {"after the last byte", NETSDK_STREAM_PLAYBACK_LOST, 0, true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = MakeProgramFolder();
    CClientConfig config(program);
    config.SetSaveOnDestroy(false);
    FakeQueueHost host;
    host.logins[kDevice] = kLogin;
    CoreParts parts = QuietCoreParts();
    auto owned = std::make_unique<DownloadConversionQueue>(host);
    DownloadConversionQueue& queue = *owned;
    parts.downloadQueue = std::move(owned);
    CClientCore core(config, std::move(parts));
    CTvrToAviDlg page(queue);

    DownloadJob job;
    job.type = DownloadJob::kTypeDevice;
    job.deviceId = kDevice;
    job.record.channel = 2;
    job.record.recordType = 255;
    job.record.start = NetSdkTime{2026, 3, 5, 10, 0, 0};
    job.record.end = NetSdkTime{2026, 3, 5, 10, 5, 0};
    job.sourcePath = "span.dav";
    job.outputPath = MakeTempDir("avi").string() + "/span.avi";
    ASSERT_EQ(queue.AddJob(job), 0);
    page.RefreshList();
    page.OnTimer();  // the job starts its stream
    const int32_t stream = host.lastHandle;
    ASSERT_EQ(page.List()->GetItemText(0, CTvrToAviDlg::kColStatus), Translated("Converting"));
    queue.OnDownloadPos(stream, c.allDelivered ? 1000 : 0, 1000);

    CClientCore::OnStreamEvent(c.kind, 0, stream + c.handleOffset, kLogin, reinterpret_cast<intptr_t>(&core));
    page.OnTimer();
    if (c.expected.empty()) {
      EXPECT_EQ(page.List()->GetItemCount(), 0);
    } else {
      ASSERT_EQ(page.List()->GetItemCount(), 1);
      EXPECT_EQ(page.List()->GetItemText(0, CTvrToAviDlg::kColStatus), c.expected);
    }
    const bool stopped =
        std::find(host.calls.begin(), host.calls.end(), "stop stream " + std::to_string(stream)) != host.calls.end();
    EXPECT_EQ(stopped, c.stopped);
    core.Shutdown();
  }
}

}  // namespace
}  // namespace records_lists_stream_loss_test
}  // namespace tavix::test
