#pragma once

#include "platform/SettingsStorage.h"

#include <QSettings>

#include <memory>

// Settings where the system keeps a program's own: the registry on Windows, the preferences on macOS (QSettings in
// the system's own format). Values are written one by one there: the registry has no way to replace a key's
// values as one.
class NativeStorage final : public SettingsStorage {
public:
    NativeStorage(std::unique_ptr<QSettings> settings, QString where)
        : m_settings(std::move(settings)), m_where(std::move(where))
    {
    }

    std::optional<QMap<QString, QString>> read(QString* problem) const override;
    bool write(const QMap<QString, QString>& values, QString* problem) override;
    QString where() const override { return m_where; }

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_where;
};
