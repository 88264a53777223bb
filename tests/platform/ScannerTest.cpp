#include "platform/Scanner.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>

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
  // SANE reads where its configuration lives once per process: the check
  // runs in a fresh one, whatever ran before it here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        qputenv("SANE_CONFIG_DIR", "/nonexistent-sane-config");
        std::_Exit(scanner::listDevices().isEmpty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A backend's reader thread asks for asynchronous cancellation through the
// symbol the dynamic linker finds first; it must get the deferred kind, or a
// page's end can deadlock the scan inside malloc.
TEST(Scanner, BackendThreadsAreCancelledOnlyWhereItIsSafe) {
  using Fn = int (*)(int, int*);
  const auto asBackendsSeeIt = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
  ASSERT_NE(asBackendsSeeIt, nullptr);
  int before = -1, set = -1;
  ASSERT_EQ(asBackendsSeeIt(PTHREAD_CANCEL_ASYNCHRONOUS, &before), 0);
  ASSERT_EQ(asBackendsSeeIt(before, &set), 0);
  EXPECT_EQ(set, PTHREAD_CANCEL_DEFERRED);
  // The scanner itself is still usable alongside.
  EXPECT_FALSE(scanner::listDevices().isEmpty());
}
