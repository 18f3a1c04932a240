#pragma once

#include <QDateTime>
#include <QLocale>

// The time of day and the date as the system gives them; tests hand in a clock they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The texts shown on screen: the system's own time and date formats, times to the whole second.
    static QString timeFormat()
    {
        QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
        if (!format.contains(u's'))
            format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
        return format;
    }
    static QString timeText(const QTime& time) { return QLocale::system().toString(time, timeFormat()); }
    QString timeText() const { return timeText(now().time()); }
    QString dateText() const { return QLocale::system().toString(now().date(), QLocale::ShortFormat); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
