#pragma once
// The browse folder's windows and the requests that open them: the
// explorer, the new-folder and find dialogs, the quick folder list editor,
// the thumbnail windows, adding the explorer's files to the catalogue, the
// document viewer with its find prompt, and the media player.

// Registers the forms (made at start-up) and the openers of their requests.
void RegisterBrowseWindows();
