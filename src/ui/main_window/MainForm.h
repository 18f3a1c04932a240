#pragma once

#include "ui/main_window/HoverColours.h"

#include <QTimer>
#include <QWidget>

struct Outcome;
class AboutLinks;
class PreferencesLinks;
class AppCore;
struct AppServices;
class LibraryFlows;
class PictureList;
class PressableLabel;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SchedulerController;
class Tray;

// The start window: a view of the program's core. It shows the library's entries, the current picture, whether the
// timer runs and the live clock line, and turns the user's clicks into the core's intents.
class MainForm final : public QWidget {
    Q_OBJECT
public:
    MainForm(AppCore& core, AppServices& services, QWidget* parent = nullptr);
    ~MainForm() override;

    // The start-up sequence; ends by showing the window, even after a failure. In the tray, the icon shows instead,
    // as long as the start went well and the desktop has a notification area.
    enum class Opening { Window, InTray };
    void start(Opening opening = Opening::Window);

    AppCore& core() const { return m_core; }
    // Adding and deleting pictures: "Add Picture", a click on the preview, dropped files, "Delete Picture".
    LibraryFlows& libraryFlows() const { return *m_libraryFlows; }
    // The timer settings window.
    SchedulerController& scheduler() const { return *m_scheduler; }
    // The notification-area icon and the About window.
    Tray& tray() const { return *m_tray; }
    AboutLinks& aboutLinks() const { return *m_aboutLinks; }
    // The preferences window, from the tray menu or a right click on the window.
    PreferencesLinks& preferences() const { return *m_preferences; }

    // Controls. Each one's objectName is its name here, or the one given beside it where that name says nothing.
    QLabel* lblTimeDate;
    PressableLabel* howTo; // Label2: the how-to link
    PressableLabel* ImageAbout;
    PictureList* lstPic;
    QLabel* preview; // Image1: the current picture, stretched to its box
    QLineEdit* txtLoad;
    QCheckBox* chkRnd;
    QPushButton* cmdStop;
    QPushButton* cmdOK;
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;
    QPushButton* cmdSet1;
    QPushButton* cmdAddImg;
    PressableLabel* EmailLabel;
    QLabel* notice; // Label1: the maker's notice line
    PressableLabel* WebLabel;
    QLabel* InfoIcon;
    QLabel* InfoImage;
    QLabel* WebImage;
    QTimer Timer1;
    QMenu* mnuPopUp;
    QAction* mnuShow;
    QAction* aboutAction; // mnuChange: "&About"
    QAction* preferencesAction;
    QAction* mnuSep;
    QAction* mnuExit;

signals:
    // Once, straight after the window's first frame: what that frame does not need starts then.
    void firstFrameShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The hidden pictures the links take as pointers; nothing on the first frame needs them.
    void loadPointerPictures();
    void buildControls();
    void orderTabs();
    void connectCore();
    // Whatever the outcome of what the user asked for here says, the user reads.
    void ask(const Outcome& outcome);
    void tickClock();
    void showCurrent(const QImage& picture, const QString& loadText);
    void showEntries();
    void selectAdded(const QString& name);
    void moveOver(HoverColours::Spot spot);
    void HowTo();
    QSize previewPixelSize() const;

    AppCore& m_core;
    AppServices& m_services;
    bool m_shownOnce = false;
    bool m_painted = false;
    HoverColours m_colours;
    LibraryFlows* m_libraryFlows = nullptr; // a child of the window
    SchedulerController* m_scheduler = nullptr; // a child of the window
    Tray* m_tray = nullptr; // a child of the window
    AboutLinks* m_aboutLinks = nullptr; // a child of the window
    PreferencesLinks* m_preferences = nullptr; // a child of the window
};
