// Pictures in labels.
#include <QLabel>
#include <gtest/gtest.h>

#include "ui/StaticBitmap.h"

namespace tavix {
namespace {

TEST(StaticBitmapTest, ScalesIntoTheHolderAndShowsIt) {
  QWidget parent;
  auto* label = new QLabel(&parent);
  label->setGeometry(0, 0, 40, 30);
  QImage bitmap(100, 80, QImage::Format_RGB32);
  bitmap.fill(Qt::red);
  QImage holder;
  // The 100x80 picture is stretched to the label's contents rectangle in both directions, so its
  // 5:4 shape is not kept in the 40x30 label.
  EXPECT_EQ(SetStaticBitmap(bitmap, holder, label), 0);
  EXPECT_EQ(holder.size(), label->contentsRect().size());
  EXPECT_EQ(label->pixmap().size(), label->contentsRect().size());
  EXPECT_EQ(holder.pixelColor(5, 5), QColor(Qt::red));

  // An empty picture fails and also clears the label, so no stale picture stays.
  EXPECT_EQ(SetStaticBitmap(QImage(), holder, label), -1);
  EXPECT_TRUE(label->pixmap().isNull());
  EXPECT_EQ(SetStaticBitmap(bitmap, holder, nullptr), -1);
}

}  // namespace
}  // namespace tavix
