#pragma once

#include "core/scheduler/TimerRules.h"

#include <QTimer>
#include <QWidget>

class Clock;
class Dialogs;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The timer settings window. It starts nothing itself; what it holds becomes the core's schedule when it closes.
class frmTimer final : public QWidget {
    Q_OBJECT
public:
    frmTimer(Dialogs& dialogs, const Clock& clock, QWidget* parent = nullptr);

    // Shows `texts` in the controls: the settings kept from an earlier run. A time of day given there stays put;
    // without one, the box follows the clock as on a first start.
    void showTexts(const TimerTexts& texts);
    // The choices as the controls hold them now, as typed.
    TimerTexts texts() const;
    // ... and as the schedule they make; what was typed and makes no value keeps `previous`'s.
    Schedule schedule(const Schedule& previous) const { return TimerRules::scheduleFrom(texts(), previous); }
    // Whether `txtDate` still follows the clock; once the user goes into it or accepts, it keeps its value.
    bool dateClockRunning() const { return m_dateClockRunning; }

    // Controls. Each one's objectName is its name here, or the one given beside it where that name misleads.
    QGroupBox* Frame1;
    QCheckBox* chkMin;
    QLabel* lblChange;
    QLineEdit* txtChange; // seconds
    QLabel* secondsUnit;  // lblMin: "seconds."
    QLabel* lblChange12;
    QLineEdit* txtChange2; // minutes
    QLabel* minutesUnit;   // lblSec: "minutes."
    QCheckBox* chkTime;
    QLabel* lblChange2;
    QLineEdit* txtDate;
    QLabel* lblCurrent;
    QLineEdit* txtCurrent;
    QRadioButton* optOrder;
    QRadioButton* optRnd;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;
    QTimer Timer1;  // keeps txtCurrent current
    QTimer tmrDate; // keeps txtDate current until it is stopped

signals:
    // The window went away by "Ok", "Cancel" or its close box: the main window is to come back.
    void closedToMain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void fitTimeBoxes();
    void tickCurrent();
    void tickDate();
    void stopDateClock();
    void selectWhole(QLineEdit* box);
    void accept();
    void cancel();

    Dialogs& m_dialogs;
    const Clock& m_clock;
    bool m_dateClockRunning = true;
    bool m_shownOnce = false;
    QString m_timeBoxesFittedFor; // the locale, font and screen the time boxes' font was last fitted for
};
