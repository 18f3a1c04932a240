/*
 * Gives the user's settings a native-format QSettings store in the current user's registry hive on
 * Windows.
 */
#include "platform/NativeStorage.h"

std::unique_ptr<SettingsStorage> SettingsStorage::userSettings()
{
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Tapestrel");
    return std::make_unique<NativeStorage>(std::make_unique<QSettings>(key, QSettings::NativeFormat), key);
}
