#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QWidget>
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

// Sets the colour a label's or a check box's caption is drawn in, given as 0x00BBGGRR.
inline void setTextColour(QWidget* widget, quint32 value)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, bgrColor(value));
    widget->setPalette(palette);
}

// The layouts were drawn for a narrower font than today's desktops use: shrinks `text`'s font until it fits in
// `width` pixels (down to a still readable size), so a caption shows whole in its box.
inline QFont fittedFont(QFont font, const QString& text, int width)
{
    while (font.pointSizeF() > 5.5 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    return font;
}
