#pragma once
// The preview and the picture chooser the map and picture dialogs share.
#include <QImage>
#include <string>

class QLabel;
class QWidget;

namespace tavix::atlaseditor {

// Shows the picture scaled into the preview (cleared when it does not load); the image
// shown, null for none.
QImage ShowPicturePreview(QLabel* preview, const std::string& path);

// Asks for a picture file and checks its type (JPEG, and bitmaps when `bitmapsToo`), size
// and path length; the chosen path, or "" when cancelled or refused (the refusal shown).
std::string BrowsePictureFile(QWidget* owner, const std::string& filter, bool bitmapsToo);

}  // namespace tavix::atlaseditor
