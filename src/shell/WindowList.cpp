#include "shell/WindowFactory.h"

#include "shell/ChildWin9.h"

namespace windows {

void registerAll() {
  // One line per window unit.
  RegisterHelpWindow();
}

}  // namespace windows
