#pragma once

#include "core/settings/Settings.h"

#include <QLatin1StringView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <span>

// The one table of what is kept between runs: each key's name, what it may hold and its default. Stored values are
// texts; whatever reads them (a settings file someone edited by hand, a damaged one, a newer version's) gets, key by
// key, the value stored there when it is valid and the default when it is not.
namespace SettingsKeys {

struct Key {
    QLatin1StringView name; // "Group/Key"
    QLatin1StringView valid; // what the text may be, in words
    // Reads `text` into `kept`; false, with `kept` as it was, when the text is not valid.
    bool (*read)(const QString& text, Kept& kept);
    QString (*write)(const Kept& kept);
    // The text a first start has for it.
    QString defaultText() const { return write(Kept()); }
};

std::span<const Key> table();

// The values in `stored`; a key missing or not valid has its default, and is named in `invalid` when it was there.
Kept read(const QMap<QString, QString>& stored, QStringList* invalid = nullptr);
// `stored` with the values of `kept` written over its keys; keys this version does not know stay as they are.
QMap<QString, QString> write(const Kept& kept, QMap<QString, QString> stored = {});

} // namespace SettingsKeys
