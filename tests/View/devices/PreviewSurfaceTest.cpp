// The configuration window's preview surface: registered under the page's picture area,
// beneath the area's other children, following its size, painting the pictures it is
// given, and gone from the play library when it goes.
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "View/devices/CPreviewSurface.h"
#include "platform/ObjectHandles.h"
#include "sdk/playsdk/VideoSurface.h"
#include "tests/support/Await.h"

namespace tavix {
namespace {

// A solid picture of 8 by 6 pixels. The stride of 32 bytes is 8 pixels of 4 bytes without padding,
// so one flat index over 48 pixels fills all 192 bytes.
std::shared_ptr<playsdk::VideoFrame> Picture(uint32_t argb) {
  auto frame = std::make_shared<playsdk::VideoFrame>();
  frame->width = 8;
  frame->height = 6;
  frame->stride = 32;
  frame->pixels.resize(32 * 6);
  for (size_t i = 0; i < 8 * 6; ++i) std::memcpy(&frame->pixels[4 * i], &argb, 4);
  return frame;
}

TEST(PreviewSurfaceTest, PaintsThePicturesOfItsHandleUnderTheAreasChildrenAndFollowsItsSize) {
  QWidget area;
  area.resize(160, 120);
  auto* grid = new QLabel("grid", &area);
  area.show();
  const int32_t handle = platform::ObjectHandle(&area);
  {
    CPreviewSurface surface(&area, handle);
    ASSERT_TRUE(surface.Registered());
    EXPECT_EQ(surface.geometry(), area.rect());
    // Qt stacks children in list order, with index 0 at the bottom. The label was created first,
    // so the surface has to go beneath it, not just be added last.
    EXPECT_EQ(area.children().indexOf(&surface), 0) << "under the grid";
    int w = 0, h = 0;
    ASSERT_TRUE(playsdk::GetSurfaceSize(handle, &w, &h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(160, 120));

    ASSERT_TRUE(playsdk::PushPicture(handle, Picture(0xFF20A040)));
    // Polled, so the check does not rely on the picture having arrived when PushPicture returns.
    EXPECT_TRUE(tavix::test::Await([&] { return surface.Pictures() == 1; }));
    EXPECT_EQ(surface.Picture().pixel(3, 3), 0xFF20A040u);
    area.resize(320, 240);
    QApplication::processEvents();
    EXPECT_EQ(surface.size(), QSize(320, 240));
    ASSERT_TRUE(playsdk::GetSurfaceSize(handle, &w, &h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(320, 240));
    const QImage shown = area.grab().toImage();
    // This point lies outside both the 8 by 6 picture and the former 160 by 120 area, so it has
    // the colour only if the picture is stretched to the new size.
    EXPECT_EQ(shown.pixel(300, 200), 0xFF20A040u) << "the picture fills the area";
    (void)grid;
  }
  // The area and its handle still exist here; only the surface's scope has ended.
  EXPECT_FALSE(playsdk::PushPicture(handle, Picture(0xFF000000))) << "unregistered with the surface";
}

}  // namespace
}  // namespace tavix
