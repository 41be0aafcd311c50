// Test main for widget tests: a QApplication on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
  tavix::test::SetUpTestEnvironment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  tavix::test::TearDownTestEnvironment();
  return rc;
}
