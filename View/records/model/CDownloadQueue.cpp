/*
 * Refuses each job with a logged warning; the caller gets -1.
 */
#include "View/records/model/CDownloadQueue.h"

#include "platform/Log.h"

namespace tavix {

int32_t CDownloadQueueNone::AddJob(const DownloadJob& job) {
  TAVIX_LOG_WARN("no download engine: job for " + job.outputPath + " refused");
  return -1;
}

}  // namespace tavix
