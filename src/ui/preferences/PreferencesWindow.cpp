/*
 * One small tool window with two check boxes over an "Ok"/"Cancel" row. edit loads a copy of the
 * settings, and confirm hands that copy back with only the shown choice changed, while Cancel, Esc
 * and the close box just hide it.
 */
#include "ui/preferences/PreferencesWindow.h"

#include "ui/widgets/Assets.h"
#include "ui/widgets/EnterKey.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

PreferencesWindow::PreferencesWindow(const QString& sessionChoice, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PreferencesWindow"));
    setWindowTitle(QStringLiteral("Tapestrel Preferences"));
    setWindowIcon(assetIcon(QStringLiteral(":/assets/tapestrel-32.png")));
    // Closing it is never the end of the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Laid out, not placed: it grows with the choices to come and with the system's fonts.
    auto* layout = new QVBoxLayout(this);
    startWithSession = new QCheckBox(sessionChoice, this);
    startWithSession->setObjectName(QStringLiteral("startWithSession"));
    layout->addWidget(startWithSession);
    everyPictureOnce = new QCheckBox(QStringLiteral("At random, show every picture once before any repeats"), this);
    everyPictureOnce->setObjectName(QStringLiteral("everyPictureOnce"));
    layout->addWidget(everyPictureOnce);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    // Ok is wired straight to confirm, not through the button box's accepted signal.
    okButton = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    connect(okButton, &QPushButton::clicked, this, &PreferencesWindow::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    pressFocusedButtonOnEnter(*this);
    // Fixed only after every control is in the layout, so the size hint counts them all.
    setFixedSize(sizeHint());
}

void PreferencesWindow::edit(const Settings& settings, bool startsWithSession)
{
    // The whole settings are kept so that fields this window never shows go back unchanged.
    m_settings = settings;
    startWithSession->setChecked(startsWithSession);
    everyPictureOnce->setChecked(settings.schedule.everyPictureOnce);
    startWithSession->setFocus();
}

void PreferencesWindow::confirm()
{
    Settings settings = m_settings;
    settings.schedule.everyPictureOnce = everyPictureOnce->isChecked();
    // Hidden before the signal, so receivers already see it closed, and a later open treats it as
    // not shown and places it afresh.
    hide();
    emit confirmed(settings, startWithSession->isChecked());
}

void PreferencesWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc is "Cancel"; Enter on a check box is "Ok", as in any dialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter while a push button has focus is not taken as Ok here, so a focused Cancel is not
    // confirmed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        confirm();
        return;
    }
    // Every other key takes the usual widget handling.
    QWidget::keyPressEvent(event);
}
