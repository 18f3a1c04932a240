#pragma once

#include "platform/Clock.h"

// A clock the test moves by hand, showing its texts in the system's formats or in a locale the test names.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 13), QTime(14, 0, 0)),
                         QLocale locale = QLocale::system())
        : m_now(std::move(start)), m_locale(std::move(locale))
    {
    }
    QDateTime now() const override { return m_now; }
    QLocale locale() const override { return m_locale; }
    void set(const QDateTime& when) { m_now = when; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
    QLocale m_locale;
};
