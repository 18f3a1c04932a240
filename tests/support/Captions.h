#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

// Whether a button's caption shows whole: its text, in the button's font, within the room the button's style
// draws the caption in (inside the bevel, beside the check mark).
inline bool captionShowsWhole(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement room = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        room = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        room = QStyle::SE_RadioButtonContents;
    const int needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    return needed <= button->style()->subElementRect(room, &option, button).width();
}
