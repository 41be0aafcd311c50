#pragma once
// The picture of a configuration page's preview: a play-library surface registered under
// the handle of the page's picture area, lying under the area's other children (a page's
// grid paints over it) and filling the area as it is resized. Pictures come on the decode
// worker and are painted on the UI thread.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <mutex>

#include "sdk/playsdk/VideoSurface.h"

namespace tavix {

class CPreviewSurface final : public QWidget, public playsdk::VideoSurface {
 public:
  CPreviewSurface(QWidget* area, intptr_t handle);
  // Unregisters first: no picture arrives afterwards.
  ~CPreviewSurface() override;

  bool Registered() const { return registered_; }
  size_t Pictures() const;
  QImage Picture() const;

  void FrameReady(int32_t port) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  intptr_t handle_;
  bool registered_ = false;
  mutable std::mutex mutex_;
  QImage picture_;   // guarded by mutex_
  size_t pictures_ = 0;  // guarded by mutex_
};

}  // namespace tavix
