#pragma once

#include <QDateTime>
#include <QLocale>
#include <QStringList>

// The time of day and the date as the system gives them; tests hand in a clock they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Whose formats the texts on screen follow: the system's, unless a test hands in another.
    virtual QLocale locale() const { return QLocale::system(); }

    // The texts shown on screen: the locale's own time and date formats, times to the whole second.
    static QString timeFormat(const QLocale& locale = QLocale::system())
    {
        QString format = locale.timeFormat(QLocale::ShortFormat);
        if (!format.contains(u's'))
            format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
        return format;
    }
    static QString timeText(const QTime& time, const QLocale& locale = QLocale::system())
    {
        return locale.toString(time, timeFormat(locale));
    }
    QString timeText() const { return timeText(now().time(), locale()); }
    QString dateText() const { return locale().toString(now().date(), QLocale::ShortFormat); }

    // Times of every hour, with minutes and seconds through every pair of digits: whichever time a font draws
    // widest is as wide as one of them, so a box that holds them all holds any time.
    static QStringList timeTexts(const QLocale& locale)
    {
        const QString format = timeFormat(locale);
        QStringList texts;
        texts.reserve(24 * 60);
        for (int hour = 0; hour < 24; ++hour)
            for (int minute = 0; minute < 60; ++minute)
                texts.append(locale.toString(QTime(hour, minute, minute), format));
        return texts;
    }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
