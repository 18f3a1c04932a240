/*
 * Tests X11RootWallpaper against a real X server: a picture is saved as a BMP and applied, and the
 * root window is then grabbed and sampled at probe points within a colour tolerance. A second xcb
 * connection, XView, reads the _XROOTPMAP_ID and ESETROOT_PMAP_ID root properties and checks
 * whether the pixmaps they name still exist. It also plays other programs that own or name a
 * wallpaper. Monitor layouts and resolutions are changed with xrandr and put back by scope guards,
 * so each test starts on the shared server's single 1280 × 800 screen; colour depths that server
 * lacks get an Xvfb of their own.
 */
#include "MainFormFixture.h"
#include "RootWindow.h"
#include "TestPictures.h"

#include "core/library/Picture.h"
#include "core/wallpaper/Wallpaper.h"
#include "platform/linux/X11RootWallpaper.h"
#include "ui/library/PictureList.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

// Runs on a private Xvfb (1280 × 800, depth 24, -noreset); the root window is read back by xwd, from outside.
namespace {

// A point on the root window and the colour expected there; declared a metatype below so that
// lists of them can be QTest data.
struct Probe {
    QPoint at;
    QColor colour;
};

// The test's own view of the X server, to look at what the setter left there.
class XView {
public:
    // xcb_connect hands back a connection object even when it fails, so the destructor disconnects
    // unconditionally and ok() is how a failure shows.
    explicit XView(const QByteArray& display = qgetenv("DISPLAY")) : m_c(xcb_connect(display.constData(), nullptr)) {}
    ~XView() { xcb_disconnect(m_c); }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    bool ok() const { return !xcb_connection_has_error(m_c); }
    xcb_connection_t* c() const { return m_c; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }

    xcb_atom_t atom(const char* name) const
    {
        // only_if_exists is 0, so the atom is created if the server lacks it; a failed request
        // gives XCB_ATOM_NONE.
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    xcb_pixmap_t pixmapNamed(const char* property) const
    {
        // Asks for one 32-bit PIXMAP item; a missing property, another type or any length but four
        // bytes gives XCB_NONE.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, root(), atom(property), XCB_ATOM_PIXMAP, 0, 1), nullptr);
        xcb_pixmap_t pixmap = XCB_NONE;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pixmap = *static_cast<xcb_pixmap_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return pixmap;
    }
    void name(const char* property, xcb_pixmap_t pixmap) const
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, root(), atom(property), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        // The round trip makes sure the server holds the new value before the setter, on its own
        // connection, reads it.
        sync();
    }
    void unname(const char* property) const
    {
        xcb_delete_property(m_c, root(), atom(property));
        sync();
    }
    bool exists(xcb_drawable_t drawable) const
    {
        xcb_generic_error_t* error = nullptr;
        // GetGeometry fails for an id that no longer names a drawable, so a null reply means the
        // pixmap is gone.
        xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, drawable), &error);
        std::free(error);
        std::free(reply);
        return reply != nullptr;
    }
    xcb_pixmap_t makePixmap() const
    {
        const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        // 16 × 16 at the root's depth, never painted.
        xcb_create_pixmap(m_c, screen->root_depth, pixmap, screen->root, 16, 16);
        sync();
        return pixmap;
    }
    // GetInputFocus serves as a barrier: its reply comes only after the server has handled every
    // earlier request on this connection.
    void sync() const { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    // Clears the bits a client picks itself, leaving the part that tells clients apart: with a
    // mask of 0x1fffff, ids 0x600003 and 0x600007 both give 0x600000.
    uint32_t clientOf(uint32_t id) const { return id & ~xcb_get_setup(m_c)->resource_id_mask; }

private:
    xcb_connection_t* m_c;
};

// An X server of the test's own, for screens the shared one does not have.
class OwnXvfb {
public:
    explicit OwnXvfb(const QString& screen)
    {
        // -displayfd 1 makes Xvfb pick a free display and write its number on standard output;
        // -noreset keeps the server as it is when its last client leaves.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                        QStringLiteral("0"), screen});
        // Waits, up to ten seconds at a time, until a whole line is there; if none comes the
        // display stays empty, which the test checks before using it.
        while (m_server.waitForReadyRead(10000) && !m_server.canReadLine()) {
        }
        if (m_server.canReadLine())
            m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~OwnXvfb()
    {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    const QString& display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Only exit code 0 within 20 seconds counts; a crash or a timeout is a failure.
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString writeBitmap(const QTemporaryDir& folder, const QImage& picture)
{
    // Always the same name, so a second picture saved in the same folder overwrites the first; an
    // empty path means the save failed.
    const QString path = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    return picture.save(path, "BMP") ? path : QString();
}

// Green, with a red band at the start and a blue band at the end of its long side, each an eighth of it.
QImage banded(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    QPainter painter(&picture);
    if (size.width() > size.height()) {
        painter.fillRect(0, 0, size.width() / 8, size.height(), Qt::red);
        // Starting at width − width/8 makes the blue band end on the last column whatever the
        // width; 400 wide gives bands over columns 0–49 and 350–399.
        painter.fillRect(size.width() - size.width() / 8, 0, size.width() / 8, size.height(), Qt::blue);
    } else {
        painter.fillRect(0, 0, size.width(), size.height() / 8, Qt::red);
        painter.fillRect(0, size.height() - size.height() / 8, size.width(), size.height() / 8, Qt::blue);
    }
    return picture;
}

QString mismatches(const QImage& shown, const QList<Probe>& probes, int tolerance)
{
    // Empty when every probe matches; each miss adds its point, the colour found and the one
    // expected.
    if (shown.isNull())
        return QStringLiteral("the root window could not be read");
    QString found;
    for (const Probe& probe : probes) {
        const QColor actual = shown.pixelColor(probe.at);
        if (!TestPictures::near(actual, probe.colour, tolerance))
            found += QStringLiteral("(%1,%2) is %3, not %4; ")
                         .arg(probe.at.x())
                         .arg(probe.at.y())
                         .arg(actual.name(), probe.colour.name());
    }
    return found;
}

// Runs xrandr once for each list of arguments; the first that fails is named.
QString xrandr(const QList<QStringList>& steps)
{
    // Stops at the first failure; an empty list runs nothing and succeeds, which the rows use for
    // no change.
    for (const QStringList& arguments : steps) {
        if (!run(QStringLiteral("xrandr"), arguments))
            return QStringLiteral("xrandr %1 failed").arg(arguments.join(u' '));
    }
    return {};
}

// Two 640 × 800 monitors side by side covering the 1280 × 800 root; the figures after the slashes
// are millimetres, and none gives them no output.
const QList<QStringList> twoMonitors{{"--setmonitor", "left", "640/170x800/210+0+0", "none"},
                                     {"--setmonitor", "right", "640/170x800/210+640+0", "none"}};
const QList<QStringList> noMonitors{{"--delmonitor", "left"}, {"--delmonitor", "right"}};
// A smaller resolution on the server's one output: a mode of its own, and the root shrunk to it.
const QList<QStringList> smaller{{"--newmode", "tapestrel-1024", "60", "1024", "1030", "1040", "1050", "768", "770",
                                  "772", "780"},
                                 {"--addmode", "screen", "tapestrel-1024"},
                                 {"--output", "screen", "--mode", "tapestrel-1024", "--fb", "1024x768"}};
// Undoes smaller in reverse order: the output goes back to its own mode before the added mode is
// taken off it and removed.
const QList<QStringList> fullSize{{"--output", "screen", "--mode", "1280x800", "--fb", "1280x800"},
                                  {"--delmode", "screen", "tapestrel-1024"},
                                  {"--rmmode", "tapestrel-1024"}};

// Each channel of quarter is 255 minus main's: 255 − 200 = 55, 255 − 100 = 155, 255 − 50 = 205.
const QColor main = QColor(200, 100, 50);
const QColor quarter = QColor(55, 155, 205); // TestPictures paint the top-left quarter in the opposite colour

} // namespace

Q_DECLARE_METATYPE(Probe)

class TestX11RootWallpaper : public QObject {
    Q_OBJECT
private slots:
    void setWallPaperShowsThePictureOnTheRootWindow();
    void picturesFillTheScreenKeepingTheirShape_data();
    void picturesFillTheScreenKeepingTheirShape();
    void eachMonitorGetsTheWholePicture();
    void everyColourDepthGetsThePicturesColours_data();
    void everyColourDepthGetsThePicturesColours();
    void eachChangeFreesThePreviousPicture();
    void aPictureAnotherProgramMayStillUseStays_data();
    void aPictureAnotherProgramMayStillUseStays();
    void staleNamesNeverTakeTheNewPictureWithThem();
    void refusalsAreClear_data();
    void refusalsAreClear();
    void theWallpaperFollowsTheMonitors_data();
    void theWallpaperFollowsTheMonitors();
    void aPictureAnotherProgramSetSinceStaysWhenMonitorsChange();
};

void TestX11RootWallpaper::setWallPaperShowsThePictureOnTheRootWindow()
{
    X11RootWallpaper root(qgetenv("DISPLAY"));
    MainFormFixture f(&root);
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/harbour.bmp", "BMP", main, 160, 100));
    f.form->start();
    QVERIFY(f.core->chooseEntry(f.core->entries().value(0)));
    QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
    QVERIFY(f.waitForWallpaper());
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.value(0).text));
    f.form.reset(); // nothing but the root window on screen; the wallpaper outlives the window

    // 160 × 100 has the screen's shape and is enlarged exactly eight times, so its 80 × 50 quarter
    // covers 0–639 by 0–399. The probes sit 20 pixels either side of that corner and near the
    // screen's corners, with no tolerance.
    const QString wrong = mismatches(RootWindow::grab(),
                                     {{{10, 10}, quarter},
                                      {{620, 380}, quarter},
                                      {{660, 420}, main},
                                      {{1270, 10}, main},
                                      {{10, 790}, main},
                                      {{1270, 790}, main}},
                                     0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestX11RootWallpaper::picturesFillTheScreenKeepingTheirShape_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QList<Probe>>("probes");
    const QColor green(0, 160, 0);
    // For 400 × 100, scaling by 8 to 3200 × 800 and cutting 960 columns from each side leaves
    // picture columns 120–279, clear of both bands. A stretch would put red at x 5 and blue at x
    // 1275; a fit would leave black at y 5 and y 795.
    const QList<Probe> allGreen{{{5, 400}, green}, {{1275, 400}, green}, {{640, 5}, green}, {{640, 795}, green}};
    // Away from where smoothing blends the quarter into the rest (up to one enlarged pixel, 80 wide here).
    const QList<Probe> quarters{{{10, 10}, quarter}, {{590, 350}, quarter}, {{690, 450}, main}, {{1270, 790}, main}};
    // Bands an eighth wide at both ends vanish only if the overhang is cut evenly from both sides; stretching
    // would show them, fitting would leave black bars.
    QTest::newRow("a wider picture loses its ends, not its height") << banded({400, 100}) << allGreen;
    QTest::newRow("a taller picture loses its top and bottom, not its width") << banded({100, 400}) << allGreen;
    // 16 × 10 is enlarged 80 times; its 8 × 5 quarter becomes 640 × 400, ending 50 pixels past the
    // nearest probes.
    QTest::newRow("a small picture of the screen's shape is enlarged") << TestPictures::make(main, 16, 10) << quarters;
    // Halved exactly to the screen's size.
    QTest::newRow("a large picture is reduced") << TestPictures::make(main, 2560, 1600) << quarters;
    // Larger than the screen, they are read shrunk, and still cut evenly.
    QTest::newRow("a large wider picture is reduced and loses its ends") << banded({3600, 900}) << allGreen;
    // 900 × 3600 scaled to 1280 wide is 5120 tall, so 2160 rows go from the top and from the
    // bottom; the 450-row bands, 640 rows once scaled, lie wholly inside what is cut.
    QTest::newRow("a large taller picture is reduced and loses its top and bottom") << banded({900, 3600}) << allGreen;
}

void TestX11RootWallpaper::picturesFillTheScreenKeepingTheirShape()
{
    QFETCH(QImage, picture);
    QFETCH(QList<Probe>, probes);
    QTemporaryDir folder;
    const QString bitmap = writeBitmap(folder, picture);
    QVERIFY(!bitmap.isEmpty());
    const WallpaperSetter::Result result = X11RootWallpaper(qgetenv("DISPLAY")).apply(bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    // A tolerance of 2 allows for the rounding of scaled colours.
    const QString wrong = mismatches(RootWindow::grab(), probes, 2);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestX11RootWallpaper::eachMonitorGetsTheWholePicture()
{
    // Two monitors side by side on the one root window, as RandR reports them to every client, Qt included.
    QVERIFY(run("xrandr", {"--setmonitor", "left", "640/170x800/210+0+0", "none"}));
    QVERIFY(run("xrandr", {"--setmonitor", "right", "640/170x800/210+640+0", "none"}));
    // Removes both monitors even when a check fails, so later tests see the single screen again.
    const auto forget = qScopeGuard([] {
        run("xrandr", {"--delmonitor", "left"});
        run("xrandr", {"--delmonitor", "right"});
    });
    QTRY_VERIFY(QGuiApplication::screens().size() >= 2);

    QTemporaryDir folder;
    // 80 × 100 has each monitor's shape and is enlarged eight times into each, so its 40 × 50
    // quarter becomes 320 × 400 at x 0 and again at x 640. One picture over the whole root would
    // leave (740,100) and (940,380) in the main colour.
    const QString bitmap = writeBitmap(folder, TestPictures::make(main, 80, 100));
    const WallpaperSetter::Result result = X11RootWallpaper(qgetenv("DISPLAY")).apply(bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    const QString wrong = mismatches(RootWindow::grab(),
                                     {{{100, 100}, quarter},
                                      {{300, 380}, quarter},
                                      {{500, 700}, main},
                                      {{740, 100}, quarter},
                                      {{940, 380}, quarter},
                                      {{1200, 700}, main}},
                                     2);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestX11RootWallpaper::everyColourDepthGetsThePicturesColours_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("paints");
    QTest::newRow("16-bit colour") << 16 << true;
    QTest::newRow("24-bit colour") << 24 << true;
    QTest::newRow("30-bit colour") << 30 << true;
    QTest::newRow("an 8-bit palette is refused with a message") << 8 << false;
}

void TestX11RootWallpaper::everyColourDepthGetsThePicturesColours()
{
    QFETCH(int, depth);
    QFETCH(bool, paints);
    // A 320 × 200 screen at the row's depth, on a server of its own.
    const OwnXvfb server(QStringLiteral("320x200x%1").arg(depth));
    QVERIFY(!server.display().isEmpty());

    const QList<QColor> stripes{Qt::red, Qt::green, Qt::blue, main};
    QImage picture(320, 200, QImage::Format_RGB32);
    QPainter painter(&picture);
    // Four 80-wide stripes cover the whole picture, which matches the screen's size, so nothing is
    // scaled.
    for (int i = 0; i < stripes.size(); ++i)
        painter.fillRect(i * 80, 0, 80, 200, stripes[i]);
    painter.end();
    QTemporaryDir folder;
    const QString bitmap = writeBitmap(folder, picture);

    const WallpaperSetter::Result result = X11RootWallpaper(server.display().toLocal8Bit()).apply(bitmap);
    QCOMPARE(result.ok, paints);
    if (!paints) {
        QVERIFY2(result.message.contains(QStringLiteral("8-bit")), qPrintable(result.message));
        return;
    }
    QList<Probe> probes;
    for (int i = 0; i < stripes.size(); ++i)
        probes += {{QPoint(i * 80 + 40, 100), stripes[i]}, {QPoint(i * 80 + 40, 195), stripes[i]}};
    // A tolerance of 8 allows for colours held in fewer bits, as at depth 16.
    const QString wrong = mismatches(RootWindow::grab(server.display()), probes, 8);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestX11RootWallpaper::eachChangeFreesThePreviousPicture()
{
    const XView x;
    QVERIFY(x.ok());
    QTemporaryDir folder;
    X11RootWallpaper setter(qgetenv("DISPLAY"));
    xcb_pixmap_t previous = XCB_NONE;
    // One setter applies three pictures in turn, each saved under the same path.
    for (const QColor colour : {Qt::darkRed, Qt::darkBlue, Qt::darkYellow}) {
        const WallpaperSetter::Result result = setter.apply(writeBitmap(folder, TestPictures::make(colour)));
        QVERIFY2(result.ok, qPrintable(result.message));
        const xcb_pixmap_t shown = x.pixmapNamed("_XROOTPMAP_ID");
        QVERIFY(x.exists(shown));
        QCOMPARE(x.pixmapNamed("ESETROOT_PMAP_ID"), shown);
        // Only the picture on show still holds server memory. (The server may later give the freed id again.)
        if (previous != XCB_NONE) {
            QVERIFY(shown != previous);
            // Once a new pixmap is shown, the one shown before no longer exists.
            QVERIFY(!x.exists(previous));
        }
        previous = shown;
    }
}

void TestX11RootWallpaper::aPictureAnotherProgramMayStillUseStays_data()
{
    QTest::addColumn<bool>("namedForEsetroot");
    QTest::newRow("only _XROOTPMAP_ID names it") << false;
    QTest::newRow("ESETROOT_PMAP_ID names another") << true;
}

void TestX11RootWallpaper::aPictureAnotherProgramMayStillUseStays()
{
    QFETCH(bool, namedForEsetroot);
    // A live program (this test's own connection) shows its own pixmap on the root.
    const XView program;
    QVERIFY(program.ok());
    const xcb_pixmap_t its = program.makePixmap();
    // The pixmap belongs to a connection that stays open through the apply.
    program.name("_XROOTPMAP_ID", its);
    if (namedForEsetroot)
        program.name("ESETROOT_PMAP_ID", program.makePixmap());
    else
        program.unname("ESETROOT_PMAP_ID");

    QTemporaryDir folder;
    const WallpaperSetter::Result result =
        X11RootWallpaper(qgetenv("DISPLAY")).apply(writeBitmap(folder, TestPictures::make(main, 160, 100)));
    QVERIFY2(result.ok, qPrintable(result.message));
    // The setter names a pixmap of its own, yet the other program's pixmap still exists and its
    // connection is still open.
    QVERIFY(program.pixmapNamed("_XROOTPMAP_ID") != its);
    QVERIFY(program.exists(its));
    QVERIFY(program.ok());
}

void TestX11RootWallpaper::staleNamesNeverTakeTheNewPictureWithThem()
{
    const XView x;
    xcb_pixmap_t stale = XCB_NONE;
    {
        // A setter that named its pixmap both ways and then ended without keeping it: the names outlive it, and
        // its client number is free again (the server hands out the lowest free one).
        const XView gone;
        // A pixmap of a connection that closes at the end of this block.
        stale = gone.makePixmap();
        gone.name("_XROOTPMAP_ID", stale);
        gone.name("ESETROOT_PMAP_ID", stale);
    }
    // The server frees a closing client's pixmaps, so the names now point at nothing; the close
    // takes a moment, hence the wait.
    QTRY_VERIFY(!x.exists(stale));

    QTemporaryDir folder;
    const WallpaperSetter::Result result =
        X11RootWallpaper(qgetenv("DISPLAY")).apply(writeBitmap(folder, TestPictures::make(main, 160, 100)));
    QVERIFY2(result.ok, qPrintable(result.message));
    const xcb_pixmap_t shown = x.pixmapNamed("_XROOTPMAP_ID");
    // The setter's new pixmap carries the same client number as the stale one; it must still exist
    // and be on show afterwards.
    QVERIFY2(x.clientOf(shown) == x.clientOf(stale), "the setter was not given the stale names' client number");
    QVERIFY(x.exists(shown));
    const QString wrong = mismatches(RootWindow::grab(), {{{10, 10}, quarter}, {{1270, 790}, main}}, 0);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestX11RootWallpaper::refusalsAreClear_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("bitmapBytes"); // empty: a real picture
    QTest::addColumn<bool>("onceARun");
    QTest::addColumn<QString>("mentioned");
    QTest::newRow("a display that cannot be reached") << QByteArray(":60999") << QByteArray() << true << ":60999";
    QTest::newRow("a bitmap that is not a picture")
        << qgetenv("DISPLAY") << QByteArray("BM but nothing else") << false << "Tapestrel.bmp";
}

void TestX11RootWallpaper::refusalsAreClear()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, bitmapBytes);
    QFETCH(bool, onceARun);
    QFETCH(QString, mentioned);
    QTemporaryDir folder;
    const QString bitmap = folder.filePath("Tapestrel.bmp");
    // Empty bytes mean a real picture is written, so the unreachable-display row fails only
    // because of the display.
    QVERIFY(bitmapBytes.isEmpty() ? TestPictures::write(bitmap, "BMP") : TestPictures::writeBytes(bitmap, bitmapBytes));
    const XView x;
    // Whatever names the root's picture before the refusal must still name it after.
    const xcb_pixmap_t before = x.pixmapNamed("_XROOTPMAP_ID");

    const WallpaperSetter::Result result = X11RootWallpaper(display).apply(bitmap);
    QVERIFY(!result.ok);
    QCOMPARE(result.onceARun, onceARun);
    QVERIFY2(result.message.contains(mentioned), qPrintable(result.message));
    QCOMPARE(x.pixmapNamed("_XROOTPMAP_ID"), before);
}

void TestX11RootWallpaper::theWallpaperFollowsTheMonitors_data()
{
    QTest::addColumn<QList<QStringList>>("before");
    QTest::addColumn<QList<QStringList>>("change");
    QTest::addColumn<QList<QStringList>>("undo");
    QTest::addColumn<bool>("severalAfter"); // Qt then lists the two monitors besides the output itself
    QTest::addColumn<QList<Probe>>("probes"); // after the change; each one showed otherwise before it
    QTest::addColumn<bool>("threaded"); // applied, and painted again, on the wallpaper's own thread
    // An 80 × 100 picture, its top-left quarter in the other colour, filling each monitor.
    QTest::newRow("a second monitor appears")
        << QList<QStringList>() << twoMonitors << noMonitors << true
        << QList<Probe>{{{740, 100}, quarter}, {{940, 380}, quarter}, {{1200, 700}, main}} << false;
    // Before: each 640-wide monitor shows its own quarter, over 0–319 and 640–959 by 0–399. After:
    // one picture enlarged 16 times to 1280 × 1600 with 400 rows cut from top and bottom, its
    // quarter over 0–639 by 0–399.
    QTest::newRow("a monitor goes away")
        << twoMonitors << noMonitors << QList<QStringList>() << false
        << QList<Probe>{{{740, 100}, main}, {{300, 500}, main}, {{940, 380}, main}} << false;
    // At 1024 × 768 the picture is enlarged 12.8 times to 1024 × 1280 and 256 rows are cut from
    // each end, so its quarter covers 0–511 by 0–383; at full size it covered 0–639 by 0–399.
    QTest::newRow("the resolution changes")
        << QList<QStringList>() << smaller << fullSize << false
        << QList<Probe>{{{540, 100}, main}, {{480, 360}, quarter}, {{100, 390}, main}} << false;
    // The same change as the first row, made after the Wallpaper's thread has set the picture.
    QTest::newRow("a second monitor appears after the wallpaper's thread applied the picture")
        << QList<QStringList>() << twoMonitors << noMonitors << true
        << QList<Probe>{{{740, 100}, quarter}, {{940, 380}, quarter}, {{1200, 700}, main}} << true;
}

void TestX11RootWallpaper::theWallpaperFollowsTheMonitors()
{
    QFETCH(QList<QStringList>, before);
    QFETCH(QList<QStringList>, change);
    QFETCH(QList<QStringList>, undo);
    QFETCH(bool, severalAfter);
    QFETCH(QList<Probe>, probes);
    QFETCH(bool, threaded);
    // Undoes the row's change and then removes any monitors left over, so the next row starts on
    // the single full-size screen; failures here are ignored.
    const auto restore = qScopeGuard([&] {
        xrandr(undo);
        xrandr(noMonitors);
    });
    QString failed = xrandr(before);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QTRY_COMPARE(QGuiApplication::screens().size() > 1, !before.isEmpty());

    QTemporaryDir folder;
    const QString bitmap = writeBitmap(folder, TestPictures::make(main, 80, 100));
    X11RootWallpaper setter(qgetenv("DISPLAY"));
    std::optional<Wallpaper> wallpaper;
    if (threaded) {
        const std::optional<Picture> picture = Picture::fromFile(bitmap, nullptr);
        QVERIFY(picture);
        // The Wallpaper gets a path for its shown bitmap and the setter; the test waits up to ten
        // seconds for its single finished signal and checks that it reports success.
        wallpaper.emplace(folder.filePath(QStringLiteral("Tapestrel-shown.bmp")), setter);
        QSignalSpy finished(&*wallpaper, &Wallpaper::finished);
        wallpaper->set(*picture);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY2(finished[0][0].value<Wallpaper::Done>().ok(),
                 qPrintable(finished[0][0].value<Wallpaper::Done>().problem()));
    } else {
        const WallpaperSetter::Result result = setter.apply(bitmap);
        QVERIFY2(result.ok, qPrintable(result.message));
    }
    // At least one probe must miss before the change, so that the check after it can pass only by
    // a repaint.
    QVERIFY(!mismatches(RootWindow::grab(), probes, 2).isEmpty());

    failed = xrandr(change);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QTRY_COMPARE(QGuiApplication::screens().size() > 1, severalAfter);
    // Painted again from the bitmap as it was, for the new layout. (Each look takes a while: QTRY would wait
    // far longer than its timeout says.)
    QString wrong;
    // Grabs again every 100 ms for up to ten seconds, until every probe matches.
    for (QDeadlineTimer deadline(10000); !(wrong = mismatches(RootWindow::grab(), probes, 2)).isEmpty() &&
                                         !deadline.hasExpired();)
        QTest::qWait(100);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestX11RootWallpaper::aPictureAnotherProgramSetSinceStaysWhenMonitorsChange()
{
    const auto restore = qScopeGuard([] { xrandr(noMonitors); });
    QTemporaryDir folder;
    X11RootWallpaper setter(qgetenv("DISPLAY"));
    const WallpaperSetter::Result result = setter.apply(writeBitmap(folder, TestPictures::make(main, 80, 100)));
    QVERIFY2(result.ok, qPrintable(result.message));

    // Another program sets a black root of its own, as xsetroot and feh do.
    const XView program;
    QVERIFY(program.ok());
    const xcb_pixmap_t its = program.makePixmap();
    program.name("_XROOTPMAP_ID", its);
    program.name("ESETROOT_PMAP_ID", its);
    // Makes the pixmap the root's background; clearing with width and height 0 repaints the whole
    // root from it.
    xcb_change_window_attributes(program.c(), program.root(), XCB_CW_BACK_PIXMAP, &its);
    xcb_clear_area(program.c(), 0, program.root(), 0, 0, 0, 0);
    program.sync();
    const QImage theirs = RootWindow::grab();

    const QString failed = xrandr(twoMonitors);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QTRY_VERIFY(QGuiApplication::screens().size() > 1);
    QTest::qWait(1000); // well past the moment a repaint would come
    // After the monitor change the name still points at the other program's pixmap, and the root's
    // pixels are unchanged.
    QCOMPARE(program.pixmapNamed("_XROOTPMAP_ID"), its);
    QCOMPARE(RootWindow::grab(), theirs);
}

QTEST_MAIN(TestX11RootWallpaper)
#include "tst_X11RootWallpaper.moc"
