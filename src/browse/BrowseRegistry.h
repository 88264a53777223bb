#pragma once
// The browse folder's windows and the requests that open them: the
// explorer, the new-folder and find dialogs, the quick folder list editor,
// the thumbnail windows, adding the explorer's files to the catalogue, the
// document viewer with its find prompt, the media player, the slide show
// editor, chooser and runner, and the quick slide show dialog.

// Registers the forms (made at start-up) and the openers of their requests.
void RegisterBrowseWindows();
