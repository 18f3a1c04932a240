#include "platform/NativeStorage.h"

// The user's preferences (~/Library/Preferences), in the system's own property-list format.
std::unique_ptr<SettingsStorage> SettingsStorage::userSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("example.org"), QStringLiteral("Tapestrel"));
    const QString where = settings->fileName();
    return std::make_unique<NativeStorage>(std::move(settings), where);
}
