#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

// The layouts were drawn for a narrower font than today's desktops use: shrinks `text`'s font until it fits in
// `width` pixels (down to a still readable size), so a caption shows whole in its box.
inline QFont fittedFont(QFont font, const QString& text, int width)
{
    constexpr qreal smallest = 5.5;
    constexpr qreal step = 0.25;
    const qreal largest = font.pointSizeF();
    const auto advanceAt = [&font, &text](qreal size) {
        QFont sized = font;
        sized.setPointSizeF(size);
        return QFontMetrics(sized).horizontalAdvance(text);
    };
    const int advance = advanceAt(largest);
    if (largest <= smallest || advance <= width)
        return font;
    // Every size measured loads a font of its own, which is what makes a start slow: text grows about in
    // proportion to its size, so the search starts on the step nearest below the size that would just fit.
    qreal size = largest - std::ceil((largest - largest * width / advance) / step) * step;
    size = std::clamp(size, largest - std::ceil((largest - smallest) / step) * step, largest - step);
    if (advanceAt(size) <= width) {
        while (size + step < largest && advanceAt(size + step) <= width)
            size += step;
    } else {
        while (size > smallest && advanceAt(size - step) > width)
            size -= step;
        if (size > smallest)
            size -= step;
    }
    font.setPointSizeF(size);
    return font;
}

// The same for a box whose text changes: shrinks `font` until every one of `texts` fits in `width` pixels, measured
// as `device` lays text out (fractions of a pixel count, so the widest text never comes out a pixel too wide).
inline QFont fittedFont(QFont font, const QStringList& texts, int width, const QPaintDevice* device)
{
    const auto widthOf = [device](const QFont& candidate, const QString& text) {
        return std::ceil(QFontMetricsF(candidate, device).horizontalAdvance(text));
    };
    const auto widestOf = [&texts, device](const QFont& candidate) {
        const QFontMetricsF metrics(candidate, device);
        QString widest;
        qreal widestWidth = -1;
        for (const QString& text : texts) {
            if (const qreal width = metrics.horizontalAdvance(text); width > widestWidth) {
                widest = text;
                widestWidth = width;
            }
        }
        return widest;
    };
    // Measuring every text at every size is slow; the widest one is shrunk until it fits, and the others are
    // measured again at that size, as rounding can make another the widest there.
    for (QString widest = widestOf(font);;) {
        while (font.pointSizeF() > 5.5 && widthOf(font, widest) > width)
            font.setPointSizeF(font.pointSizeF() - 0.25);
        const QString now = widestOf(font);
        if (now == widest || widthOf(font, now) <= width || font.pointSizeF() <= 5.5)
            return font;
        widest = now;
    }
}

// The pixels a button's style gives its caption, beside the frame, the bevel or the check mark.
inline int captionRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(contents, &option, button).width();
}

// A button's caption in a fixed box: the system's font may be wider than the one the layout was drawn with.
inline void fitCaption(QAbstractButton* button)
{
    button->setFont(fittedFont(button->font(), button->text(), captionRoom(button)));
}
