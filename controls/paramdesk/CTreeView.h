#pragma once
// The control's page tree window (control id 2026): nodes carry their node type, images
// come from the control's six 16 x 16 icons. It is the tree build's sink; each added node
// is reported so that the control can make its page.
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>

#include "controls/paramdesk/ITreeSink.h"

namespace tavix::paramdesk {

class CTreeView final : public QTreeWidget, public ITreeSink {
 public:
  explicit CTreeView(QWidget* parent);

  // Called after a node was added.
  std::function<void(QTreeWidgetItem* item, int type)> onAdded;
  std::function<void(int position)> onProgress;

  void Clear() override;
  int Add(int parent, const std::string& label, int type, int image, int selectedImage) override;
  void Remove(int node) override;
  void Expand(int node) override;
  int ChildCount(int node) const override;
  void Progress(int position) override {
    if (onProgress) onProgress(position);
  }

  static int TypeOf(const QTreeWidgetItem* item);
  QTreeWidgetItem* Item(int node) const;
  int NodeOf(const QTreeWidgetItem* item) const;
  // "label | type | image" of every node in tree order, children indented by two blanks.
  std::string Dump() const;

 private:
  std::map<int, QTreeWidgetItem*> items_;
  int next_ = 1;
};

}  // namespace tavix::paramdesk
