/*
 * Maps a job's state code to the English text that the page translates. The strings are literals,
 * so a caller must not free them, and an unknown code gives an empty string, not null.
 */
#include "core/records/CDownloadQueue.h"

namespace tavix {

const char* DownloadJobStateText(int32_t state) {
  switch (state) {
    case DownloadJob::kWaiting: return "Waiting For Process";
    case DownloadJob::kConverting: return "Converting";
    case DownloadJob::kComplete: return "Convert Done";
    case DownloadJob::kCancelled: return "Canceled Already";
    case DownloadJob::kSourceError: return "Error To Open Source File";
    case DownloadJob::kOutputError: return "Error To Create Dstination File";
    case DownloadJob::kDecoderError: return "Open Decoder Error";
    case DownloadJob::kNotLoggedIn: return "Device isn't login";
    case DownloadJob::kChannelPlayed: return "Same Channel is In NetReplay";
    case DownloadJob::kChannelDownloaded: return "Same Channel is In DownLoad";
    default: return "";
  }
}

}  // namespace tavix
