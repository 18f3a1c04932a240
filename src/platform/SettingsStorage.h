#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

struct Folders;

// Where the settings are kept between runs, as named texts ("Group/Key" → text); what the texts mean is the core's
// to say (SettingsKeys).
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;

    // Every key kept and its text; empty when nothing was kept yet. Nothing, with the reason in words for the user,
    // when what is there cannot be read.
    virtual std::optional<QMap<QString, QString>> read(QString* problem) const = 0;
    // Replaces what is kept with `values`, as a whole where the storage allows it; false, with the reason, and what
    // was kept left as it was, when it cannot.
    virtual bool write(const QMap<QString, QString>& values, QString* problem) = 0;
    // Where it is, for messages: a file's path, a registry key.
    virtual QString where() const = 0;

    // Beside the program when the library is (a folder that is carried around keeps its settings with it); else in
    // the user's settings: $XDG_CONFIG_HOME/tapestrel/ on Linux, HKCU\Software\Tapestrel on Windows, the user's
    // preferences on macOS.
    static std::unique_ptr<SettingsStorage> forLibrary(const Folders& folders);
    // The user's settings, as forLibrary() has them for a library that is not beside the program.
    static std::unique_ptr<SettingsStorage> userSettings();
};

// Settings in a small INI file: "[Group]" lines, then "Key=text" lines; written whole or not at all (WholeFile).
class IniStorage final : public SettingsStorage {
public:
    explicit IniStorage(QString path) : m_path(std::move(path)) {}

    std::optional<QMap<QString, QString>> read(QString* problem) const override;
    bool write(const QMap<QString, QString>& values, QString* problem) override;
    QString where() const override;

    // The file's text for these values, and the values a text holds (lines that are no key, or keys with names no
    // version would write, are left out).
    static QByteArray format(const QMap<QString, QString>& values);
    static QMap<QString, QString> parse(const QByteArray& text);

    // A settings file is a few hundred bytes: anything far larger is not one.
    static constexpr qint64 largest = 1024 * 1024;

private:
    QString m_path;
};
