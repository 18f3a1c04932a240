/*
 * Builds the About window as fixed children placed in twips, then runs it through its events. The
 * two link labels open addresses through ContactLinks::open with the Dialogs reference held for
 * the window's life. Each link's Enter event passes through this window's filter, which takes the
 * pointer from a hidden icon. Enter, Return and Esc press "Done". The first show centres the
 * window on its screen, and a close emits unloading before the close is accepted.
 */
#include "ui/about/frmAbout.h"

#include "Version.h"
#include "ui/about/ContactLinks.h"
#include "ui/widgets/Assets.h"
#include "ui/widgets/BgrColour.h"
#include "ui/widgets/EnterKey.h"
#include "ui/widgets/FittedFont.h"
#include "ui/widgets/PressableLabel.h"
#include "ui/widgets/Twips.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// Shared by plain labels and PressableLabel: the accessible name is the caption itself, and the
// pointer comes back with the type it was given, so callers keep the subclass.
template <typename Label>
Label* caption(Label* control, const char* name, const QString& text, const QRect& rect)
{
    control->setText(text);
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(text);
    control->setGeometry(rect);
    control->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return control;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    return caption(new QLabel(parent), name, text, rect);
}

// Pressed by a click, or by Enter or Space once Tab has reached it.
PressableLabel* link(QWidget* parent, const char* name, const QString& text, const QRect& rect)
{
    return caption(new PressableLabel(QAccessible::Link, parent), name, text, rect);
}

// A centred caption sized to its text: the box grows about its own centre as far as the window allows, and the
// font shrinks only if even that is too narrow, so the caption always shows whole.
void sizeToText(QLabel* control)
{
    const int windowWidth = control->parentWidget()->width();
    const QFont font = fittedFont(control->font(), control->text(), windowWidth);
    control->setFont(font);
    const QFontMetrics metrics(font);
    // The box never shrinks below its laid-out size, and gets two pixels of slack beyond the
    // text's advance.
    const int width = std::max(control->width(), metrics.horizontalAdvance(control->text()) + 2);
    const int height = std::max(control->height(), metrics.height());
    const int centre = control->geometry().center().x();
    // For example, in a 201-pixel window, a box centred at 70 whose text needs 160 pixels gives 70
    // - 80 = -10, clamped to the range 0..41, so left is 0 and the width is 160. Text wider than
    // the window starts at 0 and is cut to the window's width.
    const int left = std::clamp(centre - width / 2, 0, std::max(0, windowWidth - width));
    control->setGeometry(left, control->y(), std::min(width, windowWidth), height);
}

QLabel* icon(QWidget* parent, const char* name, const QString& resource, const QRect& rect, const QString& role,
             bool shown)
{
    auto* control = new QLabel(parent);
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(role);
    control->setPixmap(assetPixmap(resource));
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setGeometry(rect);
    control->setVisible(shown);
    return control;
}

QFrame* line(QWidget* parent, const char* name, int left, int right, int y)
{
    auto* control = new QFrame(parent);
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(QStringLiteral("Separator"));
    control->setFrameShape(QFrame::HLine);
    control->setFrameShadow(QFrame::Plain);
    // Only the height is in pixels, so the rule stays one pixel thick at any scale. A negative
    // left, as for Line1, starts the rule beyond the window's left edge.
    control->setGeometry(twips(left), twips(y), twips(right - left), 1);
    return control;
}

void colour(QLabel* control, quint32 bgr)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, bgrColor(bgr));
    control->setPalette(palette);
}

} // namespace

// CustomizeWindowHint drops the default decorations, so the tool window shows only a title and a
// close box, with no minimize or maximize.
frmAbout::frmAbout(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmAbout"));
    // An accepted close deletes the window, so the unloading signal is the last moment a holder
    // can drop its pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("The Tapestrel V") + QString::fromUtf16(TapestrelVersion));
    setAccessibleName(windowTitle());
    setWindowIcon(assetIcon(QStringLiteral(":/assets/about.png")));
    // The size must be set before any caption is sized, because sizeToText bounds each caption by
    // this width.
    setFixedSize(twips(3015), twips(5460));

    picStar = new QLabel(this);
    picStar->setObjectName(QStringLiteral("picStar"));
    picStar->setAccessibleName(QStringLiteral("Tapestrel picture"));
    picStar->setGeometry(twips(0, 0, 3015, 3015));
    picStar->setScaledContents(true);
    picStar->setPixmap(assetPixmap(QStringLiteral(":/assets/builtin.jpg")));

    about_title = label(this, "about_title", QStringLiteral("The Tapestrel"), twips(255, 3120, 2355, 240));
    QFont title(QStringLiteral("MS Sans Serif"));
    title.setPointSizeF(9.75);
    title.setBold(true);
    about_title->setFont(title);
    version = label(this, "version", QStringLiteral("Version ") + QString::fromUtf16(TapestrelVersion), twips(960, 3360, 945, 195));
    Line1 = line(this, "Line1", -120, 3000, 3600);
    copywrite = label(this, "copywrite", ContactLinks::noticeLine(), twips(120, 3600, 2805, 195));
    rightsLine = label(this, "Label4", ContactLinks::rightsLine(), twips(720, 3840, 1425, 195));
    Line2 = line(this, "Line2", 0, 3000, 4080);
    // These captions are sized only after their text and font are final, because the width is
    // measured from them.
    for (QLabel* caption : {about_title, version, copywrite, rightsLine})
        sizeToText(caption);

    webLink = link(this, "Label3", ContactLinks::makerWeb().toString(), twips(0, 4200, 3015, 255));
    // The path of a mailto URL is the address alone, without the scheme or any query.
    mailLink = link(this, "Label1", ContactLinks::productMail().path(), twips(0, 4560, 3015, 255));
    for (PressableLabel* link : {webLink, mailLink}) {
        colour(link, 0x00FF0000);
        sizeToText(link);
        // Each link's Enter event comes to eventFilter, which gives the link its pointer.
        link->installEventFilter(this);
    }
    // The window is the context, so these connections end when the window is deleted.
    connect(webLink, &PressableLabel::pressed, this,
            [this] { ContactLinks::open(this, m_dialogs, ContactLinks::makerWeb()); });
    connect(mailLink, &PressableLabel::pressed, this,
            [this] { ContactLinks::open(this, m_dialogs, ContactLinks::productMail()); });

    Image3 = icon(this, "Image3", QStringLiteral(":/assets/about.png"), twips(240, 4920, 480, 480),
                  QStringLiteral("About"), true);
    cmdOK = new QPushButton(QStringLiteral("Done"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(QStringLiteral("Done"));
    cmdOK->setGeometry(twips(1680, 4920, 1215, 495));
    // Focus and default go to "Done", so Enter presses it even before Tab has moved anywhere.
    fitCaption(cmdOK);
    cmdOK->setDefault(true);
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    pressFocusedButtonOnEnter(*this);

    // Hidden: their pictures become the pointers of the links.
    EmailImage = icon(this, "EmailImage", QStringLiteral(":/assets/mail.png"), twips(2400, 0, 480, 480),
                      QStringLiteral("E-mail"), false);
    // Unlike the main window, these pictures are loaded here at construction, so eventFilter
    // always finds a pixmap.
    WebImage = icon(this, "WebImage", QStringLiteral(":/assets/web.png"), twips(2400, 480, 480, 480),
                    QStringLiteral("Web"), false);
}

frmAbout::~frmAbout() = default;

// The pointer is set on every Enter, from whatever pixmap the hidden label holds at that moment.
bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == webLink || watched == mailLink) && event->type() == QEvent::Enter) {
        // The pointer's tip is the icon's top-left corner, where its arrow points.
        const QLabel* source = watched == mailLink ? EmailImage : WebImage;
        static_cast<QLabel*>(watched)->setCursor(QCursor(source->pixmap(), 0, 0));
    }
    // The event is never swallowed here: the base filter decides, and the label still gets its
    // Enter.
    return QWidget::eventFilter(watched, event);
}

// Key events that a focused child leaves unhandled reach this handler too, so the keypad Enter and
// Esc close the window from anywhere in it.
void frmAbout::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        cmdOK->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The window is centred only on its first show, so later shows keep any place the user moved it
// to.
void frmAbout::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen* screen = this->screen())
        move(screen->geometry().center() - frameGeometry().center() + pos());
}

void frmAbout::closeEvent(QCloseEvent* event)
{
    // Receivers run while the window still exists; once the event is accepted, the window is
    // deleted.
    emit unloading();
    event->accept();
}
