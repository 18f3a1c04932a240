#include "ui/main_window/MainForm.h"

#include "MakerInfo.h"
#include "Version.h"
#include "core/app/AppCore.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "ui/about/AboutLinks.h"
#include "ui/about/ContactLinks.h"
#include "ui/library/PictureList.h"
#include "ui/main_window/AppServices.h"
#include "ui/main_window/LibraryFlows.h"
#include "ui/main_window/SchedulerController.h"
#include "ui/preferences/PreferencesLinks.h"
#include "ui/tray/Tray.h"
#include "ui/widgets/Assets.h"
#include "ui/widgets/BgrColour.h"
#include "ui/widgets/EnterKey.h"
#include "ui/widgets/FittedFont.h"
#include "ui/widgets/Placement.h"
#include "ui/widgets/PressableLabel.h"
#include "ui/widgets/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>

namespace {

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
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        fitCaption(button);
    else
        widget->setFont(fittedFont(widget->font(), text, widget->width()));
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& rect, quint32 colour)
{
    auto* control = place<QLabel>(parent, name, rect);
    control->setText(text);
    paint(control, colour, 0x000000);
    fitText(control, text);
    return control;
}

// A link or a button made of a label: pressed by a click, or by Enter or Space once Tab has reached it.
PressableLabel* pressable(QWidget* parent, const char* name, QAccessible::Role role, const QRect& rect)
{
    auto* control = new PressableLabel(role, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect);
    return control;
}

PressableLabel* pressable(QWidget* parent, const char* name, QAccessible::Role role, const QString& text,
                          const QRect& rect, quint32 colour)
{
    auto* control = pressable(parent, name, role, rect);
    control->setText(text);
    control->setAccessibleName(text);
    paint(control, colour, 0x000000);
    fitText(control, text);
    return control;
}

QLabel* icon(QWidget* parent, const char* name, const QRect& rect, bool shown)
{
    auto* control = place<QLabel>(parent, name, rect);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setVisible(shown);
    return control;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    auto* control = place<QPushButton>(parent, name, rect);
    control->setText(text);
    fitText(control, text);
    return control;
}

} // namespace

// Exactly these buttons: minimizing is the way to the tray, and the fixed layout has nothing to maximize.
MainForm::MainForm(AppCore& core, AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_core(core), m_services(services)
{
    setObjectName(QStringLiteral("MainForm"));
    buildControls();
    pressFocusedButtonOnEnter(*this);
    m_tray = new Tray(*this, *mnuPopUp);
    m_aboutLinks = new AboutLinks(*this, *m_tray, services.dialogs);
    m_preferences = new PreferencesLinks(core, services.sessionStart, *this, *m_tray);
    m_libraryFlows = new LibraryFlows(core, services.dialogs, *this, *preview, *lstPic);
    m_scheduler = new SchedulerController(core, *this, *m_tray, services.dialogs, services.clock);
    connectCore();
    // The window has its own links and hover colours; moves over the bare window put them back, so it must hear
    // of those too.
    setMouseTracking(true);
    for (QWidget* control : std::initializer_list<QWidget*>{WebLabel, EmailLabel, howTo, preview, lblTimeDate,
                                                            cmdAddImg, cmdCancel, notice})
        control->installEventFilter(this);
    // The read-only box would otherwise take a dropped file as text; the window as a whole takes it.
    txtLoad->setAcceptDrops(false);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &MainForm::tickClock);
    connect(cmdCancel, &QPushButton::clicked, &m_core, &AppCore::quit);
    connect(mnuExit, &QAction::triggered, &m_core, &AppCore::quit);
    connect(cmdAddImg, &QPushButton::clicked, m_libraryFlows, &LibraryFlows::AddImage);
    connect(cmdDelete, &QPushButton::clicked, m_libraryFlows, &LibraryFlows::deleteSelected);
    connect(mnuShow, &QAction::triggered, m_tray, &Tray::restore);
    connect(aboutAction, &QAction::triggered, this, [this] { m_aboutLinks->openAbout(AboutLinks::Opening::FromTrayMenu); });
    connect(preferencesAction, &QAction::triggered, m_preferences, [this] { m_preferences->open(); });
    connect(EmailLabel, &PressableLabel::pressed, this,
            [this] { ContactLinks::open(this, m_services.dialogs, ContactLinks::makerMail()); });
    connect(WebLabel, &PressableLabel::pressed, this,
            [this] { ContactLinks::open(this, m_services.dialogs, ContactLinks::makerWeb()); });
    connect(howTo, &PressableLabel::pressed, this, &MainForm::HowTo);
    connect(ImageAbout, &PressableLabel::pressed, this,
            [this] { m_aboutLinks->openAbout(AboutLinks::Opening::FromAboutIcon); });
}

MainForm::~MainForm()
{
    // The helpers watch this window's events; they go before the window is only a QWidget any more.
    delete m_preferences;
    delete m_aboutLinks;
    delete m_scheduler;
    delete m_tray;
    delete m_libraryFlows;
}

void MainForm::connectCore()
{
    m_core.setPreviewSize(previewPixelSize());
    showCurrent(m_core.preview(), m_core.loadText());
    showEntries();
    connect(&m_core, &AppCore::currentPictureChanged, this, &MainForm::showCurrent);
    connect(&m_core, &AppCore::entriesChanged, this, &MainForm::showEntries);
    connect(this, &MainForm::firstFrameShown, &m_core, &AppCore::followLibrary);
    connect(this, &MainForm::firstFrameShown, &m_core, &AppCore::previewCurrent);
    connect(this, &MainForm::firstFrameShown, this, &MainForm::loadPointerPictures);
    connect(&m_core, &AppCore::pictureAdded, this, &MainForm::selectAdded);
    connect(&m_core.outcomes(), &OutcomePolicy::told, this,
            [this](const Message& message) { m_services.dialogs.message(this, message.text, message.title, message.icon); });
    connect(lstPic, &PictureList::entryChosen, this, [this](int position) { ask(m_core.chooseEntry(lstPic->entry(position))); });
    connect(lstPic, &PictureList::takeOffRequested, &m_core, &AppCore::takeOffEntry);
    connect(cmdSet1, &QPushButton::clicked, this, [this] { ask(m_core.SetWallPaper()); });

    // The timer: the box asks for the settings, "Ok (Minimize)" starts the changes and minimizes, "Stop Timer" stops
    // them.
    connect(chkRnd, &QCheckBox::clicked, &m_core, &AppCore::chooseTimer);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        const Outcome started = m_core.startChanges();
        if (started.timerNotChosen)
            setTextColour(chkRnd, 0x00000FFF);
        ask(started);
        if (started.done)
            showMinimized();
    });
    connect(cmdStop, &QPushButton::clicked, this, [this] { ask(m_core.stopChanges()); });
    connect(&m_core, &AppCore::timerChosenChanged, chkRnd, &QCheckBox::setChecked);
    connect(&m_core, &AppCore::settingsRequested, this, [this] { setTextColour(chkRnd, 0x00000000); });
    connect(&m_core, &AppCore::changesStarted, this, [this] { cmdStop->setEnabled(true); });
    connect(&m_core, &AppCore::changesStopped, this, [this] { cmdStop->setEnabled(false); });
    // The program is ending: no icon is left behind to lead nowhere, About and the settings go, and the window
    // closes.
    connect(&m_core, &AppCore::quitting, m_tray, &Tray::removeIcon);
    connect(&m_core, &AppCore::quitting, m_aboutLinks, &AboutLinks::closeAbout);
    connect(&m_core, &AppCore::quitting, m_preferences, &PreferencesLinks::close);
    connect(&m_core, &AppCore::quitting, this, [this] {
        m_scheduler->hideSettings();
        close();
    });
}

void MainForm::ask(const Outcome& outcome)
{
    m_core.outcomes().deliver(OutcomePolicy::Asker::Window, outcome);
}

void MainForm::buildControls()
{
    setWindowTitle(QStringLiteral("The Tapestrel - Version ") + QString::fromUtf16(TapestrelVersion));
    setWindowIcon(assetIcon(QStringLiteral(":/assets/tapestrel-32.png")));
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
    howTo = pressable(this, "Label2", QAccessible::Button, QStringLiteral("HowTo"), twips(5520, 120, 615, 255),
                       0x00FFFFFF);
    howTo->setToolTip(QStringLiteral("How To"));
    ImageAbout = pressable(this, "ImageAbout", QAccessible::Button, twips(4800, 0, 480, 480));
    ImageAbout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageAbout->setPixmap(assetPixmap(QStringLiteral(":/assets/about.png")));
    ImageAbout->setToolTip(QStringLiteral("About"));
    ImageAbout->setAccessibleName(QStringLiteral("About"));

    lstPic = place<PictureList>(this, "lstPic", twips(120, 480, 3615, 2040));
    lstPic->setAccessibleName(QStringLiteral("Pictures"));

    preview = place<QLabel>(this, "Image1", twips(3960, 480, 2055, 2055));
    preview->setFrameShape(QFrame::Box);
    preview->setLineWidth(1);
    preview->setScaledContents(true); // the picture is stretched to the box; it keeps its own pixels elsewhere
    preview->setToolTip(QStringLiteral("Streched Wallpaper"));
    preview->setAccessibleName(QStringLiteral("Streched Wallpaper"));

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

    EmailLabel = pressable(this, "EmailLabel", QAccessible::Link, QString::fromUtf16(MakerInfo::email),
                           twips(120, 4080, 1335, 255), 0x00FFFF00);
    notice = label(this, "Label1", QString(), twips(1680, 4080, 2895, 255), 0x0000FFFF);
    // The box has room for the host name; the link itself opens the whole address.
    const QUrl web(QString::fromUtf16(MakerInfo::web));
    WebLabel = pressable(this, "WebLabel", QAccessible::Link, web.host() + web.path(), twips(4680, 4080, 1335, 255),
                         0x000000FF);

    // Hidden: their pictures become the pointers of the links (loadPointerPictures).
    InfoIcon = icon(this, "InfoIcon", twips(3960, 3000, 480, 480), false);
    InfoIcon->setAccessibleName(QStringLiteral("How To pointer"));
    InfoImage = icon(this, "InfoImage", twips(1080, 3720, 480, 480), false);
    InfoImage->setAccessibleName(QStringLiteral("E-mail pointer"));
    WebImage = icon(this, "WebImage", twips(5160, 3480, 480, 480), false);
    WebImage->setAccessibleName(QStringLiteral("Web pointer"));

    mnuPopUp = new QMenu(QStringLiteral("PopUp_Menu"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuShow = mnuPopUp->addAction(QStringLiteral("&Show Tapestrel"));
    mnuShow->setObjectName(QStringLiteral("mnuShow"));
    aboutAction = mnuPopUp->addAction(QStringLiteral("&About"));
    aboutAction->setObjectName(QStringLiteral("mnuChange"));
    preferencesAction = mnuPopUp->addAction(QStringLiteral("&Preferences..."));
    preferencesAction->setObjectName(QStringLiteral("mnuPreferences"));
    mnuSep = mnuPopUp->addSeparator();
    mnuSep->setObjectName(QStringLiteral("mnuSep"));
    mnuExit = mnuPopUp->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    orderTabs();
}

void MainForm::orderTabs()
{
    // Tab goes as the eye reads: the About icon and HowTo at the top, the list and what is below it, the links at
    // the bottom. The window still opens with the list in the focus, as it always has.
    QWidget* const order[] = {ImageAbout, howTo,  lstPic,    txtLoad, chkRnd,    cmdStop,    cmdOK,
                              cmdDelete,  cmdCancel, cmdSet1, cmdAddImg, EmailLabel, WebLabel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    lstPic->setFocus();
}

void MainForm::start(Opening opening)
{
    const bool started = m_core.start();
    if (m_core.libraryRead()) {
        notice->setText(QString::fromUtf16(MakerInfo::noticePrefix) + QChar(0xA9) +
                        QString::fromUtf16(MakerInfo::noticeSuffix));
        fitText(notice, notice->text());
    }
    // Changes that ran when the program last ended run again, and the program goes where "Ok (Minimize)" takes it:
    // to the notification area.
    const Outcome resumed = m_core.resumeChanges();
    m_core.outcomes().deliver(OutcomePolicy::Asker::Program, resumed);
    // A start that failed has told the user so, and leads back to the window.
    if (started && (opening == Opening::InTray || resumed.done)) {
        m_tray->startInTray([this] { show(); });
        // No frame is drawn while the window is hidden: what waits for the first one starts now.
        m_painted = true;
        QTimer::singleShot(0, this, [this] { emit firstFrameShown(); });
        return;
    }
    // Making the icon asks the desktop for its notification area: that waits for the first frame too.
    if (started)
        connect(this, &MainForm::firstFrameShown, m_tray, &Tray::fill, Qt::SingleShotConnection);
    show();
}

QSize MainForm::previewPixelSize() const
{
    const QRect inside = preview->contentsRect();
    return inside.size() * preview->devicePixelRatioF();
}

void MainForm::showCurrent(const QImage& picture, const QString& loadText)
{
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(preview->devicePixelRatioF());
    preview->setPixmap(pixmap);
    txtLoad->setText(loadText);
    txtLoad->setCursorPosition(0);
}

void MainForm::showEntries() { lstPic->showEntries(m_core.entries()); }

void MainForm::selectAdded(const QString& name)
{
    {
        // Selected so the list shows where the new picture is; the preview already holds it, with its source path.
        const QSignalBlocker quiet(lstPic);
        lstPic->select(int(lstPic->entries().indexOf(name)));
    }
    if (lstPic->selectedIndex() >= 0)
        lstPic->scrollTo(lstPic->currentIndex());
}

void MainForm::tickClock()
{
    const Clock& clock = m_services.clock;
    lblTimeDate->setText(QStringLiteral("Current Time/Date: ") + clock.timeText() + QStringLiteral("; ") +
                         clock.dateText());
}

void MainForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The window's own menu holds what its fixed layout has no room for.
    QMenu menu(this);
    menu.addAction(preferencesAction);
    menu.exec(event->globalPos());
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // Every way of closing ends the program: a hidden process with no window would be lost to the user.
    event->accept();
    m_core.quit();
}

void MainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        centreOnScreen(*this);
    }
    // The screen it shows on may have another pixel density than the one the preview was made for.
    m_core.setPreviewSize(previewPixelSize());
    // The clock line only ticks while someone can see it, and is current the moment it shows.
    if (lblTimeDate->text() != QLatin1String("Tapestrel - Current Time and Date"))
        tickClock();
    Timer1.start();
}

void MainForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Timer1.stop();
}

void MainForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_painted)
        return;
    m_painted = true;
    // Queued: the frame being painted reaches the screen first.
    QTimer::singleShot(0, this, [this] { emit firstFrameShown(); });
}

void MainForm::loadPointerPictures()
{
    if (!WebImage->pixmap().isNull())
        return;
    InfoIcon->setPixmap(assetPixmap(QStringLiteral(":/assets/howto.png")));
    InfoImage->setPixmap(assetPixmap(QStringLiteral(":/assets/mail.png")));
    WebImage->setPixmap(assetPixmap(QStringLiteral(":/assets/web.png")));
}

bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    using Spot = HoverColours::Spot;
    if (event->type() != QEvent::Enter)
        return false;
    loadPointerPictures(); // a pointer can reach a link before the first frame has been told of
    if (watched == WebLabel) {
        moveOver(Spot::WebLabel);
        WebLabel->setCursor(QCursor(WebImage->pixmap(), 0, 0));
    } else if (watched == EmailLabel) {
        moveOver(Spot::EmailLabel);
        EmailLabel->setCursor(QCursor(InfoImage->pixmap(), 0, 0));
    } else if (watched == howTo) {
        moveOver(Spot::HowTo);
        howTo->setCursor(QCursor(InfoIcon->pixmap(), 0, 0));
    } else if (watched == preview || watched == lblTimeDate) {
        moveOver(Spot::PreviewOrClock);
    } else if (watched == cmdAddImg || watched == cmdCancel || watched == notice) {
        moveOver(Spot::ButtonsOrNotice);
    }
    return false;
}

void MainForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!childAt(event->position().toPoint()))
        moveOver(HoverColours::Spot::Background);
    QWidget::mouseMoveEvent(event);
}

void MainForm::moveOver(HoverColours::Spot spot)
{
    m_colours.moveOver(spot);
    setTextColour(WebLabel, m_colours.web);
    setTextColour(EmailLabel, m_colours.email);
    setTextColour(howTo, m_colours.howTo);
}

void MainForm::HowTo()
{
    m_services.dialogs.message(this, ContactLinks::howToText(), QStringLiteral("Tapestrel - How To"),
                               Dialogs::Icon::Information);
}
