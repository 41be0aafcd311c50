/*
 * Shows a picture file in a label and lets the user choose one. ShowPicturePreview returns the
 * scaled image it drew. BrowsePictureFile returns the chosen path, or an empty string after a
 * cancel as well as after a refusal, which alone shows a message.
 */
#include "controls/atlaseditor/dialogs/PicturePreview.h"

#include <QLabel>
#include <QPixmap>

#include "controls/atlaseditor/dialogs/CEditorDialog.h"
#include "controls/atlaseditor/dialogs/PictureFiles.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::atlaseditor {
namespace {
constexpr const char* kBrowseCaption = "Browse Picture Files";
}  // namespace

QImage ShowPicturePreview(QLabel* preview, const std::string& path) {
  if (!preview) return {};
  // The picture is stretched to the label, so the label needs its final size by now; an empty size
  // clears it.
  QImage image = LoadPreviewPicture(path, preview->contentsRect().size());
  if (image.isNull()) {
    preview->clear();
  } else {
    preview->setPixmap(QPixmap::fromImage(image));
  }
  return image;
}

std::string BrowsePictureFile(QWidget* owner, const std::string& filter, bool bitmapsToo) {
  auto refuse = [owner](const char* text) {
    EditorMessageBox(owner, text, kBrowseCaption, platform::MB_OK | platform::MB_ICONWARNING);
    return std::string();
  };
  const ui::FileChoice choice =
      ui::ModalChooseFile(owner, true, ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_READONLY, filter);
  if (!choice.accepted || choice.path.empty()) return {};
  const std::string name = FileNameOf(choice.path);
  // The filter comes from the caller, so the extension is tested here too.
  if (!HasJpegExtension(name) && !(bitmapsToo && HasBmpExtension(name))) return refuse("Picture format is wrong!");
  if (PictureFileSize(choice.path) > kMaxPictureBytes) return refuse("Please choose a picture smaller than 4M in size!");
  // An over-long path is not taken: the earlier choice stays.
  if (choice.path.size() > kMaxPicturePathBytes) {
    return refuse("The length of file's path should not be greater than 256 bytes!");
  }
  return choice.path;
}

}  // namespace tavix::atlaseditor
