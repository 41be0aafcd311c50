// Hands arbitrary bytes to the editor's map picture decoding as every picture type (the
// first byte chooses it). A refusal is a null image with a reason; a decoded picture is an
// RGB image within the size limits.
#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "controls/atlaseditor/MapPicture.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_map_picture: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_map_picture";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
  if (size == 0) return 0;
  const int type = data[0] % 5;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QImage image = tavix::atlaseditor::DecodeMapPicture(bytes, type);
  if (image.isNull()) {
    if (tavix::atlaseditor::LastPictureError().empty()) Fail("refused without a reason");
    return 0;
  }
  if (type == 4) Fail("a picture of another type was decoded");
  if (image.format() != QImage::Format_RGB32) Fail("not an RGB picture");
  if (image.width() > tavix::atlaseditor::kMaxPictureSide || image.height() > tavix::atlaseditor::kMaxPictureSide) {
    Fail("picture beyond the size limit");
  }
  return 0;
}
