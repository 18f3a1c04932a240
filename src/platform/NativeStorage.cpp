/*
 * Adapts QSettings to SettingsStorage. read() syncs first and then copies every key as text, while
 * write() sets each given key and syncs. A failed status becomes words for the user.
 */
#include "platform/NativeStorage.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("SettingsStorage", text); }

// AccessError gets its own text; any other failed status is reported as damage.
QString statusText(QSettings::Status status)
{
    return status == QSettings::AccessError ? tr("the system refused access") : tr("what is kept there is damaged");
}

} // namespace

std::optional<QMap<QString, QString>> NativeStorage::read(QString* problem) const
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        *problem = statusText(m_settings->status());
        return std::nullopt;
    }
    QMap<QString, QString> values;
    for (const QString& key : m_settings->allKeys())
        values.insert(key, m_settings->value(key).toString());
    return values;
}

bool NativeStorage::write(const QMap<QString, QString>& values, QString* problem)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        *problem = statusText(m_settings->status());
        return false;
    }
    return true;
}
