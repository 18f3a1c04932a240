#pragma once

#include <QColor>
#include <QRect>

// Window layouts are laid out in twips (1/1440 inch): 15 twips make one device-independent pixel.
constexpr int twips(int value) { return value / 15; }
constexpr QRect twips(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// Colours are written as 0x00BBGGRR values: blue, green and red bytes.
inline QColor bgrColor(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
