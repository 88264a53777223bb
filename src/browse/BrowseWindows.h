#pragma once
// The explorer's windows and the requests that open them: the explorer,
// the new-folder and find dialogs, the quick folder list editor, the
// thumbnail windows, and adding the explorer's files to the catalogue.

// Registers the forms (made at start-up) and the openers of their requests.
void RegisterBrowseWindows();
