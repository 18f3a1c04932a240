#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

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
