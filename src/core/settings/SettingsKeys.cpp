/*
 * Maps the stored key–value texts of a settings file onto Kept and back. Each entry of the key
 * table pairs a name and a phrase for the values it takes with a reader and a writer. The reader
 * parses a text into one field of Kept and tells whether the text was valid. The writer turns that
 * field back into text. read starts from a default Kept and applies each key found, naming those
 * that fail; write puts every key's text into the map it is given, in the table's order.
 */
#include "core/settings/SettingsKeys.h"

#include <array>
#include <optional>

namespace SettingsKeys {

namespace {

std::optional<bool> truth(const QString& text)
{
    // Only true, false, 1 and 0 are taken, after trimming and in any case ("TRUE", " 0 ");
    // anything else is none, and the reader leaves its field unchanged.
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("1"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QString truthText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

std::optional<int> upTo59(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 59 ? std::optional<int>(value) : std::nullopt;
}

std::optional<quint64> count(const QString& text)
{
    bool ok = false;
    // The whole 64-bit range is taken, since round seeds and places come from 64-bit draws and
    // hashes spread over all of it.
    const quint64 value = text.trimmed().toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// A file name as the library lists it: no folder, no control character. (A backslash is a letter on Linux.)
bool fileName(const QString& text)
{
    // An empty name passes, which is how "nothing" is stored for no picture shown.
    for (const QChar c : text) {
        if (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// A fixed 24-hour form with no locale-dependent parts, so a stored time reads back the same
// whatever the system's format.
const QString timeFormat = QStringLiteral("HH:mm:ss");

constexpr std::array keys{
    Key{QLatin1StringView("Timer/Chosen"), QLatin1StringView("true or false"),
        [](const QString& text, Kept& kept) {
            const auto value = truth(text);
            // A text that fails leaves the field at its default, and read() names the key as
            // invalid.
            if (value)
                kept.settings.timerChosen = *value;
            return value.has_value();
        },
        [](const Kept& kept) { return truthText(kept.settings.timerChosen); }},
    Key{QLatin1StringView("Timer/Mode"), QLatin1StringView("interval or time"),
        [](const QString& text, Kept& kept) {
            const QString word = text.trimmed().toLower();
            // Only these two words, in any case, are taken; anything else changes nothing.
            if (word != QLatin1String("interval") && word != QLatin1String("time"))
                return false;
            kept.settings.schedule.mode =
                word == QLatin1String("interval") ? Schedule::Mode::Interval : Schedule::Mode::TimeOfDay;
            return true;
        },
        [](const Kept& kept) {
            return kept.settings.schedule.everyInterval() ? QStringLiteral("interval") : QStringLiteral("time");
        }},
    Key{QLatin1StringView("Timer/Minutes"), QLatin1StringView("a whole number from 0 to 59"),
        [](const QString& text, Kept& kept) {
            const auto value = upTo59(text);
            if (value)
                kept.settings.schedule.interval =
                    std::chrono::seconds(*value * 60 + kept.settings.schedule.interval.count() % 60);
            return value.has_value();
        },
        [](const Kept& kept) { return QString::number(kept.settings.schedule.interval.count() / 60); }},
    Key{QLatin1StringView("Timer/Seconds"), QLatin1StringView("a whole number from 0 to 59"),
        [](const QString& text, Kept& kept) {
            const auto value = upTo59(text);
            if (value)
                kept.settings.schedule.interval =
                    std::chrono::seconds(kept.settings.schedule.interval.count() / 60 * 60 + *value);
            return value.has_value();
        },
        [](const Kept& kept) { return QString::number(kept.settings.schedule.interval.count() % 60); }},
    Key{QLatin1StringView("Timer/ChangeAt"), QLatin1StringView("a time of day as HH:mm:ss, or nothing"),
        [](const QString& text, Kept& kept) {
            // Empty text means no time of day and is valid, matching the writer's empty text for
            // none.
            if (text.trimmed().isEmpty()) {
                kept.settings.schedule.changeAt.reset();
                return true;
            }
            const QTime time = QTime::fromString(text.trimmed(), timeFormat);
            // An unreadable time keeps the value already there and marks the key invalid.
            if (time.isValid())
                kept.settings.schedule.changeAt = time;
            return time.isValid();
        },
        [](const Kept& kept) {
            const auto& at = kept.settings.schedule.changeAt;
            return at ? at->toString(timeFormat) : QString();
        }},
    Key{QLatin1StringView("Timer/Order"), QLatin1StringView("order or random"),
        [](const QString& text, Kept& kept) {
            const QString word = text.trimmed().toLower();
            if (word != QLatin1String("order") && word != QLatin1String("random"))
                return false;
            kept.settings.schedule.order =
                word == QLatin1String("order") ? Schedule::Order::InOrder : Schedule::Order::Random;
            return true;
        },
        [](const Kept& kept) {
            return kept.settings.schedule.random() ? QStringLiteral("random") : QStringLiteral("order");
        }},
    Key{QLatin1StringView("Random/EveryPictureOnce"), QLatin1StringView("true or false"),
        [](const QString& text, Kept& kept) {
            const auto value = truth(text);
            if (value)
                kept.settings.schedule.everyPictureOnce = *value;
            return value.has_value();
        },
        [](const Kept& kept) { return truthText(kept.settings.schedule.everyPictureOnce); }},
    Key{QLatin1StringView("Progress/ChangesRunning"), QLatin1StringView("true or false"),
        [](const QString& text, Kept& kept) {
            const auto value = truth(text);
            if (value)
                kept.progress.changesRunning = *value;
            return value.has_value();
        },
        [](const Kept& kept) { return truthText(kept.progress.changesRunning); }},
    Key{QLatin1StringView("Progress/LastShown"), QLatin1StringView("a picture's file name, or nothing"),
        [](const QString& text, Kept& kept) {
            if (!fileName(text))
                return false;
            // Kept untrimmed, since the scheduler finds it in the entry list by exact name.
            kept.progress.lastShown = text;
            return true;
        },
        [](const Kept& kept) { return kept.progress.lastShown; }},
    Key{QLatin1StringView("Progress/RoundSeed"), QLatin1StringView("a whole number from 0 to 2^64 - 1"),
        [](const QString& text, Kept& kept) {
            // Zero is taken too; as the seed it means no round has been drawn.
            const auto value = count(text);
            if (value)
                kept.progress.roundSeed = *value;
            return value.has_value();
        },
        [](const Kept& kept) { return QString::number(kept.progress.roundSeed); }},
    Key{QLatin1StringView("Progress/RoundPlace"), QLatin1StringView("a whole number from 0 to 2^64 - 1"),
        [](const QString& text, Kept& kept) {
            const auto value = count(text);
            if (value)
                kept.progress.roundPlace = *value;
            return value.has_value();
        },
        [](const Kept& kept) { return QString::number(kept.progress.roundPlace); }},
};

} // namespace

std::span<const Key> table() { return keys; }

Kept read(const QMap<QString, QString>& stored, QStringList* invalid)
{
    Kept kept;
    for (const Key& key : keys) {
        // An absent key is not invalid: its field keeps the default from Kept's initializers.
        const auto found = stored.constFind(QString(key.name));
        if (found == stored.cend())
            continue;
        // invalid may be null when no list is wanted; reading goes on past a bad key, so one bad
        // value never drops the others.
        if (!key.read(*found, kept) && invalid)
            invalid->append(QString(key.name));
    }
    return kept;
}

QMap<QString, QString> write(const Kept& kept, QMap<QString, QString> stored)
{
    // Every key is written and replaces its old text; entries of other names already in the map
    // stay.
    for (const Key& key : keys)
        stored.insert(QString(key.name), key.write(kept));
    return stored;
}

} // namespace SettingsKeys
