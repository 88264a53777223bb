#pragma once
// The printing forms and the requests that start printing: the picture
// page dialog, the photo album report chooser and the list reports.

// Registers the forms (made at start-up) and the openers of their requests.
void RegisterPrintWindows();
