#pragma once

#include "core/settings/Settings.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

// "Tapestrel Preferences": the choices the program has beyond its first windows, one small window. It edits a copy
// of the settings and hands it back when the user presses "Ok"; "Cancel", Esc and the close box leave them as they
// were.
class PreferencesWindow final : public QWidget {
    Q_OBJECT
public:
    // `sessionChoice` is how the system names starting with the session.
    explicit PreferencesWindow(const QString& sessionChoice, QWidget* parent = nullptr);

    // Shows `settings` and whether the session starts Tapestrel; what the window does not show is handed back as it
    // is.
    void edit(const Settings& settings, bool startsWithSession);

    QCheckBox* startWithSession;
    QCheckBox* everyPictureOnce;
    QPushButton* okButton;
    QPushButton* cancelButton;

signals:
    void confirmed(const Settings& settings, bool startsWithSession);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();

    Settings m_settings;
};
