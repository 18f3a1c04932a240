#pragma once

#include "platform/Autostart.h"

// Windows: the value "Tapestrel" of the user's Run key,
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run: the quoted program path followed by --tray, which
// Windows starts at every logon.
class RunKeyAutostart final : public Autostart {
public:
    bool isOn() const override;
    bool turnOn(const QString& programPath, QString* problem) override;
    bool turnOff(QString* problem) override;
    QString where() const override;
    QString choiceText() const override { return QStringLiteral("Start Tapestrel when Windows starts"); }
};
