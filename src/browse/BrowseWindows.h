#pragma once
// The explorer's windows and the requests that open them: the explorer,
// the new-folder and find dialogs and the quick folder list editor.

// Registers the forms (made at start-up) and the openers of their requests.
void RegisterBrowseWindows();
