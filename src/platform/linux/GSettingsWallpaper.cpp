#include "platform/linux/GSettingsWallpaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// GIO's headers use `signals` as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace {

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
    void operator()(GSettings* settings) const { g_object_unref(settings); }
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
    void operator()(GError* error) const { g_error_free(error); }
};
template <typename T> using GOwned = std::unique_ptr<T, GFree>;

QString tr(const char* text)
{
    return QCoreApplication::translate("GSettingsWallpaper", text);
}

bool canWrite(GSettingsSchema* schema, GSettings* settings, const char* key)
{
    return key && g_settings_schema_has_key(schema, key) && g_settings_is_writable(settings, key);
}

} // namespace

WallpaperSetter::Result GSettingsWallpaper::apply(const QString& bitmapPath)
{
    const QString shownPath = QDir::toNativeSeparators(bitmapPath);
    const QString schemaName = QString::fromLatin1(m_keys.schema);
    if (!QFileInfo(bitmapPath).isFile())
        return {false, tr("There is no wallpaper file at %1 for %2 to show.").arg(shownPath, m_desktop)};

    // g_settings_new() ends the whole process when the schema is not installed, so look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    const GOwned<GSettingsSchema> schema(source ? g_settings_schema_source_lookup(source, m_keys.schema, TRUE)
                                                : nullptr);
    if (!schema || !g_settings_schema_has_key(schema.get(), m_keys.picture))
        return {false,
                tr("Tapestrel wrote the wallpaper to %1, but cannot tell %2 to show it: the desktop's settings (%3) "
                   "are not installed. Set that file as your wallpaper in the desktop's own settings.")
                    .arg(shownPath, m_desktop, schemaName),
                true};
    const GOwned<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
    if (!g_settings_is_writable(settings.get(), m_keys.picture))
        return {false,
                tr("Tapestrel wrote the wallpaper to %1, but cannot tell %2 to show it: the setting %3 %4 is locked.")
                    .arg(shownPath, m_desktop, schemaName, QString::fromLatin1(m_keys.picture)),
                true};

    FreshName fresh(bitmapPath);
    const QByteArray file = QFile::encodeName(QFileInfo(fresh.path()).absoluteFilePath());
    QByteArray value = file;
    if (m_keys.pictureIsUri) {
        GError* rawError = nullptr;
        const GOwned<gchar> uri(g_filename_to_uri(file.constData(), nullptr, &rawError));
        const GOwned<GError> error(rawError);
        if (!uri)
            return {false, tr("Tapestrel wrote the wallpaper to %1, but cannot name it for %2: %3")
                               .arg(shownPath, m_desktop, QString::fromUtf8(error ? error->message : ""))};
        value = uri.get();
    }

    bool written = g_settings_set_string(settings.get(), m_keys.picture, value.constData());
    if (canWrite(schema.get(), settings.get(), m_keys.darkPicture))
        written = g_settings_set_string(settings.get(), m_keys.darkPicture, value.constData()) && written;
    // "none" shows no picture at all; any other way of fitting it is the user's choice and stays.
    if (canWrite(schema.get(), settings.get(), "picture-options")) {
        const GOwned<gchar> options(g_settings_get_string(settings.get(), "picture-options"));
        if (qstrcmp(options.get(), "none") == 0)
            g_settings_set_string(settings.get(), "picture-options", "zoom");
    }
    g_settings_sync();

    // dconf only warns when it cannot store a change (no session bus, no dconf service) and the setting quietly
    // keeps its old value: reading it back is the only way to know.
    const GOwned<gchar> kept(g_settings_get_string(settings.get(), m_keys.picture));
    if (!written || value != kept.get())
        return {false, tr("Tapestrel wrote the wallpaper to %1, but %2 did not keep the new setting %3 %4; the "
                          "desktop's settings service may not be running. The wallpaper was not changed.")
                           .arg(shownPath, m_desktop, schemaName, QString::fromLatin1(m_keys.picture))};
    fresh.handedOver();
    return {};
}
