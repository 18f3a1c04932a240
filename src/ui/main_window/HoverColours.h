#pragma once

#include <QtGlobal>

// The text colours of the main window's three links as the mouse moves about the window: a link lights up while
// the mouse is over it, and moving over certain other places puts it back. Values are 0x00BBGGRR.
struct HoverColours {
    static constexpr quint32 hover = 0x000FF00E; // green
    static constexpr quint32 red = 0x000000FF;
    static constexpr quint32 cyan = 0x00FFFF00;
    static constexpr quint32 white = 0x00FFFFFF;

    enum class Spot {
        WebLabel,
        EmailLabel,
        HowTo,           // the how-to link
        PreviewOrClock,  // the preview, lblTimeDate
        ButtonsOrNotice, // cmdAddImg, cmdCancel, the notice line
        Background,      // the window itself
    };

    quint32 web = red;
    quint32 email = cyan;
    quint32 howTo = white; // white until something puts it back; from then on its rest colour is red

    void moveOver(Spot spot)
    {
        switch (spot) {
        case Spot::WebLabel:
            web = hover;
            break;
        case Spot::EmailLabel:
            email = hover;
            break;
        case Spot::HowTo:
            howTo = hover;
            break;
        case Spot::PreviewOrClock:
            howTo = red;
            break;
        case Spot::ButtonsOrNotice:
            web = red;
            email = cyan;
            break;
        case Spot::Background:
            web = red;
            email = cyan;
            howTo = red;
            break;
        }
    }
};
