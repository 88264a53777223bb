#pragma once
// Fills a panel with a vertical "mirror" gradient: start colour at the
// edges, end colour in the middle, as the glow panels of the colour scheme.

#include <QColor>

class QWidget;

void SetMirrorGradient(QWidget* panel, const QColor& from, const QColor& to, const QColor& text);
