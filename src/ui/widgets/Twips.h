#pragma once

#include <QRect>

// Window layouts are laid out in twips (1/1440 inch): 15 twips make one device-independent pixel.
constexpr int twips(int value) { return value / 15; }
constexpr QRect twips(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
