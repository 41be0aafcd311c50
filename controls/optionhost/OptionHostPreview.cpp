// The configuration host control's preview of a channel for the pages: played on port 0
// after its own plain login, handed to the host as its own PreviewVideo otherwise. The
// preview ends with a stop request, a new start, the release of the pages, a logout and
// the control's end.
#include <atomic>

#include "controls/optionhost/COptionHostCtrl.h"

namespace tavix::optionhost {

namespace {

constexpr int32_t kStreamMode = 0;

// The stream's data into port 0; user is the entry-point table.
void OnRealData(int32_t, int32_t, const uint8_t* data, uint32_t length, intptr_t user) {
  const auto* sdk = reinterpret_cast<const HostSdkApi*>(user);
  if (sdk && data && length > 0) sdk->PlayInputData(COptionHostCtrl::kPreviewPort, data, length);
}

// The HD page's draw callback, called through one of ours (the page's type is not the
// play library's).
std::atomic<void (*)(int32_t, void*, intptr_t)> g_pageDraw{nullptr};
std::atomic<intptr_t> g_pageDrawUser{0};

void DrawTrampoline(int32_t port, PlaySdkDrawContext* context, intptr_t) {
  if (auto draw = g_pageDraw.load()) draw(port, context, g_pageDrawUser.load());
}

}  // namespace

void COptionHostCtrl::StopOwnPreview(bool always) {
  if (!always && realPlay_ == 0) return;
  if (realPlay_ != 0) sdk_.StopRealPlay(realPlay_);
  realPlay_ = 0;
  sdk_.PlayStop(kPreviewPort);
  sdk_.PlayCloseStream(kPreviewPort);
  sdk_.PlayOrdinal39(kPreviewPort, 0, kOverlayColour);
}

void COptionHostCtrl::OnPreviewVideo(int32_t window, int32_t deviceInfo, int16_t channel, int32_t start) {
  if (!ownPlainLogin_) {
    events.Fire(kPreviewVideo, {int64_t{window}, int64_t{deviceInfo}, int64_t{channel}, int64_t{start != 0 ? 1 : 0}});
    return;
  }
  if (!start) {
    StopOwnPreview(true);
    return;
  }
  StopOwnPreview(false);
  sdk_.PlaySetStreamMode(kPreviewPort, kStreamMode);
  if (!sdk_.PlayOpenStream(kPreviewPort, nullptr, 0, kPreviewBuffer)) return;
  sdk_.PlayOrdinal39(kPreviewPort, 1, kOverlayColour);
  if (!sdk_.PlayPlay(kPreviewPort, window)) {
    sdk_.PlayCloseStream(kPreviewPort);
    return;
  }
  realPlay_ = sdk_.StartRealPlay(login_, channel, 0, 0);
  if (realPlay_ != 0) {
    sdk_.SetRealDataCallback(realPlay_, &OnRealData, reinterpret_cast<intptr_t>(&sdk_));
  } else {
    StopOwnPreview(true);
  }
}

int32_t COptionHostCtrl::HdPreview(const lenspanel::PreviewRequest& request) {
  if (ownPlainLogin_ != 1) return 0;
  if (!request.start) {
    StopOwnPreview(true);
    g_pageDraw.store(nullptr);
    sdk_.PlaySetDrawCallback(kPreviewPort, nullptr, 0);
    return 0;
  }
  StopOwnPreview(false);
  sdk_.PlaySetStreamMode(kPreviewPort, kStreamMode);
  if (!sdk_.PlayOpenStream(kPreviewPort, nullptr, 0, kPreviewBuffer)) return -1;
  if (request.window != 0) {
    g_pageDraw.store(request.draw);
    g_pageDrawUser.store(request.drawUser);
    sdk_.PlaySetDrawCallback(kPreviewPort, request.draw ? &DrawTrampoline : nullptr, 0);
  }
  if (!sdk_.PlayPlay(kPreviewPort, request.window)) {
    sdk_.PlayCloseStream(kPreviewPort);
    return -1;
  }
  realPlay_ = sdk_.StartRealPlay(login_, 0, 0, 0);
  if (realPlay_ != 0) sdk_.SetRealDataCallback(realPlay_, &OnRealData, reinterpret_cast<intptr_t>(&sdk_));
  return 0;
}

}  // namespace tavix::optionhost
