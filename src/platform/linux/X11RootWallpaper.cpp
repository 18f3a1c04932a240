#include "platform/linux/X11RootWallpaper.h"

#include "platform/LittleEndian.h"
#include "platform/RowShrinker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QMutexLocker>
#include <QRect>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("X11RootWallpaper", text);
}

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

// How the server wants the pixels of the root window's depth.
struct PixelFormat {
    int depth = 0;
    int bitsPerPixel = 0;
    int scanlinePad = 0;
    bool lsbFirst = true;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;

    int stride(int width) const { return (width * bitsPerPixel + scanlinePad - 1) / scanlinePad * scanlinePad / 8; }
    // QImage::Format_RGB32 rows are then byte for byte what the server wants.
    bool isRgb32() const
    {
        return bitsPerPixel == 32 && scanlinePad == 32 && red == 0xff0000 && green == 0xff00 && blue == 0xff &&
               lsbFirst == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    }
};

std::optional<PixelFormat> pixelFormatOf(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    const xcb_visualtype_t* visual = nullptr;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                visual = visuals.data;
                break;
            }
        }
    }
    // Colour-mapped visuals would need a palette of their own; such screens are long gone from desks.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return std::nullopt;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        const int bits = formats.data->bits_per_pixel;
        if (formats.data->depth == screen->root_depth && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
            return PixelFormat{.depth = screen->root_depth,
                               .bitsPerPixel = bits,
                               .scanlinePad = formats.data->scanline_pad,
                               .lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST,
                               .red = visual->red_mask,
                               .green = visual->green_mask,
                               .blue = visual->blue_mask};
    }
    return std::nullopt;
}

// Packs rows of a Format_RGB32 image into any true-colour format (16-bit, 30-bit, other byte orders).
class RowPacker {
public:
    explicit RowPacker(const PixelFormat& format) : m_format(format)
    {
        for (int value = 0; value < 256; ++value) {
            m_red[value] = scaled(value, format.red);
            m_green[value] = scaled(value, format.green);
            m_blue[value] = scaled(value, format.blue);
        }
    }

    void pack(const QRgb* in, int width, uchar* out) const
    {
        const int bytes = m_format.bitsPerPixel / 8;
        for (int x = 0; x < width; ++x, out += bytes) {
            const uint32_t pixel = m_red[qRed(in[x])] | m_green[qGreen(in[x])] | m_blue[qBlue(in[x])];
            for (int b = 0; b < bytes; ++b)
                out[m_format.lsbFirst ? b : bytes - 1 - b] = uchar(pixel >> (8 * b));
        }
    }

private:
    static uint32_t scaled(int value, uint32_t mask)
    {
        if (mask == 0)
            return 0;
        const int shift = std::countr_zero(mask);
        const uint32_t top = mask >> shift;
        return (uint32_t(value) * top + 127) / 255 << shift;
    }

    PixelFormat m_format;
    std::array<uint32_t, 256> m_red{}, m_green{}, m_blue{};
};

// The rectangles of the root, in its own pixels, that each get the whole picture.
QList<QRect> fillAreas(const QRect& root, const QList<QRect>& qtMonitors)
{
    QList<QRect> monitors;
    for (const QRect& monitor : qtMonitors) {
        const QRect native = monitor.intersected(root);
        if (!native.isEmpty() && !monitors.contains(native))
            monitors.append(native);
    }
    // A monitor that spans others (a virtual one, or the root's own) would only be painted over by them.
    QList<QRect> areas;
    for (const QRect& monitor : monitors) {
        if (std::none_of(monitors.cbegin(), monitors.cend(),
                         [&](const QRect& other) { return other != monitor && monitor.contains(other); }))
            areas.append(monitor);
    }
    if (areas.isEmpty())
        areas.append(root);
    return areas;
}

// The part of a `picture`-sized picture that fills `area` keeping its shape: the area's shape, as wide or as tall
// as the picture, what overhangs cut evenly from both sides.
QRect shownPart(QSize picture, QSize area)
{
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    QSize part(picture);
    if (width * area.height() > height * area.width()) // wider than the area: its ends are cut
        part.setWidth(int(std::clamp<qint64>((height * area.width() + area.height() / 2) / area.height(), 1, width)));
    else
        part.setHeight(int(std::clamp<qint64>((width * area.height() + area.width() / 2) / area.width(), 1, height)));
    return QRect(QPoint(int((width - part.width()) / 2), int((height - part.height()) / 2)), part);
}

// Where the rows of an uncompressed 24- or 32-bit bitmap (what Tapestrel writes) are.
struct PlainBitmap {
    qint64 width = 0;
    qint64 height = 0;
    bool bottomUp = true;
    int bytesPerPixel = 3;
    qint64 rowBytes = 0;
    qint64 dataOffset = 0;
};

std::optional<PlainBitmap> plainBitmap(QFile& file)
{
    const QByteArray header = file.read(54);
    if (header.size() < 54 || !header.startsWith("BM"))
        return std::nullopt;
    const char* h = header.constData();
    const qint32 signedHeight = qint32(littleEndian(h + 22, 4));
    const int bits = int(littleEndian(h + 28, 2));
    PlainBitmap bitmap;
    bitmap.width = qint32(littleEndian(h + 18, 4));
    bitmap.height = std::abs(qint64(signedHeight));
    bitmap.bottomUp = signedHeight > 0;
    bitmap.bytesPerPixel = bits / 8;
    bitmap.rowBytes = (bitmap.width * bitmap.bytesPerPixel + 3) / 4 * 4;
    bitmap.dataOffset = littleEndian(h + 10, 4);
    if (littleEndian(h + 30, 4) != 0 || (bits != 24 && bits != 32) || bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.width > std::numeric_limits<int>::max() || bitmap.height > std::numeric_limits<int>::max() ||
        file.size() < bitmap.dataOffset + bitmap.rowBytes * bitmap.height)
        return std::nullopt;
    return bitmap;
}

// The part of the bitmap that fills `area`, read row by row (only the part's own rows and columns) and averaged
// down where it is larger than the area, then enlarged where it is smaller: whatever the picture's size or
// shape, nothing larger than the area stands in memory.
QImage readPart(QFile& file, const PlainBitmap& bitmap, QSize area)
{
    const QRect part = shownPart(QSize(int(bitmap.width), int(bitmap.height)), area);
    RowShrinker shrinker(part.size(), part.size().boundedTo(area));
    QByteArray row(qsizetype(part.width()) * bitmap.bytesPerPixel, Qt::Uninitialized);
    // In the file's order, so that the reads go forward.
    for (int i = 0; i < part.height(); ++i) {
        const int y = bitmap.bottomUp ? part.bottom() - i : part.top() + i;
        const qint64 fileRow = bitmap.bottomUp ? bitmap.height - 1 - y : y;
        if (!file.seek(bitmap.dataOffset + fileRow * bitmap.rowBytes + qint64(part.x()) * bitmap.bytesPerPixel) ||
            file.read(row.data(), row.size()) != row.size())
            return {};
        shrinker.addBgrRow(y - part.top(), reinterpret_cast<const uchar*>(row.constData()), bitmap.bytesPerPixel);
    }
    const QImage shrunk = shrinker.result();
    if (shrunk.isNull() || shrunk.size() == area)
        return shrunk;
    return shrunk.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The picture for each of `areas`, each filling its area; none when the file is not an uncompressed bitmap, the
// only kind Tapestrel writes.
QList<QImage> readForAreas(const QString& path, const QList<QRect>& areas, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    const std::optional<PlainBitmap> bitmap = plainBitmap(file);
    if (!bitmap) {
        *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                      : tr("it is not an uncompressed bitmap of 24 or 32 bits");
        return {};
    }
    QList<QImage> pictures;
    for (const QRect& area : areas) {
        // Monitors of one size show the same part.
        const auto same = std::find_if(areas.cbegin(), areas.cend(),
                                       [&](const QRect& other) { return other.size() == area.size(); });
        pictures.append(same - areas.cbegin() < pictures.size() ? pictures.at(same - areas.cbegin())
                                                               : readPart(file, *bitmap, area.size()));
        if (pictures.last().isNull()) {
            *error = file.error() != QFileDevice::NoError ? file.errorString() : tr("there is not enough memory");
            return {};
        }
    }
    return pictures;
}

struct Atoms {
    xcb_atom_t xrootpmap = XCB_ATOM_NONE;
    xcb_atom_t esetroot = XCB_ATOM_NONE;
};

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    const auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_pixmap_t pixmapProperty(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    const auto reply =
        own(xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4)
        return XCB_NONE;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
}

bool failed(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    std::free(error);
    return error != nullptr;
}

// Sends `image` (Format_RGB32) to `pixmap` at `at`, in strips that each fit in one request.
void putImage(xcb_connection_t* c, xcb_pixmap_t pixmap, xcb_gcontext_t gc, const QImage& image, QPoint at,
              const PixelFormat& format, std::vector<xcb_void_cookie_t>& cookies)
{
    const int stride = format.stride(image.width());
    const size_t requestBytes = size_t(xcb_get_maximum_request_length(c)) * 4;
    const int rowsPerStrip = int(std::max<size_t>(1, (requestBytes - 64) / size_t(stride)));
    const bool direct = format.isRgb32() && image.bytesPerLine() == stride;
    const RowPacker packer(format);
    std::vector<uchar> strip;
    for (int top = 0; top < image.height(); top += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, image.height() - top);
        const uchar* data = image.constScanLine(top);
        if (!direct) {
            strip.assign(size_t(rows) * size_t(stride), 0);
            for (int row = 0; row < rows; ++row)
                packer.pack(reinterpret_cast<const QRgb*>(image.constScanLine(top + row)), image.width(),
                            strip.data() + size_t(row) * size_t(stride));
            data = strip.data();
        }
        cookies.push_back(xcb_put_image_checked(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()),
                                                uint16_t(rows), int16_t(at.x()), int16_t(at.y() + top), 0,
                                                uint8_t(format.depth), uint32_t(rows) * uint32_t(stride), data));
    }
}

// Makes `picture` the background of one screen's root window; returns what went wrong, or nothing.
// `pictures` are the areas' own, each of its area's size.
QString paintRoot(xcb_connection_t* c, const xcb_screen_t* screen, const QList<QRect>& areas,
                  const QList<QImage>& pictures, const Atoms& atoms, xcb_pixmap_t* painted)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::optional<PixelFormat> format = pixelFormatOf(setup, screen);
    if (!format)
        return tr("its screen's %1-bit colour is not a kind Tapestrel can paint").arg(screen->root_depth);

    const xcb_window_t root = screen->root;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (failed(c, xcb_create_pixmap_checked(c, screen->root_depth, pixmap, root, screen->width_in_pixels,
                                            screen->height_in_pixels)))
        return tr("the X server has no room for a %1 × %2 picture")
            .arg(screen->width_in_pixels)
            .arg(screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::array<uint32_t, 2> gcValues{screen->black_pixel, 0};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, gcValues.data());
    // Black wherever no monitor shows, as a display with nothing set would be.
    const xcb_rectangle_t whole{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &whole);

    std::vector<xcb_void_cookie_t> cookies;
    for (qsizetype i = 0; i < areas.size(); ++i)
        putImage(c, pixmap, gc, pictures.at(i), areas.at(i).topLeft(), *format, cookies);
    xcb_free_gc(c, gc);
    // Every cookie is checked, so that none of their errors is left waiting on the connection.
    const auto refused =
        std::count_if(cookies.cbegin(), cookies.cend(), [c](auto cookie) { return failed(c, cookie); });
    if (refused > 0) {
        xcb_free_pixmap(c, pixmap);
        return tr("the X server refused the picture");
    }

    const xcb_pixmap_t oldRoot = pixmapProperty(c, root, atoms.xrootpmap);
    const xcb_pixmap_t oldEsetroot = pixmapProperty(c, root, atoms.esetroot);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atoms.xrootpmap, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atoms.esetroot, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);

    // The previous picture was left behind by a setter that has gone (it set both names to it and kept its pixmap
    // alive past its end): ending what that setter left frees the screen-sized pixmap. When only _XROOTPMAP_ID
    // names it, it belongs to a live program and stays. Names left by a setter that did not keep its pixmap may
    // point into the client number the server has since given to us: killing that would end our own connection
    // and the new pixmap with it.
    const uint32_t ourClient = setup->resource_id_base;
    if (oldRoot != XCB_NONE && oldRoot == oldEsetroot && oldRoot != pixmap &&
        (oldRoot & ~setup->resource_id_mask) != ourClient)
        xcb_kill_client(c, oldRoot);
    *painted = pixmap;
    return {};
}

// The pixmap the root of `display` names as its background (_XROOTPMAP_ID); none when it cannot be told.
xcb_pixmap_t rootPixmap(const QByteArray& display)
{
    const Connection connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return XCB_NONE;
    return pixmapProperty(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, intern(c, "_XROOTPMAP_ID"));
}

bool qtSharesTheDisplay(const QByteArray& display, const xcb_setup_t* setup, const ScreenLayout& screens)
{
    // Qt's monitors describe this display only when Qt runs on it, and they cannot be told apart by X screen.
    return screens.platform == QLatin1StringView("xcb") && display == screens.display &&
           xcb_setup_roots_length(setup) == 1;
}

} // namespace

X11RootWallpaper::X11RootWallpaper(QByteArray display) : m_display(std::move(display))
{
    // Long enough for the last event of one change, short enough to feel like part of it.
    m_layoutSettled.setSingleShot(true);
    m_layoutSettled.setInterval(300);
    QObject::connect(&m_layoutSettled, &QTimer::timeout, &m_layoutSettled, [this] { requestFollowUp(); });
}

QString X11RootWallpaper::desktopName() const
{
    return QStringLiteral("plain X11");
}

WallpaperSetter::Result X11RootWallpaper::apply(const QString& bitmapPath)
{
    const Result result = applyOn(bitmapPath, ScreenLayout::current());
    applied();
    return result;
}

WallpaperSetter::Result X11RootWallpaper::applyOn(const QString& bitmapPath, const ScreenLayout& screens)
{
    const Painted painted = paint(bitmapPath, screens);
    const QMutexLocker lock(&m_shownLock);
    if (painted.result.ok && painted.monitorsFromQt) {
        m_shownBitmap = bitmapPath;
        m_shownPixmap = painted.pixmap;
    } else {
        // Whatever the root shows now, it is not a picture we could paint again.
        m_shownBitmap.clear();
    }
    return painted.result;
}

void X11RootWallpaper::applied()
{
    const QMutexLocker lock(&m_shownLock);
    if (!m_shownBitmap.isEmpty())
        followScreens();
}

void X11RootWallpaper::followScreens()
{
    if (m_following)
        return;
    m_following = true;
    const auto* application = static_cast<QGuiApplication*>(QCoreApplication::instance());
    QObject::connect(application, &QGuiApplication::screenAdded, &m_layoutSettled, [this](const QScreen* screen) {
        followScreen(screen);
        m_layoutSettled.start();
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, &m_layoutSettled,
                     qOverload<>(&QTimer::start));
    for (const QScreen* screen : QGuiApplication::screens())
        followScreen(screen);
}

void X11RootWallpaper::followScreen(const QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, &m_layoutSettled, qOverload<>(&QTimer::start));
}

void X11RootWallpaper::followUp(const ScreenLayout& screens)
{
    QString shownBitmap;
    quint32 shownPixmap = 0;
    {
        const QMutexLocker lock(&m_shownLock);
        shownBitmap = m_shownBitmap;
        shownPixmap = m_shownPixmap;
    }
    if (shownBitmap.isEmpty())
        return;
    // Another program has set the root since: its picture stays, and this one is no longer ours to repaint.
    if (rootPixmap(m_display) != shownPixmap) {
        const QMutexLocker lock(&m_shownLock);
        if (m_shownPixmap == shownPixmap)
            m_shownBitmap.clear();
        return;
    }
    // Nobody asked for this change, so nobody is shown a failure; the root keeps the old layout until the next one.
    const Painted painted = paint(shownBitmap, screens);
    if (painted.result.ok) {
        const QMutexLocker lock(&m_shownLock);
        m_shownPixmap = painted.pixmap;
    } else {
        qWarning("%s", qPrintable(painted.result.message));
    }
}

X11RootWallpaper::Painted X11RootWallpaper::paint(const QString& bitmapPath, const ScreenLayout& screens) const
{
    const QString shownPath = QDir::toNativeSeparators(bitmapPath);
    const QString displayName = m_display.isEmpty() ? tr("(default)") : QString::fromLocal8Bit(m_display);
    int defaultScreen = 0;
    const Connection connection(xcb_connect(m_display.isEmpty() ? nullptr : m_display.constData(), &defaultScreen));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return {{false,
                 tr("Tapestrel wrote the wallpaper to %1, but cannot reach the X display %2 to show it.")
                     .arg(shownPath, displayName),
                 true}};

    const Atoms atoms{intern(c, "_XROOTPMAP_ID"), intern(c, "ESETROOT_PMAP_ID")};
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool monitorsFromQt = qtSharesTheDisplay(m_display, setup, screens);
    const QList<QRect> noMonitors;
    QList<QList<QRect>> areas;
    QList<QRect> allAreas;
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem; xcb_screen_next(&roots)) {
        const QRect root(0, 0, roots.data->width_in_pixels, roots.data->height_in_pixels);
        areas.append(fillAreas(root, monitorsFromQt ? screens.monitors : noMonitors));
        allAreas += areas.last();
    }
    QString readError;
    const QList<QImage> pictures = readForAreas(bitmapPath, allAreas, &readError);
    if (pictures.isEmpty())
        return {{false, tr("The wallpaper file %1 cannot be read: %2").arg(shownPath, readError)}};

    QString failure;
    bool painted = false;
    xcb_pixmap_t pixmap = XCB_NONE;
    qsizetype screenIndex = 0;
    qsizetype firstArea = 0;
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem; xcb_screen_next(&roots)) {
        const QList<QRect>& screenAreas = areas.at(screenIndex++);
        const QString error =
            paintRoot(c, roots.data, screenAreas, pictures.mid(firstArea, screenAreas.size()), atoms, &pixmap);
        firstArea += screenAreas.size();
        painted = painted || error.isEmpty();
        if (failure.isEmpty())
            failure = error;
    }
    if (painted) {
        // The pixmaps must outlive this connection: the server keeps what we made until the next setter ends it.
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
        const auto sync = own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!sync || xcb_connection_has_error(c))
            failure = tr("the connection to the X server broke");
    }
    if (!failure.isEmpty())
        return {{false, tr("Tapestrel wrote the wallpaper to %1, but could not show it on the X display %2: %3.")
                            .arg(shownPath, displayName, failure)}};
    return {{}, pixmap, monitorsFromQt};
}
