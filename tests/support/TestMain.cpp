// Test main for window-free tests: a QCoreApplication so queued events can be delivered.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
  tavix::test::SetUpTestEnvironment();
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  tavix::test::TearDownTestEnvironment();
  return rc;
}
