#include "platform/linux/GSettingsWallpaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

// GIO's headers use `signals` as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>
#include <type_traits>

namespace {

// GIO and the libraries it brings are loaded when a wallpaper is first set, not with the program: most desktops
// never need them, and loading them made every start slower. GLib itself is Qt's, loaded anyway.
struct Gio {
    GSettingsSchemaSource* (*schemaSourceGetDefault)();
    GSettingsSchema* (*schemaSourceLookup)(GSettingsSchemaSource*, const gchar*, gboolean);
    gboolean (*schemaHasKey)(GSettingsSchema*, const gchar*);
    void (*schemaUnref)(GSettingsSchema*);
    GSettings* (*settingsNewFull)(GSettingsSchema*, GSettingsBackend*, const gchar*);
    gboolean (*isWritable)(GSettings*, const gchar*);
    gboolean (*setString)(GSettings*, const gchar*, const gchar*);
    gchar* (*getString)(GSettings*, const gchar*);
    void (*sync)();
    void (*objectUnref)(gpointer);
    QString problem; // why it could not be loaded; empty when it was
};

const Gio& gio()
{
    static const Gio loaded = [] {
        Gio table{};
        QLibrary library(QStringLiteral("gio-2.0"), 0);
        if (!library.load()) {
            table.problem = library.errorString();
            return table;
        }
        bool complete = true;
        const auto bind = [&library, &complete](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            complete = complete && function;
        };
        bind(table.schemaSourceGetDefault, "g_settings_schema_source_get_default");
        bind(table.schemaSourceLookup, "g_settings_schema_source_lookup");
        bind(table.schemaHasKey, "g_settings_schema_has_key");
        bind(table.schemaUnref, "g_settings_schema_unref");
        bind(table.settingsNewFull, "g_settings_new_full");
        bind(table.isWritable, "g_settings_is_writable");
        bind(table.setString, "g_settings_set_string");
        bind(table.getString, "g_settings_get_string");
        bind(table.sync, "g_settings_sync");
        bind(table.objectUnref, "g_object_unref");
        if (!complete)
            table.problem = library.errorString();
        return table;
    }();
    return loaded;
}

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
    void operator()(GSettings* settings) const { gio().objectUnref(settings); }
    void operator()(GSettingsSchema* schema) const { gio().schemaUnref(schema); }
    void operator()(GError* error) const { g_error_free(error); }
};
template <typename T> using GOwned = std::unique_ptr<T, GFree>;

QString tr(const char* text)
{
    return QCoreApplication::translate("GSettingsWallpaper", text);
}

bool canWrite(GSettingsSchema* schema, GSettings* settings, const char* key)
{
    return key && gio().schemaHasKey(schema, key) && gio().isWritable(settings, key);
}

} // namespace

WallpaperSetter::Result GSettingsWallpaper::apply(const QString& bitmapPath)
{
    const QString shownPath = QDir::toNativeSeparators(bitmapPath);
    const QString schemaName = QString::fromLatin1(m_keys.schema);
    if (!QFileInfo(bitmapPath).isFile())
        return {false, tr("There is no wallpaper file at %1 for %2 to show.").arg(shownPath, m_desktop)};

    const Gio& g = gio();
    if (!g.problem.isEmpty())
        return {false,
                tr("Tapestrel wrote the wallpaper to %1, but cannot tell %2 to show it: the settings library GIO "
                   "cannot be loaded (%3). Set that file as your wallpaper in the desktop's own settings.")
                    .arg(shownPath, m_desktop, g.problem),
                true};
    // g_settings_new() ends the whole process when the schema is not installed, so look it up first.
    GSettingsSchemaSource* source = g.schemaSourceGetDefault();
    const GOwned<GSettingsSchema> schema(source ? g.schemaSourceLookup(source, m_keys.schema, TRUE) : nullptr);
    if (!schema || !g.schemaHasKey(schema.get(), m_keys.picture))
        return {false,
                tr("Tapestrel wrote the wallpaper to %1, but cannot tell %2 to show it: the desktop's settings (%3) "
                   "are not installed. Set that file as your wallpaper in the desktop's own settings.")
                    .arg(shownPath, m_desktop, schemaName),
                true};
    const GOwned<GSettings> settings(g.settingsNewFull(schema.get(), nullptr, nullptr));
    if (!g.isWritable(settings.get(), m_keys.picture))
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

    bool written = g.setString(settings.get(), m_keys.picture, value.constData());
    if (canWrite(schema.get(), settings.get(), m_keys.darkPicture))
        written = g.setString(settings.get(), m_keys.darkPicture, value.constData()) && written;
    // "none" shows no picture at all; any other way of fitting it is the user's choice and stays.
    if (canWrite(schema.get(), settings.get(), "picture-options")) {
        const GOwned<gchar> options(g.getString(settings.get(), "picture-options"));
        if (qstrcmp(options.get(), "none") == 0)
            g.setString(settings.get(), "picture-options", "zoom");
    }
    g.sync();

    // dconf only warns when it cannot store a change (no session bus, no dconf service) and the setting quietly
    // keeps its old value: reading it back is the only way to know.
    const GOwned<gchar> kept(g.getString(settings.get(), m_keys.picture));
    if (!written || value != kept.get())
        return {false, tr("Tapestrel wrote the wallpaper to %1, but %2 did not keep the new setting %3 %4; the "
                          "desktop's settings service may not be running. The wallpaper was not changed.")
                           .arg(shownPath, m_desktop, schemaName, QString::fromLatin1(m_keys.picture))};
    fresh.handedOver();
    return {};
}
