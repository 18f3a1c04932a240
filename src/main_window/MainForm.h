#pragma once

#include "library/Picture.h"
#include "wallpaper/Wallpaper.h"

#include <QTimer>
#include <QWidget>

#include <optional>

struct AppServices;
class LibraryFlows;
class PictureList;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SchedulerController;
class Tray;
class AboutLinks;

// The start window: the library list, the preview, the buttons and the live clock line.
class MainForm final : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(AppServices& services, QWidget* parent = nullptr);
    ~MainForm() override;

    // The start-up sequence; ends by showing the window, even after a failure.
    void start();

    // Writes "wallppr.txt" from the list, telling the user once per run if it cannot.
    void SaveData();

    // Makes `picture` the current picture: the preview shows it and `txtLoad` says `loadText`. False (the user told,
    // nothing changed) when it cannot be shown.
    bool showPicture(const Picture& picture, const QString& loadText);
    // The same for a request from outside the window: the message the window would show is returned instead,
    // empty when the picture is shown.
    QString previewForCaller(const Picture& picture, const QString& loadText);
    const Picture& currentPicture() const { return m_current; }
    // Loads the library entry at `position` into the preview, as a click on the list does.
    bool loadEntry(int position);

    // Makes the current picture the wallpaper; the scheduler's way (the name it is given is not used). The desktop
    // is told even when the bitmap could not be written, and an ongoing failure is reported once. Both return at
    // once: the wallpaper is applied on its own thread, and a failure is shown when it is known.
    void ChangePicture(const QString& FileName);
    // The same for "Set Wall Paper", which tells the desktop only after a good write and reports every failure.
    void SetWallPaper(const QString& path);
    // "Set Wall Paper" for a request from outside the window, whose outcome goes to the caller: its number.
    quint64 setWallPaperForCaller();
    // The picture file at `path` is previewed and set so; 0 and the window's message in `failure` when it cannot be.
    quint64 setWallPaperFromFile(const QString& path, QString* failure);
    Wallpaper& wallpaper() { return m_wallpaper; }
    // Adding and deleting pictures: "Add Picture", a click on the preview, dropped files, "Delete Picture".
    LibraryFlows& libraryFlows() { return *m_libraryFlows; }

    AppServices& services() const { return m_services; }
    // The timer settings window and the scheduled changes.
    SchedulerController& scheduler() const { return *m_scheduler; }
    // The notification-area icon and the About window, links and hover effects of this window.
    Tray& tray() const { return *m_tray; }
    AboutLinks& aboutLinks() const { return *m_aboutLinks; }
    const QString& DataFile() const { return m_dataFile; }

    // Controls, under their own names (also their objectName).
    QLabel* lblTimeDate;
    QLabel* Label2;
    QLabel* ImageAbout;
    PictureList* lstPic;
    QLabel* Image1;
    QLineEdit* txtLoad;
    QCheckBox* chkRnd;
    QPushButton* cmdStop;
    QPushButton* cmdOK;
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;
    QPushButton* cmdSet1;
    QPushButton* cmdAddImg;
    QLabel* EmailLabel;
    QLabel* Label1;
    QLabel* WebLabel;
    QLabel* InfoIcon;
    QLabel* InfoImage;
    QLabel* WebImage;
    QTimer Timer1;
    QMenu* mnuPopUp;
    QAction* mnuShow;
    QAction* mnuChange;
    QAction* mnuSep;
    QAction* mnuExit;

signals:
    // The window unloads (any way it closes); whatever it shows elsewhere, such as a tray icon, goes with it.
    void unloading();
    // The program is to end now.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void tickClock();
    void wallpaperApplied(const Wallpaper::Outcome& outcome);
    bool startUpSteps(QString* failure);
    void exitProgram();
    QSize previewPixelSize() const;

    AppServices& m_services;
    QString m_dataFile;
    bool m_libraryRead = false;
    bool m_saveFailureShown = false;
    bool m_shownOnce = false;
    Picture m_current;
    Wallpaper m_wallpaper;
    LibraryFlows* m_libraryFlows = nullptr; // a child of the window
    SchedulerController* m_scheduler = nullptr; // a child of the window
    Tray* m_tray = nullptr; // a child of the window
    AboutLinks* m_aboutLinks = nullptr; // a child of the window
};
