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
    explicit PreferencesWindow(QWidget* parent = nullptr);

    // Shows `settings` in the controls; what the window does not show is handed back as it is.
    void edit(const Settings& settings);

    QCheckBox* everyPictureOnce;
    QPushButton* okButton;
    QPushButton* cancelButton;

signals:
    void confirmed(const Settings& settings);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();

    Settings m_settings;
};
