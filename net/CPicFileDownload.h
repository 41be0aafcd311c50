#pragma once
// One blocking picture download: the bytes go into a temporary file beside the local path,
// which replaces the local path only when the whole picture has arrived. On any failure
// the temporary file is removed and a file already at the local path stays as it was.
// Only the answer whose "CSeq" is the request's counts; an empty body is no picture, and
// a body above the byte cap fails as soon as it is announced or the cap is passed.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/PicTransfer.h"
#include "platform/Events.h"

namespace tavix::net {

// Results of CPicFileDownload::Download.
enum : int {
  kDownloadOk = 0,
  kDownloadFailed = -1,      // the local file cannot be written, or the server answered a failure
  kDownloadNotStarted = -2,  // the request was not started
  kDownloadTimedOut = -3,    // no outcome within the wait
  kDownloadTooLarge = -4,    // the answer announced or sent more bytes than the cap
  kDownloadEmpty = -5,       // the answer had an empty body
};

class CPicFileDownload : public IHTTPFileListener {
 public:
  static constexpr int kEditorWaitMs = 5000;
  static constexpr int kViewerWaitMs = 15000;
  // The picture cap of both map controls.
  static constexpr int64_t kMaxPictureBytes = 64 * 1024 * 1024;

  explicit CPicFileDownload(int waitMs = kEditorWaitMs,
                            int connectWaitMs = HTTPFileProcessor::kDefaultConnectWaitMs);
  ~CPicFileDownload() override;
  CPicFileDownload(const CPicFileDownload&) = delete;
  CPicFileDownload& operator=(const CPicFileDownload&) = delete;

  // Stores the picture at the URL in the local path; a result above. After a time-out or
  // an answer above the cap the object's worker is stopped (its connection closed) and
  // every later call answers -2.
  int Download(const std::string& url, const std::string& localPath, int64_t maxBytes = kMaxPictureBytes);

  // The temporary file of the current download (empty between downloads), for tests.
  std::string TemporaryPath();

  // IHTTPFileListener, on the processor's worker thread.
  int onFileData(int32_t user, int sequence, const char* data, int length, int contentLength) override;
  int onFileFinished(int32_t user, int sequence) override;
  int onFileFailed(int32_t user, int sequence, int reason) override;

 private:
  enum class State { Idle, Waiting, Finished, Failed };

  // Closes the temporary file and removes it; the caller holds lock_.
  void DiscardLocked();
  void SettleLocked(State state, int result);

  std::mutex lock_;
  int file_ = -1;             // guarded by lock_
  std::string localPath_;     // guarded by lock_
  std::string temporaryPath_; // guarded by lock_
  int result_ = -1;           // guarded by lock_
  State state_ = State::Idle; // guarded by lock_
  int sequence_ = 0;          // the awaited answer's CSeq; guarded by lock_
  int64_t written_ = 0;       // guarded by lock_
  int64_t maxBytes_ = 0;      // guarded by lock_
  bool stopped_ = false;      // caller's thread only
  int waitMs_;
  std::unique_ptr<platform::CEvent> done_;
  // Last: destroyed first, so no callback reaches a half-destroyed object.
  HTTPFileProcessor processor_;
};

}  // namespace tavix::net
