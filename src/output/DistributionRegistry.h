#pragma once
// The distribution window and the backup dialog, and the requests that
// show them.

// Registers the backup dialog (made at start-up) and the openers of the
// distribution and backup requests.
void RegisterDistributionWindows();
