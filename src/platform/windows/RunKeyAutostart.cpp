#include "platform/windows/RunKeyAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace {

constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Task Manager and Settings keep the user's "disabled" for an entry of the Run key, by the same name.
constexpr wchar_t approvedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t valueName[] = L"Tapestrel";

QString tr(const char* text) { return QCoreApplication::translate("Autostart", text); }

// The value as it is: none when there is none, empty when it holds no text (which no Tapestrel wrote).
std::optional<QString> runValue()
{
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, runKey, valueName, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return QString();
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
    bytes = DWORD(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, runKey, valueName, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, text.data(), &bytes) != ERROR_SUCCESS)
        return QString();
    return QString::fromWCharArray(text.data());
}

// The program a command line starts: the quoted path, or unquoted up to its ".exe" (Windows itself tries the
// spaces in an unquoted path one by one).
QString programOf(const QString& command)
{
    const QString line = command.trimmed();
    if (line.startsWith(u'"'))
        return line.mid(1, line.indexOf(u'"', 1) - 1);
    const qsizetype exe = line.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
    return exe >= 0 ? line.left(exe + 4) : line.section(u' ', 0, 0);
}

bool startsTapestrel(const QString& command)
{
    return QFileInfo(programOf(command)).fileName().compare(QLatin1String("tapestrel.exe"), Qt::CaseInsensitive) == 0;
}

// Task Manager's "Disabled": the first byte of its value is odd.
bool disabledByUser()
{
    BYTE state[12] = {};
    DWORD bytes = sizeof state;
    return RegGetValueW(HKEY_CURRENT_USER, approvedKey, valueName, RRF_RT_REG_BINARY, nullptr, state, &bytes) ==
               ERROR_SUCCESS &&
           bytes > 0 && (state[0] & 1) != 0;
}

QString reason(LSTATUS status) { return qt_error_string(int(status)); }

} // namespace

bool RunKeyAutostart::isOn() const
{
    const std::optional<QString> command = runValue();
    return command && startsTapestrel(*command) && !disabledByUser();
}

bool RunKeyAutostart::turnOn(const QString& programPath, QString* problem)
{
    const std::optional<QString> command = runValue();
    if (command && !startsTapestrel(*command)) {
        *problem = tr("%1 starts another program (%2), and was left as it is")
                       .arg(where(), command->isEmpty() ? tr("it holds no command") : *command);
        return false;
    }
    // A file name may not hold a quote, so the quotes always end the path.
    const std::wstring written =
        (QLatin1Char('"') + QDir::toNativeSeparators(programPath) + QStringLiteral("\" --tray")).toStdWString();
    const LSTATUS set = RegSetKeyValueW(HKEY_CURRENT_USER, runKey, valueName, REG_SZ, written.c_str(),
                                        DWORD((written.size() + 1) * sizeof(wchar_t)));
    if (set != ERROR_SUCCESS) {
        *problem = tr("%1 cannot be written: %2").arg(where(), reason(set));
        return false;
    }
    // Turned on here, it is to start even where the user once disabled it in Task Manager.
    const LSTATUS cleared = RegDeleteKeyValueW(HKEY_CURRENT_USER, approvedKey, valueName);
    if (cleared != ERROR_SUCCESS && cleared != ERROR_FILE_NOT_FOUND) {
        *problem = tr("Windows keeps it disabled: %1 cannot be cleared: %2")
                       .arg(QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromWCharArray(approvedKey) +
                                QStringLiteral("\\Tapestrel"),
                            reason(cleared));
        return false;
    }
    return true;
}

bool RunKeyAutostart::turnOff(QString* problem)
{
    const std::optional<QString> command = runValue();
    if (!command || !startsTapestrel(*command))
        return true;
    const LSTATUS removed = RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey, valueName);
    if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) {
        *problem = tr("%1 cannot be removed: %2").arg(where(), reason(removed));
        return false;
    }
    return true;
}

QString RunKeyAutostart::where() const
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromWCharArray(runKey) + QStringLiteral("\\Tapestrel");
}

std::unique_ptr<Autostart> makeAutostart() { return std::make_unique<RunKeyAutostart>(); }
