// The About window, the contact links, the how-to message and the links' hover colours and pointers.
#include "Captions.h"
#include "MainFormFixture.h"

#include "MakerInfo.h"
#include "Version.h"
#include "ui/about/AboutLinks.h"
#include "ui/about/ContactLinks.h"
#include "ui/about/frmAbout.h"
#include "ui/widgets/PressableLabel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWindow>

namespace {

// The literal texts below are written for the maker details a build gets by default.
bool defaultMaker()
{
    // Every maker field must equal its default text; tests that spell out addresses skip, or leave
    // out those checks, when any differs.
    return QString::fromUtf16(MakerInfo::name) == "The Tapestrel Project" &&
           QString::fromUtf16(MakerInfo::email) == "tapestrel@example.org" &&
           QString::fromUtf16(MakerInfo::productEmail) == "tapestrel@example.org" &&
           QString::fromUtf16(MakerInfo::web) == "https://tapestrel.example.org" &&
           QString::fromUtf16(MakerInfo::noticePrefix) == "Copyright " &&
           QString::fromUtf16(MakerInfo::noticeSuffix) == " 2026 The Tapestrel Project" &&
           QString::fromUtf16(MakerInfo::rights) == "All rights reserved.";
}

// The main window started and exposed, with the pointer parked at the bottom right corner of the
// primary screen.
struct StartedForm : MainFormFixture {
    StartedForm()
    {
        // Windows tells a window that shows under the pointer of the pointer, a move of its own at any later
        // moment: the pointer waits in a corner, away from where the windows show.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        form->start();
        // A window not exposed in time is only warned about; the test goes on and fails at its own
        // checks.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the main window was not shown");
    }
    frmAbout* openAbout()
    {
        // Clicks the About icon; returns the window aboutLinks() holds, null when none opened.
        QTest::mouseClick(form->ImageAbout, Qt::LeftButton);
        return form->aboutLinks().about();
    }
};

// Takes the addresses the program hands to the desktop, instead of starting a mail program or a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object for the three schemes, so QDesktopServices::openUrl calls the slot
    // named "open" instead of starting a program; the name must match the slot below.
    UrlCatcher()
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Unsets the handlers, so later tests do not hand addresses to a destroyed object.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList urls;
public slots:
    // Fully encoded, so a space in a query shows as %20, as the expected addresses are written.
    void open(const QUrl& url) { urls << url.toString(QUrl::FullyEncoded); }
};

// Hover colours are read from the palette's WindowText, so these checks see only colours set that
// way.
QColor textColour(const QWidget* control) { return control->palette().color(QPalette::WindowText); }

// Counts the mouse moves a widget is told of at one point; coming in from outside, the pointer's entry is the move.
class MovesAt : public QObject {
public:
    MovesAt(QWidget* widget, QPoint at) : m_at(at) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Counts only events at exactly m_at in widget coordinates and returns false, so the widget
    // still gets every event.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) &&
            static_cast<QSinglePointEvent*>(event)->position().toPoint() == m_at)
            ++count;
        return false;
    }

private:
    QPoint m_at;
};

// Moves the mouse over `target` as the window system reports it to Qt, and tells whether the widget learnt of it.
// Warping the real pointer instead leaves the report to the window system's own time: under Windows a message of
// its own, later, or none where the pointer already was.
bool moveMouse(QWidget* target, QPoint at)
{
    MovesAt moves(target, at);
    QWindow* window = target->window()->windowHandle();
    // A widget whose window has no native window cannot be reached this way.
    if (!window)
        return false;
    // The point is mapped from the widget to its top-level QWindow through global coordinates.
    const QPoint local = window->mapFromGlobal(target->mapToGlobal(at));
    // The entry is sent only when the window is not already under the mouse, as a real pointer
    // coming from outside would be.
    if (!target->window()->underMouse()) {
        // The pointer comes in from outside: the window is told of its entry first, as the window system does.
        QEnterEvent entry(local, local, window->mapToGlobal(local));
        QCoreApplication::sendEvent(window, &entry);
    }
    // Sent to the QWindow rather than the widget, so Qt itself decides which widget lies under the
    // point and sends it Enter and Move.
    QTest::mouseMove(window, local);
    // A control learns of the pointer when it enters; the window itself follows every move.
    return target->isWindow() ? moves.count > 0 : target->underMouse();
}

QWidget* control(MainForm& form, const QString& name)
{
    // "MainForm" names the window itself; any other name is looked up among its children by
    // objectName, null when absent.
    return name == "MainForm" ? &form : form.findChild<QWidget*>(name);
}

} // namespace

// Each _data slot feeds rows to the test after it; the unopenable-link test exists only off
// Windows.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void aboutWindowMatchesItsLayout();
    void theAboutIconSwapsTheWindows();
    void closingAboutBringsBackTheMainWindow_data();
    void closingAboutBringsBackTheMainWindow();
    void exitWithAboutOpenEndsWithoutBringingTheWindowBack();
    void linksHandTheirAddressToTheDesktop_data();
    void linksHandTheirAddressToTheDesktop();
#ifndef Q_OS_WIN
    void linkTheDesktopCannotOpenIsReported();
#endif
    void howToShowsTheTwelveLines();
    void hoverColours_data();
    void hoverColours();
    void linksTakeTheirIconsAsPointers_data();
    void linksTakeTheirIconsAsPointers();
    void tabReachesTheLinksInReadingOrder_data();
    void tabReachesTheLinksInReadingOrder();
    void enterOrSpacePressesWhatHasTheFocus_data();
    void enterOrSpacePressesWhatHasTheFocus();
    void theFocusShowsAsAFrameAndNothingElse_data();
    void theFocusShowsAsAFrameAndNothingElse();
    void screenReadersFindLinksAndButtonsAndPressThem_data();
    void screenReadersFindLinksAndButtonsAndPressThem();
};

void TestAbout::aboutWindowMatchesItsLayout()
{
    StartedForm f;
    frmAbout* about = f.openAbout();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->windowTitle(), "The Tapestrel V" + QString::fromUtf16(TapestrelVersion));
    // The window's fixed client size; picStar fills its top 201 by 201 square.
    QCOMPARE(about->size(), QSize(201, 364));
    QVERIFY(about->windowFlags() & Qt::Tool); // a tool window: not in the task bar
    QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(about->windowIcon().pixmap(32).toImage(), QPixmap(":/assets/about.png").toImage());
    const QRect screen = about->screen()->geometry();
    // Centred on its screen within one pixel on each axis, allowing for odd sizes that cannot
    // split evenly.
    QVERIFY(qAbs(about->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(about->frameGeometry().center().y() - screen.center().y()) <= 1);

    QCOMPARE(about->picStar->geometry(), QRect(0, 0, 201, 201));
    QCOMPARE(about->picStar->pixmap().size(), QSize(200, 200));
    QCOMPARE(about->picStar->pixmap().toImage(), QPixmap(":/assets/builtin.jpg").toImage());
    QCOMPARE(about->about_title->text(), QString("The Tapestrel"));
    QVERIFY(about->about_title->font().bold());
    QCOMPARE(about->version->text(), "Version " + QString::fromUtf16(TapestrelVersion));
    QCOMPARE(about->cmdOK->text(), QString("Done"));
    QCOMPARE(about->cmdOK->geometry(), QRect(112, 328, 81, 33));
    QVERIFY(captionShowsWhole(about->cmdOK));
    QCOMPARE(about->Image3->geometry(), QRect(16, 328, 32, 32));
    QVERIFY(about->Image3->isVisible());
    // The two icons are hidden: they serve only as the pixmaps for the links' pointers.
    QVERIFY(!about->EmailImage->isVisible() && !about->WebImage->isVisible());
    QCOMPARE(about->Line1->geometry().top(), 240);
    QCOMPARE(about->Line2->geometry().top(), 272);
    QCOMPARE(textColour(about->webLink), QColor(0, 0, 255));
    QCOMPARE(textColour(about->mailLink), QColor(0, 0, 255));
    // The exact texts are checked only for the default maker details; the checks below hold for
    // any.
    if (defaultMaker()) {
        QCOMPARE(about->copywrite->text(), QString("Copyright \u00A9 2026 The Tapestrel Project"));
        QCOMPARE(about->rightsLine->text(), QString("All rights reserved."));
        QCOMPARE(about->webLink->text(), QString("https://tapestrel.example.org"));
        QCOMPARE(about->mailLink->text(), QString("tapestrel@example.org"));
    }
    // Every caption shows whole and stays inside the window; every control has a name for screen readers.
    for (QLabel* caption : std::initializer_list<QLabel*>{about->about_title, about->version, about->copywrite,
                                                          about->rightsLine, about->webLink, about->mailLink}) {
        // Each caption's text must fit its label's width and the label must lie within the window;
        // a failure names the label.
        QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width(),
                 qPrintable(caption->objectName()));
        QVERIFY2(about->rect().contains(caption->geometry()), qPrintable(caption->objectName()));
        QCOMPARE(caption->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }
    // Every child widget, not just the captions, needs an accessible name; a failure names the
    // child.
    for (const QWidget* child : about->findChildren<QWidget*>())
        QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(child->objectName()));
}

void TestAbout::theAboutIconSwapsTheWindows()
{
    StartedForm f;
    QPointer<frmAbout> about = f.openAbout();
    QVERIFY(about);
    // About takes the main window's place: it shows while the main window is hidden.
    QVERIFY(about->isVisible());
    QVERIFY(!f.form->isVisible());
    // The main window's hidden and comes back by About alone; nothing else opened meanwhile.
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestAbout::closingAboutBringsBackTheMainWindow_data()
{
    // The five ways to close About, each run on a fresh fixture.
    QTest::addColumn<QString>("how");
    QTest::newRow("Done") << "Done";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("Return") << "Return";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("the close box") << "close";
}

void TestAbout::closingAboutBringsBackTheMainWindow()
{
    QFETCH(QString, how);
    StartedForm f;
    QPointer<frmAbout> about = f.openAbout();
    QVERIFY(about);
    // The keys go to cmdOK; "close" closes the window as its close box would.
    if (how == "Done")
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    else if (how == "Enter")
        QTest::keyClick(about->cmdOK, Qt::Key_Enter);
    else if (how == "Return")
        QTest::keyClick(about->cmdOK, Qt::Key_Return);
    else if (how == "Esc")
        QTest::keyClick(about->cmdOK, Qt::Key_Escape);
    else
        about->close();
    QVERIFY(f.form->isVisible());
    // Back in its normal state, not minimized.
    QCOMPARE(f.form->windowState(), Qt::WindowNoState);
    // Waits until the QPointer is null, so About is deleted, at once or later from the event loop,
    // and aboutLinks() no longer holds it.
    QTRY_VERIFY(!about); // dropped: the next opening loads a fresh one
    QVERIFY(!f.form->aboutLinks().about());

    // Reopening after a close must again hide the main window.
    QPointer<frmAbout> again = f.openAbout();
    QVERIFY(again);
    QVERIFY(again->isVisible());
    QVERIFY(!f.form->isVisible());
}

void TestAbout::exitWithAboutOpenEndsWithoutBringingTheWindowBack()
{
    StartedForm f;
    // Opened from the tray action, so the main window stays as it was when About shows.
    f.form->aboutAction->trigger(); // "&About" from the tray menu leaves the main window as it is
    QPointer<frmAbout> about = f.form->aboutLinks().about();
    QVERIFY(about);
    QSignalSpy unloads(f.core.get(), &AppCore::quitting);
    // Clicking Exit starts the program's end while About is still open.
    QTest::mouseClick(f.form->cmdCancel, Qt::LeftButton);
    // Ending the program closes what is still open; the main window must not come back to be closed again.
    QApplication::closeAllWindows();
    QTRY_VERIFY(!about);
    QVERIFY(!f.form->isVisible());
    // AppCore::quitting is emitted exactly once, even though closeAllWindows() closes About
    // afterwards.
    QCOMPARE(unloads.size(), 1);
}

void TestAbout::linksHandTheirAddressToTheDesktop_data()
{
    QTest::addColumn<bool>("onAbout");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");
    // Only the main window's e-mail link carries a subject; About's is the bare address.
    QTest::newRow("the main window's e-mail address asks for information")
        << false << "EmailLabel" << "mailto:tapestrel@example.org?Subject=Infomation%20Request";
    QTest::newRow("the main window's web address") << false << "WebLabel" << "https://tapestrel.example.org";
    QTest::newRow("About's web address") << true << "Label3" << "https://tapestrel.example.org";
    QTest::newRow("About's e-mail address") << true << "Label1" << "mailto:tapestrel@example.org";
}

void TestAbout::linksHandTheirAddressToTheDesktop()
{
    QFETCH(bool, onAbout);
    QFETCH(QString, link);
    QFETCH(QString, url);
    if (!defaultMaker())
        QSKIP("the addresses are written for the default maker details");
    // Declared before the form, so it is destroyed after it and the handlers stay set while the
    // form lives.
    UrlCatcher desktop;
    StartedForm f;
    QWidget* window = f.form.get();
    if (onAbout)
        window = f.openAbout();
    QLabel* label = window->findChild<QLabel*>(link);
    QVERIFY(label);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(desktop.urls, QStringList{url});
    QVERIFY(f.dialogs.shown.isEmpty());
    // A right click or a press dragged off the link opens nothing.
    QTest::mouseClick(label, Qt::RightButton);
    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 5, 2));
    QCOMPARE(desktop.urls.size(), 1);
}

#ifndef Q_OS_WIN // Windows always has a program for a web address: the default browser, or its own choice
void TestAbout::linkTheDesktopCannotOpenIsReported()
{
    // No handler and no program to hand the address to.
    QTemporaryDir emptyPath;
    // An empty directory as PATH and no browser variables leave QDesktopServices no program to
    // start.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    StartedForm f;
    QTest::mouseClick(f.form->WebLabel, Qt::LeftButton);
    // PATH is restored before the checks, since a failing check returns from the test and would
    // leave it empty for the rest.
    qputenv("PATH", path);
    QCOMPARE(f.dialogs.shown.size(), 1);
    // One warning naming the maker's web address, under the program's title.
    QVERIFY2(f.dialogs.shown[0].text.contains(QString::fromUtf16(MakerInfo::web)), qPrintable(f.dialogs.shown[0].text));
    QCOMPARE(f.dialogs.shown[0].title, QString("Tapestrel"));
    QCOMPARE(f.dialogs.shown[0].icon, Dialogs::Icon::Warning);
}
#endif

void TestAbout::howToShowsTheTwelveLines()
{
    if (!defaultMaker())
        QSKIP("the text is written for the default maker details");
    StartedForm f;
    QTest::mouseClick(f.form->howTo, Qt::LeftButton);
    QCOMPARE(f.dialogs.shown.size(), 1);
    // 48 and 128 hyphens, written out.
    const QString expected = QStringLiteral(
        "How to Use Tapestrel \n\r"
        "------------------------------------------------\n\r"
        "1. Click on 'Timer Wallpaper Change' to set the Timer\n\r"
        "2. After Time Settings, click on: Ok (Minimize) to minimize Tapestrel\n\r"
        "3. Tapestrel will show in your System Tray as an icon.\n\r"
        "4. To Re-Open Tapestrel, Click on it's ICON in the System Tray.\n\r"
        "--------------------------------------------------------------------------------------------------------------------------------\n\r"
        " * You may add image files to the Tapestrel by clicking on the: 'Add Picture' button *\n\r"
        " * To Remove image files, click on the 'Delete Picture' button *\n\r"
        "--------------------------------------------------------------------------------------------------------------------------------\n\r"
        " For Questions/Suggestions please click on the Email address (tapestrel@example.org) on the Tapestrel Main "
        "Window \n\r"
        " For The Tapestrel Project Web Site, Please click on the URL (https://tapestrel.example.org) on the Main "
        "Tapestrel Window \n\r");
    // Every line ends in "\n\r", in that order, and the comparison is exact, trailing spaces
    // included.
    QCOMPARE(f.dialogs.shown[0].text, expected);
    // Twelve lines: the title, three rules of hyphens, four steps, two notes and two contact
    // lines.
    QCOMPARE(f.dialogs.shown[0].text.count("\n\r"), 12);
    QCOMPARE(f.dialogs.shown[0].title, QString("Tapestrel - How To"));
    QCOMPARE(f.dialogs.shown[0].icon, Dialogs::Icon::Information);
    // The How To message leaves the main window shown.
    QVERIFY(f.form->isVisible());
}

void TestAbout::hoverColours_data()
{
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QColor>("web");
    QTest::addColumn<QColor>("email");
    QTest::addColumn<QColor>("howTo");
    // Colours at rest: web red, e-mail cyan, HowTo white; a link under the pointer takes the hover
    // green.
    const QColor hover(14, 240, 15), red(255, 0, 0), cyan(0, 255, 255), white(255, 255, 255);
    QTest::newRow("at rest") << QStringList{} << red << cyan << white;
    QTest::newRow("over the web address") << QStringList{"WebLabel"} << hover << cyan << white;
    // Leaving a link for the bare window puts it back to rest and turns HowTo red.
    QTest::newRow("web address, then the bare window") << QStringList{"WebLabel", "MainForm"} << red << cyan << red;
    QTest::newRow("over the e-mail address") << QStringList{"EmailLabel"} << red << hover << white;
    QTest::newRow("e-mail address, then Add Picture") << QStringList{"EmailLabel", "cmdAddImg"} << red << cyan << white;
    QTest::newRow("web address, then Exit") << QStringList{"WebLabel", "cmdCancel"} << red << cyan << white;
    QTest::newRow("both addresses, then the notice line")
        << QStringList{"WebLabel", "EmailLabel", "Label1"} << red << cyan << white;
    QTest::newRow("over HowTo") << QStringList{"Label2"} << red << cyan << hover;
    // The preview and the clock line act as the bare window for HowTo: it turns red, not back to
    // white.
    QTest::newRow("HowTo, then the preview: red, not white") << QStringList{"Label2", "Image1"} << red << cyan << red;
    QTest::newRow("HowTo, then the clock line") << QStringList{"Label2", "lblTimeDate"} << red << cyan << red;
    // Over Exit, HowTo keeps the hover colour it had; the other links lose theirs over buttons.
    QTest::newRow("HowTo stays lit over Exit") << QStringList{"Label2", "cmdCancel"} << red << cyan << hover;
    QTest::newRow("all three, then the bare window")
        << QStringList{"WebLabel", "EmailLabel", "Label2", "MainForm"} << red << cyan << red;
    // HowTo turns red even with no link visited before.
    QTest::newRow("the bare window first turns HowTo red") << QStringList{"MainForm"} << red << cyan << red;
}

void TestAbout::hoverColours()
{
    QFETCH(QStringList, moves);
    QFETCH(QColor, web);
    QFETCH(QColor, email);
    QFETCH(QColor, howTo);
    StartedForm f;
    // Each name is a step of the pointer's path, in order; colours are checked only at its end.
    for (const QString& name : moves) {
        QWidget* target = control(*f.form, name);
        QVERIFY2(target, qPrintable(name));
        if (target == f.form.get()) {
            // Along the window's edge, where no control is: the mouse passes over the bare window.
            for (const QPoint at : {QPoint(2, 2), QPoint(2, 4)}) {
                QVERIFY(!f.form->childAt(at));
                QVERIFY(moveMouse(target, at));
            }
        } else {
            // The control's centre, so the pointer is well inside it.
            QVERIFY2(moveMouse(target, target->rect().center()), qPrintable(name));
        }
    }
    QCOMPARE(textColour(f.form->WebLabel), web);
    QCOMPARE(textColour(f.form->EmailLabel), email);
    QCOMPARE(textColour(f.form->howTo), howTo);
}

void TestAbout::linksTakeTheirIconsAsPointers_data()
{
    QTest::addColumn<bool>("onAbout");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("icon");
    // Each link's pointer is the pixmap of the named icon label.
    QTest::newRow("web address: the web icon") << false << "WebLabel" << "WebImage";
    QTest::newRow("e-mail address: the mail icon") << false << "EmailLabel" << "InfoImage";
    QTest::newRow("HowTo: the help icon") << false << "Label2" << "InfoIcon";
    QTest::newRow("About's e-mail address: the mail icon") << true << "Label1" << "EmailImage";
    QTest::newRow("About's web address: the web icon") << true << "Label3" << "WebImage";
}

void TestAbout::linksTakeTheirIconsAsPointers()
{
    QFETCH(bool, onAbout);
    QFETCH(QString, link);
    QFETCH(QString, icon);
    StartedForm f;
    QWidget* window = f.form.get();
    if (onAbout)
        window = f.openAbout();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* label = window->findChild<QLabel*>(link);
    auto* source = window->findChild<QLabel*>(icon);
    QVERIFY(label && source);
    // The icon label is hidden; it serves only as the pointer's source.
    QVERIFY(!source->isVisible());
    const QColor before = textColour(label);
    QVERIFY(moveMouse(label, label->rect().center()));
    // A bitmap cursor made from the icon's pixmap, with its hot spot at the top left.
    QCOMPARE(label->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(label->cursor().pixmap().toImage(), source->pixmap().toImage());
    QCOMPARE(label->cursor().hotSpot(), QPoint(0, 0)); // the tip of the icon's arrow
    // Only About's links are checked here: their colour stays as it was with the pointer over
    // them.
    if (onAbout)
        QCOMPARE(textColour(label), before); // About's links keep their colour
}

// The controls of the main window (or of About) that take the keyboard, under their objectNames.
QList<std::tuple<const char*, const char*>> pressables()
{
    // Window and objectName pairs; "frmAbout" marks controls of About, which is opened first.
    return {{"MainForm", "ImageAbout"}, {"MainForm", "Label2"}, {"MainForm", "EmailLabel"},
            {"MainForm", "WebLabel"},   {"frmAbout", "Label3"}, {"frmAbout", "Label1"}};
}

void TestAbout::tabReachesTheLinksInReadingOrder_data()
{
    QTest::addColumn<bool>("onAbout");
    QTest::addColumn<QString>("first"); // what has the focus when the window opens
    QTest::addColumn<QStringList>("order");
    // "Stop Timer" waits for a running timer, and a disabled button is passed over.
    QTest::newRow("the main window: the list first, the links at the bottom, then the About icon and HowTo")
        << false << "lstPic"
        << QStringList{"txtLoad",   "chkRnd",     "cmdOK",    "cmdDelete",  "cmdCancel", "cmdSet1", "cmdAddImg",
                       "EmailLabel", "WebLabel", "ImageAbout", "Label2",    "lstPic"};
    QTest::newRow("About: Done first, then the web and the e-mail address")
        << true << "cmdOK" << QStringList{"Label3", "Label1", "cmdOK"};
}

void TestAbout::tabReachesTheLinksInReadingOrder()
{
    QFETCH(bool, onAbout);
    QFETCH(QString, first);
    QFETCH(QStringList, order);
    StartedForm f;
    QWidget* window = f.form.get();
    if (onAbout)
        window = f.openAbout();
    // Active and focused before the first Tab, so focusWidget() is not null.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), first);
    QStringList reached;
    // One Tab for each entry; after the last, the focus is back on the first control.
    for (qsizetype n = 0; n < order.size(); ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(reached, order);
    // Shift+Tab goes the same way back.
    QStringList back;
    // Prepending makes the backward walk read forwards for comparison.
    for (qsizetype n = 0; n < order.size(); ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(QApplication::focusWidget()->objectName());
    }
    // For About, Shift+Tab from cmdOK reaches Label1, Label3, then cmdOK; prepended that gives
    // cmdOK, Label3, Label1, which is the last entry followed by the others.
    QCOMPARE(back, QStringList(order.mid(order.size() - 1) + order.first(order.size() - 1)));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestAbout::enterOrSpacePressesWhatHasTheFocus_data()
{
    QTest::addColumn<bool>("onAbout");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const auto& [window, control] : pressables()) {
        const bool onAbout = QLatin1String(window) == QLatin1String("frmAbout");
        QTest::addRow("%s, Return", control) << onAbout << control << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad's Enter is sent with KeypadModifier, as a keyboard reports it.
        QTest::addRow("%s, the keypad's Enter", control)
            << onAbout << control << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::addRow("%s, Space", control) << onAbout << control << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
}

void TestAbout::enterOrSpacePressesWhatHasTheFocus()
{
    QFETCH(bool, onAbout);
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // What a click on the control does, seen through the same seams: the desktop's address handlers, the dialogs
    // and the About window.
    const auto clickOutcome = [&] {
        UrlCatcher desktop;
        StartedForm f;
        QWidget* window = onAbout ? static_cast<QWidget*>(f.openAbout()) : f.form.get();
        QTest::mouseClick(window->findChild<QLabel*>(control), Qt::LeftButton);
        QStringList outcome = desktop.urls;
        for (const ScriptedDialogs::Shown& shown : std::as_const(f.dialogs.shown))
            outcome << shown.title << shown.text;
        if (!onAbout && f.form->aboutLinks().about() && !f.form->isVisible())
            outcome << "About in the main window's place";
        return outcome;
    };
    const QStringList clicked = clickOutcome();
    // A control whose click did nothing would make the key comparison below pass trivially.
    QVERIFY2(!clicked.isEmpty(), "a click does something");

    UrlCatcher desktop;
    StartedForm f;
    QWidget* window = onAbout ? static_cast<QWidget*>(f.openAbout()) : f.form.get();
    auto* label = window->findChild<PressableLabel*>(control);
    QVERIFY(label);
    // Other keys press nothing.
    label->setFocus(Qt::TabFocusReason);
    QTest::keyClick(label, Qt::Key_A);
    QTest::keyClick(label, Qt::Key_Down);
    // Nothing handed out, no dialog, and About open exactly when the test began on it.
    QVERIFY(desktop.urls.isEmpty() && f.dialogs.shown.isEmpty() && !f.form->aboutLinks().about() == !onAbout);
    // A held key presses once: its repeats are not more presses.
    QTest::keyPress(label, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The last argument marks the press as an auto-repeat, as from a held key.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
    QApplication::sendEvent(label, &repeat);
    QTest::keyRelease(label, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QStringList pressed = desktop.urls;
    for (const ScriptedDialogs::Shown& shown : std::as_const(f.dialogs.shown))
        pressed << shown.title << shown.text;
    if (!onAbout && f.form->aboutLinks().about() && !f.form->isVisible())
        pressed << "About in the main window's place";
    // Equal to one click's outcome: a repeat counted as a second press would hand out a second
    // address or show a second dialog.
    QCOMPARE(pressed, clicked);
}

void TestAbout::theFocusShowsAsAFrameAndNothingElse_data()
{
    QTest::addColumn<bool>("onAbout");
    QTest::addColumn<QString>("control");
    for (const auto& [window, control] : pressables())
        QTest::newRow(control) << (QLatin1String(window) == QLatin1String("frmAbout")) << QString(control);
}

void TestAbout::theFocusShowsAsAFrameAndNothingElse()
{
    QFETCH(bool, onAbout);
    QFETCH(QString, control);
    StartedForm f;
    QWidget* window = onAbout ? static_cast<QWidget*>(f.openAbout()) : f.form.get();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* label = window->findChild<PressableLabel*>(control);
    QVERIFY(label);
    // The control is captured without focus, to compare pixel by pixel.
    const QImage before = label->grab().toImage();
    label->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(label->hasFocus());
    const QImage focused = label->grab().toImage();
    // The frame runs round the edge, one pixel wide, and stands out from what is behind it (black on the main
    // window); inside, nothing has changed.
    const QRect edge = focused.rect();
    // The inside is everything one pixel in from the edge; none of it may change with focus.
    const QRect inside = edge.adjusted(1, 1, -1, -1);
    int framePixels = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const bool changed = focused.pixel(x, y) != before.pixel(x, y);
            if (inside.contains(x, y))
                QVERIFY2(!changed, qPrintable(QStringLiteral("pixel %1,%2 inside the frame changed").arg(x).arg(y)));
            else if (changed && qAbs(qGray(focused.pixel(x, y)) - qGray(before.pixel(x, y))) > 120)
                ++framePixels;
        }
    }
    // At least a quarter of the perimeter must change: a 100 by 20 label gives 240, so 60 frame
    // pixels are needed.
    const int perimeter = 2 * (edge.width() + edge.height());
    QVERIFY2(framePixels >= perimeter / 4, qPrintable(QStringLiteral("%1 of %2").arg(framePixels).arg(perimeter)));
    // Gone with the focus: the control looks as it did.
    window->findChild<QWidget*>(onAbout ? "cmdOK" : "lstPic")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!label->hasFocus());
    // Without focus, the control's image must equal the first capture exactly.
    QCOMPARE(label->grab().toImage(), before);
}

void TestAbout::screenReadersFindLinksAndButtonsAndPressThem_data()
{
    QTest::addColumn<bool>("onAbout");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("the About icon is a button") << false << "ImageAbout" << int(QAccessible::Button) << "About";
    QTest::newRow("HowTo is a button") << false << "Label2" << int(QAccessible::Button) << "HowTo";
    QTest::newRow("the e-mail address is a link")
        << false << "EmailLabel" << int(QAccessible::Link) << QString::fromUtf16(MakerInfo::email);
    const QUrl web(QString::fromUtf16(MakerInfo::web));
    // The name is the address without its scheme: host and path of the maker's web address.
    QTest::newRow("the web address is a link")
        << false << "WebLabel" << int(QAccessible::Link) << web.host() + web.path();
    QTest::newRow("About's web address is a link")
        << true << "Label3" << int(QAccessible::Link) << ContactLinks::makerWeb().toString();
    QTest::newRow("About's e-mail address is a link")
        << true << "Label1" << int(QAccessible::Link) << ContactLinks::productMail().path();
}

void TestAbout::screenReadersFindLinksAndButtonsAndPressThem()
{
    QFETCH(bool, onAbout);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    UrlCatcher desktop;
    StartedForm f;
    QWidget* window = onAbout ? static_cast<QWidget*>(f.openAbout()) : f.form.get();
    auto* label = window->findChild<PressableLabel*>(control);
    QVERIFY(label);
    // The interface Qt's accessibility gives the label; its role, name and focusable state are
    // what screen readers see.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
    QVERIFY(reader);
    QCOMPARE(int(reader->role()), role);
    QCOMPARE(reader->text(QAccessible::Name), name);
    QVERIFY(reader->state().focusable);
    QAccessibleActionInterface* actions = reader->actionInterface();
    QVERIFY(actions);
    // The press action must be offered for a screen reader to call it.
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressed by the screen reader, it does what a click does.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // HowTo shows its dialog, the About icon swaps the windows, and each link hands one address to
    // the desktop.
    if (control == "Label2")
        QTRY_COMPARE(f.dialogs.shown.size(), 1);
    else if (control == "ImageAbout")
        QTRY_VERIFY(f.form->aboutLinks().about() && !f.form->isVisible());
    else
        QTRY_COMPARE(desktop.urls.size(), 1);
}

// QTEST_MAIN creates the QApplication the widgets need and runs every test slot of TestAbout.
QTEST_MAIN(TestAbout)
#include "tst_About.moc"
