#pragma once
// The player's button pictures, drawn here so they scale and need no files.
// The toggles name theirs by the picture files the buttons load ("Undo.Bmp",
// "Undo3.Bmp", "Sound.Bmp", "Video.BMP", "ETIRER.BMP", "AddMusic.Bmp",
// "AddSound.Bmp", letter case ignored); the other buttons by their role:
// "play", "pause", "stop", "start", "end", "markin", "markout", "prevframe",
// "nextframe", "capture", "save", "addvideo", "help".

#include <QIcon>
#include <QString>

QIcon PlayerGlyph(const QString& name);
