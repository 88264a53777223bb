#pragma once
// The catalogue's forms and the requests that show them: record forms,
// list editors, the groups editor and the group chooser.

// Registers the forms (made at start-up) and the openers of their requests.
void RegisterCatalogueWindows();
