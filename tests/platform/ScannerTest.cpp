#include "platform/Scanner.h"

#include <gtest/gtest.h>

// The test programs give SANE a private configuration with the "test"
// backend only (see TestMain.cpp).
TEST(Scanner, ListsTheTestBackendsDevices) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR"));
  const QList<scanner::Device> devices = scanner::listDevices();
  ASSERT_GE(devices.size(), 1);
  EXPECT_EQ(devices[0].name, QStringLiteral("test:0"));
  EXPECT_EQ(devices[0].displayText(), QStringLiteral("Noname frontend-tester (test:0)"));
  // Listing twice works: SANE is set up and taken down each time.
  EXPECT_EQ(scanner::listDevices().size(), devices.size());
}

TEST(Scanner, NoBackendIsAnEmptyListNotAnError) {
  const QByteArray old = qgetenv("SANE_CONFIG_DIR");
  qputenv("SANE_CONFIG_DIR", "/nonexistent-sane-config");
  const QList<scanner::Device> devices = scanner::listDevices();
  qputenv("SANE_CONFIG_DIR", old);
  EXPECT_TRUE(devices.isEmpty());
}
