#include "shell/WindowFactory.h"

namespace windows {

void registerAll() {
  // One line per window unit, e.g. RegisterHelpWindow();
}

}  // namespace windows
