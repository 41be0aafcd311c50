// tavix: the program.
#include <QApplication>

#include "app/CTavixProjectApp.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Declared after application, so it is destroyed before QApplication is.
  tavix::CTavixProjectApp program;
  return program.Run();
}
