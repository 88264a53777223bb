#pragma once
// A Secret Service of the test's own: a private D-Bus session bus with
// gnome-keyring (throw-away home, unlocked with a throw-away password),
// started once per process and left running until the process ends. This
// process is pointed at that bus, so a test never touches the user's keyring.
// Call it before anything in the process has used the session bus.

#include <QString>

namespace testing_support {

// False, with *why, when dbus-daemon or gnome-keyring-daemon cannot start.
bool usePrivateSecretService(QString* why);

}  // namespace testing_support
