#pragma once
// The record pages' preview window for tests: a label that remembers and shows each picture
// it is asked to load.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "View/records/RecordPages.h"

namespace tavix::test {

class RecordingPreview : public IPreviewPicture {
 public:
  explicit RecordingPreview(QWidget* parent) : label_(new QLabel(parent)) {
    label_->setWindowFlags(Qt::Tool);
    label_->setAttribute(Qt::WA_DontShowOnScreen);
  }
  ~RecordingPreview() override { delete label_.data(); }  // gone already when the parent went first
  QWidget* Window() override { return label_; }
  int LoadPicture(const std::string& path) override {
    loaded.push_back(path);
    label_->setText(QString::fromStdString(path));
    return 1;
  }
  std::vector<std::string> loaded;

 private:
  QPointer<QLabel> label_;
};

}  // namespace tavix::test
