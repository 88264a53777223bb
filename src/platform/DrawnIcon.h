#pragma once
// Icons painted in code: paint draws on a transparent, antialiased 32 by 32
// square (drawn large, shown at whatever size the control wants).

#include <QIcon>

#include <functional>

class QPainter;

QIcon DrawnIcon(const std::function<void(QPainter&)>& paint);
