/*
 * Keeps the settings as a small UTF-8 INI text. format() writes the ungrouped keys as "key=value"
 * lines, then each group's keys under a "[group]" header, and parse() reads such text back while
 * dropping comments, implausible names and every key under a junk header. read() checks the folder
 * first, takes a missing file as no settings yet and refuses text over `largest` bytes. write()
 * makes the folder and hands the whole text to WholeFile::replace().
 */
#include "platform/FileStatus.h"
#include "platform/Folders.h"
#include "platform/SettingsStorage.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("SettingsStorage", text); }

// Names as Tapestrel writes them: letters, digits and a few marks; anything else in a file is junk, not a key.
bool plausibleName(const QString& name)
{
    // One to a hundred letters, digits, underscores, dots, hyphens or spaces; a slash never
    // passes, so the group and the key are each checked alone.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.\\- ]{1,100}$"));
    return pattern.match(name).hasMatch();
}

// A value stays on its one line: backslashes, line breaks and tabs are written as \\, \n, \r and \t.
QString escaped(const QString& value)
{
    // Example: a tab followed by a backslash is written as \t\\, and unescaped() turns that back
    // into the same two characters.
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            text += QStringLiteral("\\\\");
            break;
        case u'\n':
            text += QStringLiteral("\\n");
            break;
        case u'\r':
            text += QStringLiteral("\\r");
            break;
        case u'\t':
            text += QStringLiteral("\\t");
            break;
        default:
            text += c;
        }
    }
    return text;
}

QString unescaped(const QString& text)
{
    // A backslash takes the character after it: n, r and t become controls, anything else stands
    // for itself, and a lone backslash at the very end is kept. Example: \\n reads as a backslash
    // followed by the letter n, because the first pair is consumed before the n is reached.
    QString value;
    value.reserve(text.size());
    for (qsizetype n = 0; n < text.size(); ++n) {
        const QChar c = text.at(n);
        if (c != u'\\' || n + 1 == text.size()) {
            value += c;
            continue;
        }
        const QChar next = text.at(++n);
        value += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next == u't' ? QChar(u'\t') : next;
    }
    return value;
}

} // namespace

QByteArray IniStorage::format(const QMap<QString, QString>& values)
{
    // Keys without a group first, then each group's keys under its name; QMap keeps both in order.
    QString text;
    QString group;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it.key().contains(u'/'))
            text += it.key() + u'=' + escaped(it.value()) + u'\n';
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it.key().contains(u'/'))
            continue;
        const QString keyGroup = it.key().section(u'/', 0, 0);
        // Keys of one group sort next to each other, so each header is written once. Example:
        // {"Size"→"2", "View/Zoom"→"1"} gives "Size=2", a blank line, "[View]", "Zoom=1".
        if (keyGroup != group) {
            group = keyGroup;
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + u'[' + group + QStringLiteral("]\n");
        }
        text += it.key().section(u'/', 1) + u'=' + escaped(it.value()) + u'\n';
    }
    return text.toUtf8();
}

QMap<QString, QString> IniStorage::parse(const QByteArray& text)
{
    QMap<QString, QString> values;
    QString group;
    for (const QByteArray& rawLine : text.split('\n')) {
        // Trimming also drops the carriage return that Windows line ends leave after the split on
        // '\n'.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            group = plausibleName(name) ? name : QStringLiteral("\x01"); // the keys of a junk group go with it
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // An equals sign at position 0 or none at all means there is no key to read.
        if (equals <= 0 || group == QStringLiteral("\x01"))
            continue;
        const QString key = line.left(equals).trimmed();
        if (!plausibleName(key))
            continue;
        // A later line with the same full name replaces the earlier one.
        values.insert(group.isEmpty() ? key : group + u'/' + key, unescaped(line.mid(equals + 1).trimmed()));
    }
    return values;
}

std::optional<QMap<QString, QString>> IniStorage::read(QString* problem) const
{
    // Checking the folder first lets the message name the real cause: something that is not a
    // folder, or a folder that cannot be searched.
    const QFileInfo folder(QFileInfo(m_path).absolutePath());
    if (folder.exists() && !folder.isDir()) {
        *problem = tr("%1 is not a folder").arg(QDir::toNativeSeparators(folder.filePath()));
        return std::nullopt;
    }
    if (folder.exists() && !folder.isExecutable()) {
        *problem = tr("the folder %1 cannot be read").arg(QDir::toNativeSeparators(folder.filePath()));
        return std::nullopt;
    }
    if (FileStatus::kindOf(m_path) == FileStatus::Kind::Missing)
        return QMap<QString, QString>(); // nothing kept yet
    QFile file;
    if (!FileStatus::openPlainFile(file, m_path, problem))
        return std::nullopt;
    // One byte past the bound is asked for, so a file of exactly `largest` bytes passes and any
    // longer one is caught.
    const QByteArray text = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return std::nullopt;
    }
    if (text.size() > largest) {
        *problem = tr("it is far larger than a settings file");
        return std::nullopt;
    }
    return parse(text);
}

bool IniStorage::write(const QMap<QString, QString>& values, QString* problem)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *problem = tr("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return WholeFile::replace(m_path, format(values), problem);
}

QString IniStorage::where() const { return QDir::toNativeSeparators(m_path); }

std::unique_ptr<SettingsStorage> SettingsStorage::forLibrary(const Folders& folders)
{
    // Folders::forProgramIn() makes the data folder the program folder only when the library stays
    // beside the program.
    if (QDir::cleanPath(folders.data) == QDir::cleanPath(folders.program))
        return std::make_unique<IniStorage>(folders.program + QStringLiteral("/tapestrel.ini"));
    return userSettings();
}
