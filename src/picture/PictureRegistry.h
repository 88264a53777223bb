#pragma once

// Registers the picture windows with the window registry: the picture
// window's opener and the paste window made at start-up.
void RegisterPictureWindows();
