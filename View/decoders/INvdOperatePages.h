#pragma once
// The pages of the decoder operation window (tour, decode tour, TV adjust): child windows
// in the operation window's page area, told which decoder it shows.
#include <QWidget>
#include <functional>

namespace tavix {

class INvdOperatePage {
 public:
  virtual ~INvdOperatePage() = default;
  // The page's window, a child of the parent given to its maker.
  virtual QWidget* Widget() = 0;
  // The decoder the operation window shows now; 0 changes nothing.
  virtual void ShowDecoder(int decoderId) = 0;
  // A source channel (device id x 10000 + channel index) dropped on the page from the
  // operation window's source tree. Pages that take no sources ignore it.
  virtual void OnSourceChannel(int channelKey) { (void)channelKey; }
};

// The program's pages; a missing maker leaves its page out (its button disabled).
struct NvdOperatePageMakers {
  std::function<INvdOperatePage*(QWidget* parent)> tour;        // dialog 200
  std::function<INvdOperatePage*(QWidget* parent)> decodeTour;  // dialog 274
  std::function<INvdOperatePage*(QWidget* parent)> tvOut;       // dialog 279
};

}  // namespace tavix
