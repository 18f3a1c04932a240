/*
 * Builds the main window as a fixed layout of absolutely placed controls and wires them to the
 * picture list, the preview, the wallpaper and the clock. The constructor builds the controls,
 * creates the tray and about links, shows the built-in picture and connects the signals; start()
 * then reads the library folder and the list file before showing the window. Choosing an entry
 * decodes its file into a Picture that becomes m_current, and both wallpaper actions apply
 * m_current rather than a path. Closing always saves the list, but only if the library was read at
 * start, then emits unloading and quitRequested.
 */
#include "main_window/MainForm.h"

#include "MakerInfo.h"
#include "Version.h"
#include "library/LibraryFlows.h"
#include "about/AboutLinks.h"
#include "library/PictureList.h"
#include "main_window/AppServices.h"
#include "main_window/EnterKey.h"
#include "main_window/Twips.h"
#include "main_window/ListFile.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "scheduler/SchedulerController.h"
#include "tray/Tray.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

// Gives a widget its text and background colours, both as packed quint32 values converted by
// bgrColor. The background is set on Window and on the widget's own background role, and auto-fill
// is turned on so the colour is painted.
void paint(QWidget* widget, quint32 text, quint32 background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, bgrColor(text));
    palette.setColor(QPalette::Window, bgrColor(background));
    palette.setColor(widget->backgroundRole(), bgrColor(background));
    widget->setAutoFillBackground(true);
    widget->setPalette(palette);
}

// Whatever font the system gives, every caption shows whole in its fixed box.
void fitText(QWidget* widget, const QString& text)
{
    // Buttons get their caption fitted by fitCaption; any other widget gets a font shrunk until
    // `text` fits its current width, so the geometry must be set before this is called.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        fitCaption(button);
    else
        widget->setFont(fittedFont(widget->font(), text, widget->width()));
}

// The control is owned by `parent` through Qt's parent-child tree, so none of the controls built
// here are deleted by hand.
template <typename Control>
Control* place(QWidget* parent, const char* name, const QRect& rect)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect);
    return control;
}

// Every label is painted on black, matching the window's own background.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& rect, quint32 colour)
{
    auto* control = place<QLabel>(parent, name, rect);
    control->setText(text);
    paint(control, colour, 0x000000);
    fitText(control, text);
    return control;
}

// `shown` false keeps the icon on the form only as a holder of its pixmap.
QLabel* icon(QWidget* parent, const char* name, const QString& resource, const QRect& rect, bool shown)
{
    auto* control = place<QLabel>(parent, name, rect);
    control->setPixmap(QPixmap(resource));
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setVisible(shown);
    return control;
}

// The caption is fitted only after the text is set, since fitting depends on the text.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    auto* control = place<QPushButton>(parent, name, rect);
    control->setText(text);
    fitText(control, text);
    return control;
}

} // namespace

// Exactly these buttons: minimizing is the way to the tray, and the fixed layout has nothing to maximize.
MainForm::MainForm(AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services), m_current(Picture::builtin()),
      m_wallpaper(services.module, services.folders.bitmapPath(), services.wallpaperSetter)
{
    // The controls must exist before pressFocusedButtonOnEnter, the tray and showPicture, all of
    // which use them.
    setObjectName(QStringLiteral("MainForm"));
    buildControls();
    pressFocusedButtonOnEnter(*this);
    m_tray = new Tray(*this, services.module);
    m_aboutLinks = new AboutLinks(*this, services.dialogs);
    // m_current starts as the built-in picture, so the preview and both wallpaper actions have a
    // picture before any entry is chosen; the empty load text leaves txtLoad blank.
    showPicture(m_current, QString());
    // Ticks once a second, but only while the window is shown: showEvent starts the timer and
    // hideEvent stops it.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &MainForm::tickClock);
    connect(&m_wallpaper, &Wallpaper::finished, this, &MainForm::wallpaperApplied);
    connect(lstPic, &PictureList::entryChosen, this, &MainForm::loadEntry);
    // Exit saves the list, then closes; closeEvent saves again on the way out.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        SaveData();
        exitProgram();
    });
    // Goes through close() as well, so the menu's Exit also saves and quits through closeEvent.
    connect(mnuExit, &QAction::triggered, this, &MainForm::exitProgram);
    // The path built here is ignored by SetWallPaper, which applies the picture in the preview.
    connect(cmdSet1, &QPushButton::clicked, this,
            [this] { SetWallPaper(m_services.folders.entryPath(lstPic->entry(lstPic->selectedIndex()))); });
    m_libraryFlows = new LibraryFlows(*this);
    m_scheduler = new SchedulerController(*this);
}

MainForm::~MainForm()
{
    // The flows watch this window's events; they go before the window is only a QWidget any more.
    delete m_aboutLinks;
    delete m_tray;
    delete m_scheduler;
    delete m_libraryFlows;
}

void MainForm::buildControls()
{
    setWindowTitle(QStringLiteral("The Tapestrel - Version ") + QString::fromUtf16(TapestrelVersion));
    setWindowIcon(QIcon(QStringLiteral(":/assets/tapestrel-32.png")));
    // The window cannot be resized; every control below has a fixed box inside this size.
    setFixedSize(twips(6210), twips(4335));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // The layout gives each control a fixed box; a compact font keeps every caption whole in it.
    QFont compact = font();
    compact.setPointSizeF(7.5);
    setFont(compact);

    lblTimeDate = label(this, "lblTimeDate", QStringLiteral("Tapestrel - Current Time and Date"),
                        twips(120, 120, 4695, 255), 0x0000FF00);
    Label2 = label(this, "Label2", QStringLiteral("HowTo"), twips(5520, 120, 615, 255), 0x00FFFFFF);
    Label2->setToolTip(QStringLiteral("How To"));
    ImageAbout = icon(this, "ImageAbout", QStringLiteral(":/assets/about.png"), twips(4800, 0, 480, 480), true);
    ImageAbout->setToolTip(QStringLiteral("About"));
    ImageAbout->setAccessibleName(QStringLiteral("About"));

    lstPic = place<PictureList>(this, "lstPic", twips(120, 480, 3615, 2040));
    lstPic->setAccessibleName(QStringLiteral("Pictures"));

    Image1 = place<QLabel>(this, "Image1", twips(3960, 480, 2055, 2055));
    Image1->setFrameShape(QFrame::Box);
    Image1->setLineWidth(1);
    Image1->setScaledContents(true); // the picture is stretched to the box; it keeps its own pixels elsewhere
    Image1->setToolTip(QStringLiteral("Streched Wallpaper"));
    Image1->setAccessibleName(QStringLiteral("Streched Wallpaper"));

    // Read-only, so nothing is typed; text the program sets (a full path) is never cut to a length limit.
    txtLoad = place<QLineEdit>(this, "txtLoad", twips(120, 2640, 3615, 285));
    txtLoad->setReadOnly(true);
    txtLoad->setAccessibleName(QStringLiteral("Picture file"));
    QPalette white = txtLoad->palette();
    white.setColor(QPalette::Base, bgrColor(0x00FFFFFF));
    white.setColor(QPalette::Text, Qt::black);
    txtLoad->setPalette(white);

    chkRnd = place<QCheckBox>(this, "chkRnd", twips(3960, 2640, 2055, 255));
    chkRnd->setText(QStringLiteral("Timer Wallpaper Change"));
    chkRnd->setToolTip(QStringLiteral("Set WallPaper Changer Timer"));
    paint(chkRnd, 0x00FFFF00, 0x000000);
    fitText(chkRnd, chkRnd->text());

    cmdStop = button(this, "cmdStop", QStringLiteral("Stop Timer"), twips(120, 3120, 1455, 375));
    cmdStop->setEnabled(false);
    cmdOK = button(this, "cmdOK", QStringLiteral("Ok (Minimize)"), twips(2280, 3120, 1455, 375));
    cmdDelete = button(this, "cmdDelete", QStringLiteral("Delete Picture"), twips(4440, 3120, 1575, 375));
    cmdDelete->setToolTip(QStringLiteral("Remove Image"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Exit"), twips(120, 3600, 1455, 375));
    cmdSet1 = button(this, "cmdSet1", QStringLiteral("Set Wall Paper"), twips(2280, 3600, 1455, 375));
    cmdSet1->setToolTip(QStringLiteral("Set Selected Image as WallPaper"));
    cmdAddImg = button(this, "cmdAddImg", QStringLiteral("Add Picture"), twips(4440, 3600, 1575, 375));
    cmdAddImg->setToolTip(QStringLiteral("Add Image"));

    EmailLabel = label(this, "EmailLabel", QString::fromUtf16(MakerInfo::email), twips(120, 4080, 1335, 255),
                       0x00FFFF00);
    // Left empty until startUpSteps has read the library folder; if that fails, the notice stays
    // blank.
    Label1 = label(this, "Label1", QString(), twips(1680, 4080, 2895, 255), 0x0000FFFF);
    // The box has room for the host name; the link itself opens the whole address.
    const QUrl web(QString::fromUtf16(MakerInfo::web));
    WebLabel = label(this, "WebLabel", web.host() + web.path(), twips(4680, 4080, 1335, 255),
                     0x000000FF);

    // Hidden: their pictures become the pointers of the links.
    InfoIcon = icon(this, "InfoIcon", QStringLiteral(":/assets/howto.png"), twips(3960, 3000, 480, 480), false);
    InfoIcon->setAccessibleName(QStringLiteral("How To pointer"));
    InfoImage = icon(this, "InfoImage", QStringLiteral(":/assets/mail.png"), twips(1080, 3720, 480, 480), false);
    InfoImage->setAccessibleName(QStringLiteral("E-mail pointer"));
    WebImage = icon(this, "WebImage", QStringLiteral(":/assets/web.png"), twips(5160, 3480, 480, 480), false);
    WebImage->setAccessibleName(QStringLiteral("Web pointer"));

    // Only mnuExit is connected in this file.
    mnuPopUp = new QMenu(QStringLiteral("PopUp_Menu"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuShow = mnuPopUp->addAction(QStringLiteral("&Show Tapestrel"));
    mnuShow->setObjectName(QStringLiteral("mnuShow"));
    mnuChange = mnuPopUp->addAction(QStringLiteral("&About"));
    mnuChange->setObjectName(QStringLiteral("mnuChange"));
    mnuSep = mnuPopUp->addSeparator();
    mnuSep->setObjectName(QStringLiteral("mnuSep"));
    mnuExit = mnuPopUp->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
}

void MainForm::start()
{
    QString failure;
    // A failed start still shows the window, with the error dialog first, so the user is not left
    // without one.
    if (!startUpSteps(&failure)) {
        if (!failure.isEmpty())
            qWarning("Tapestrel start-up: %s", qPrintable(failure));
        m_services.dialogs.message(this, QStringLiteral("Error Reading Data File"),
                                   QStringLiteral("Tapestrel Information"), Dialogs::Icon::Critical);
    }
    show();
}

bool MainForm::startUpSteps(QString* failure)
{
    const Folders& folders = m_services.folders;

    // A missing library folder is a first run, not an error.
    const QString library = folders.libraryFolder();
    // mkpath succeeds when the folder already exists, so only a folder that cannot be made or
    // listed fails here.
    if (!QDir().mkpath(library) || !lstPic->setFolder(library)) {
        *failure = QStringLiteral("the library folder %1 cannot be created or read").arg(QDir::toNativeSeparators(library));
        return false;
    }
    // From here on SaveData may overwrite the list file; before it, the list on screen would be
    // empty rather than the user's.
    m_libraryRead = true;

    Label1->setText(QString::fromUtf16(MakerInfo::noticePrefix) + QChar(0xA9) +
                    QString::fromUtf16(MakerInfo::noticeSuffix));
    fitText(Label1, Label1->text());

    const QString listPath = folders.listFile();
    if (!ListFile::IsFileThere(listPath)) {
        // Set before create so that a failed create still leaves SaveData's message naming this
        // file.
        m_dataFile = listPath;
        if (!ListFile::create(listPath, failure))
            return false;
    }
    m_dataFile = listPath;
    if (!ListFile::readThrough(listPath, failure))
        return false;
    // The tray is filled only after the list file has been read through, so it sees what the file
    // holds.
    m_tray->fill();
    return true;
}

void MainForm::SaveData()
{
    QString reason;
    if (!m_libraryRead) {
        // An empty list written now would wipe out a good one.
        reason = tr("the library folder %1 could not be read at start, so the list was left as it was")
                     .arg(QDir::toNativeSeparators(m_services.folders.libraryFolder()));
    } else if (ListFile::write(m_dataFile, lstPic->entries(), &reason)) {
        return;
    }
    // At most one save-failure dialog per run, although closing can try to save twice.
    if (m_saveFailureShown)
        return;
    m_saveFailureShown = true;
    const QString file = QDir::toNativeSeparators(m_dataFile.isEmpty() ? m_services.folders.listFile() : m_dataFile);
    m_services.dialogs.message(this,
                               tr("The picture list %1 could not be saved: %2.\nThe pictures themselves are unchanged.")
                                   .arg(file, reason),
                               applicationTitle(), Dialogs::Icon::Warning);
}

bool MainForm::loadEntry(int position)
{
    // An out-of-range position gives an empty name, which is refused without any dialog.
    const QString name = lstPic->entry(position);
    if (name.isEmpty())
        return false;
    const QString path = m_services.folders.entryPath(name);
    QString error;
    std::optional<Picture> picture = Picture::fromFile(path, &error);
    // On failure the preview, txtLoad and m_current keep the picture they had.
    if (!picture) {
        m_services.dialogs.message(
            this, tr("The picture %1 cannot be shown: %2\nThe preview keeps the picture it had.")
                      .arg(QDir::toNativeSeparators(path), error),
            applicationTitle(), Dialogs::Icon::Warning);
        return false;
    }
    showPicture(*picture, name);
    return true;
}

// contentsRect leaves out the 1-pixel box frame; multiplying by the device pixel ratio asks for
// physical pixels, so a 135 by 135 inside at ratio 2 decodes to 270 by 270.
QSize MainForm::previewPixelSize() const
{
    const QRect inside = Image1->contentsRect();
    return inside.size() * Image1->devicePixelRatioF();
}

// Decodes before touching anything, so a failed decode changes nothing; m_current is replaced only
// after the preview has been set.
bool MainForm::showPicture(const Picture& picture, const QString& loadText)
{
    QString error;
    const QImage preview = picture.decodeScaled(previewPixelSize(), &error);
    if (preview.isNull()) {
        m_services.dialogs.message(this,
                                   tr("The picture %1 cannot be shown: %2\nThe preview keeps the picture it had.")
                                       .arg(QDir::toNativeSeparators(picture.path()), error),
                                   applicationTitle(), Dialogs::Icon::Warning);
        return false;
    }
    QPixmap pixmap = QPixmap::fromImage(preview);
    // Marks the pixmap as high-resolution so it fills the label at its logical size instead of
    // showing twice as large.
    pixmap.setDevicePixelRatio(Image1->devicePixelRatioF());
    Image1->setPixmap(pixmap);
    txtLoad->setText(loadText);
    // Puts the start of a long path in view rather than its end.
    txtLoad->setCursorPosition(0);
    m_current = picture;
    return true;
}

void MainForm::ChangePicture(const QString& FileName)
{
    Q_UNUSED(FileName); // the picture always comes from the preview
    // Applies the picture's bytes already held in memory, so it still works after its file is
    // gone.
    m_wallpaper.change(m_current);
}

void MainForm::SetWallPaper(const QString& path)
{
    Q_UNUSED(path); // likewise
    m_wallpaper.set(m_current);
}

void MainForm::wallpaperApplied(const Wallpaper::Outcome& outcome)
{
    // An outcome with no message is a success and stays silent.
    if (!outcome.message.isEmpty())
        m_services.dialogs.message(this, outcome.message, applicationTitle(), Dialogs::Icon::Warning);
}

void MainForm::tickClock()
{
    const Clock& clock = m_services.clock;
    lblTimeDate->setText(QStringLiteral("Current Time/Date: ") + clock.timeText() + QStringLiteral("; ") +
                         clock.dateText());
}

void MainForm::exitProgram() { close(); }

void MainForm::closeEvent(QCloseEvent* event)
{
    // Every way of closing ends the program: a hidden process with no window would be lost to the user.
    SaveData();
    // The list is saved before unloading is emitted, so whatever reacts to it runs after the save.
    emit unloading();
    event->accept();
    emit quitRequested();
}

void MainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring happens on the first show only, so a window the user moved keeps its place when it
    // comes back from the tray. With the available centre at (960, 540), the frame centre at (400,
    // 300) and pos (100, 100), it moves to (660, 340); using frameGeometry centres the decorations
    // too.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    }
    // The clock line only ticks while someone can see it, and is current the moment it shows.
    if (lblTimeDate->text() != QLatin1String("Tapestrel - Current Time and Date"))
        tickClock();
    // While the label still shows its starting caption it is left as it is, and the first tick
    // replaces it one second later; on later shows it is brought up to date at once.
    Timer1.start();
}

void MainForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Timer1.stop();
}
