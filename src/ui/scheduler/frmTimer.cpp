#include "ui/scheduler/frmTimer.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "ui/widgets/Assets.h"
#include "ui/widgets/EnterKey.h"
#include "ui/widgets/FittedFont.h"
#include "ui/widgets/Placement.h"
#include "ui/widgets/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// A control with its caption, if it has one, which is also the name screen readers give it.
template <typename Control>
Control* captioned(QWidget* parent, const char* name, const QRect& rect, const QString& text)
{
    auto* control = place<Control>(parent, name, rect);
    if constexpr (requires { control->setText(text); }) {
        if (!text.isEmpty()) {
            control->setText(text);
            control->setAccessibleName(text);
        }
    }
    return control;
}

// A label sized to its text: the text is drawn smaller until it shows whole in the box it was given.
QLabel* fittedLabel(QWidget* parent, const char* name, const QRect& rect, const QString& text)
{
    auto* label = captioned<QLabel>(parent, name, rect, text);
    label->setFont(fittedFont(label->font(), text, rect.width()));
    return label;
}

QLineEdit* textBox(QWidget* parent, const char* name, const QRect& rect, int maxLength, const QString& accessibleName)
{
    auto* box = place<QLineEdit>(parent, name, rect);
    // The limit is on what is typed; a time the clock puts there is never cut.
    if (maxLength > 0)
        box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^.{0,%1}$").arg(maxLength), QRegularExpression::DotMatchesEverythingOption),
        box));
    box->setAccessibleName(accessibleName);
    box->setTextMargins(0, 0, 0, 0);
    return box;
}

// The pixels a line edit gives its text: inside its frame and text margins, less the 2 a side it keeps clear and
// the 1 past the end it needs before it starts to scroll the text.
int textRoom(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

} // namespace

frmTimer::frmTimer(Dialogs& dialogs, const Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dialogs(dialogs), m_clock(clock)
{
    setObjectName(QStringLiteral("frmTimer"));
    // Closing this window is never the end of the program: the main window comes back.
    setAttribute(Qt::WA_QuitOnClose, false);
    buildControls();
    pressFocusedButtonOnEnter(*this);

    Timer1.setInterval(1000);
    tmrDate.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &frmTimer::tickCurrent);
    connect(&tmrDate, &QTimer::timeout, this, &frmTimer::tickDate);
    tickCurrent();
    tickDate();

    // The two mode boxes are a pair: whichever the user clicks, exactly one ends up checked.
    connect(chkTime, &QCheckBox::clicked, this, [this](bool checked) { chkMin->setChecked(!checked); });
    connect(chkMin, &QCheckBox::clicked, this, [this](bool checked) { chkTime->setChecked(!checked); });
    connect(cmdOK, &QPushButton::clicked, this, &frmTimer::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTimer::cancel);

    txtChange->installEventFilter(this);
    txtChange2->installEventFilter(this);
    txtDate->installEventFilter(this);
}

void frmTimer::buildControls()
{
    setWindowTitle(QStringLiteral("Tapestrel Timer"));
    setWindowIcon(assetIcon(QStringLiteral(":/assets/timer.png")));
    setFixedSize(twips(4230), twips(2895));
    // Every control has a fixed box; a compact font keeps each caption whole in it.
    QFont compact = font();
    compact.setPointSizeF(7.5);
    setFont(compact);

    Frame1 = place<QGroupBox>(this, "Frame1", twips(120, 120, 3975, 2655));
    Frame1->setTitle(QStringLiteral("Timer Properties:"));
    Frame1->setAccessibleName(Frame1->title());

    // The two mode boxes show no caption of their own; the label beside each says what it chooses.
    chkMin = captioned<QCheckBox>(Frame1, "chkMin", twips(120, 360, 255, 255), QStringLiteral("Check2"));
    chkMin->setAccessibleName(QStringLiteral("Change Wallpaper every"));
    chkMin->setChecked(true);
    lblChange = fittedLabel(Frame1, "lblChange", twips(360, 360, 1755, 195), QStringLiteral("Change Wallpaper every"));
    txtChange = textBox(Frame1, "txtChange", twips(2160, 360, 495, 285), 2, QStringLiteral("seconds"));
    txtChange->setText(QStringLiteral("00"));
    secondsUnit = fittedLabel(Frame1, "lblMin", twips(2760, 360, 735, 255), QStringLiteral("seconds."));

    lblChange12 =
        fittedLabel(Frame1, "lblChange12", twips(360, 720, 1755, 195), QStringLiteral("Change Wallpaper every"));
    txtChange2 = textBox(Frame1, "txtChange2", twips(2160, 720, 495, 285), 2, QStringLiteral("minutes"));
    txtChange2->setText(QStringLiteral("10"));
    minutesUnit = fittedLabel(Frame1, "lblSec", twips(2760, 720, 735, 255), QStringLiteral("minutes."));

    chkTime = captioned<QCheckBox>(Frame1, "chkTime", twips(120, 1080, 255, 195), QStringLiteral("Check1"));
    chkTime->setAccessibleName(QStringLiteral("Change Wallpaper at"));
    lblChange2 = fittedLabel(Frame1, "lblChange2", twips(360, 1080, 1500, 195), QStringLiteral("Change Wallpaper at"));
    txtDate = textBox(Frame1, "txtDate", twips(1920, 1080, 975, 285), 12, QStringLiteral("Time to change at"));

    lblCurrent = fittedLabel(Frame1, "lblCurrent", twips(360, 1440, 945, 195), QStringLiteral("Current Time:"));
    txtCurrent = textBox(Frame1, "txtCurrent", twips(1920, 1440, 975, 285), 0, QStringLiteral("Current Time:"));
    txtCurrent->setReadOnly(true);
    // A 12-hour time is long for these boxes: its text may come a pixel nearer the frame on each side.
    for (QLineEdit* box : {txtDate, txtCurrent})
        box->setTextMargins(-1, 0, -1, 0);
    fitTimeBoxes();

    optOrder = captioned<QRadioButton>(Frame1, "optOrder", twips(120, 1920, 1215, 255), QStringLiteral("In order"));
    optOrder->setChecked(true);
    optRnd = captioned<QRadioButton>(Frame1, "optRnd", twips(120, 2280, 975, 255), QStringLiteral("Random"));

    cmdCancel = captioned<QPushButton>(Frame1, "cmdCancel", twips(1440, 2160, 1095, 375), QStringLiteral("Cancel"));
    cmdOK = captioned<QPushButton>(Frame1, "cmdOK", twips(2760, 2160, 1095, 375), QStringLiteral("Ok"));
    // The two check boxes are boxes alone; the labels beside them are their captions.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{optOrder, optRnd, cmdCancel, cmdOK})
        fitCaption(button);
}

void frmTimer::fitTimeBoxes()
{
    // Sized to the widest time the clock can show, the font stays put as the seconds tick. Measuring every time
    // takes a moment, so it is done again only where text would measure differently.
    const QLocale locale = m_clock.locale();
    const QString fittedFor = QStringLiteral("%1 %2 %3 %4")
                                  .arg(locale.name(), font().key())
                                  .arg(txtDate->logicalDpiX())
                                  .arg(txtDate->devicePixelRatioF());
    if (fittedFor == m_timeBoxesFittedFor)
        return;
    m_timeBoxesFittedFor = fittedFor;
    const QStringList times = Clock::timeTexts(locale);
    for (QLineEdit* box : {txtDate, txtCurrent})
        box->setFont(fittedFont(font(), times, textRoom(box), box));
}

void frmTimer::showTexts(const TimerTexts& texts)
{
    chkMin->setChecked(texts.everyInterval);
    chkTime->setChecked(!texts.everyInterval);
    (texts.random ? static_cast<QAbstractButton*>(optRnd) : optOrder)->setChecked(true);
    txtChange->setText(texts.seconds);
    txtChange2->setText(texts.minutes);
    if (!texts.changeAt.isEmpty()) {
        stopDateClock();
        txtDate->setText(texts.changeAt);
    }
}

TimerTexts frmTimer::texts() const
{
    TimerTexts settings;
    settings.everyInterval = chkMin->isChecked();
    settings.random = optRnd->isChecked();
    settings.seconds = txtChange->text();
    settings.minutes = txtChange2->text();
    settings.changeAt = txtDate->text();
    return settings;
}

void frmTimer::tickCurrent()
{
    txtCurrent->setText(m_clock.timeText());
}

void frmTimer::tickDate()
{
    txtDate->setText(m_clock.timeText());
}

void frmTimer::stopDateClock()
{
    m_dateClockRunning = false;
    tmrDate.stop();
}

void frmTimer::selectWhole(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

bool frmTimer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtDate && event->type() == QEvent::FocusIn) {
        // Going into the box, by mouse or keyboard, means editing it: it stops following the clock for good.
        stopDateClock();
    } else if ((watched == txtChange || watched == txtChange2) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!TimerRules::keyPasses(key->key(), key->modifiers(), key->text())) {
            auto* box = static_cast<QLineEdit*>(watched);
            selectWhole(box);
            m_dialogs.message(this, QStringLiteral("Please enter an integer between 0 and 60"),
                              QStringLiteral("Integer only!"), Dialogs::Icon::None);
            // The key still reaches the box: the warning is advice, not a lock.
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmTimer::accept()
{
    if (const std::optional<TimerRules::Refusal> refusal =
            TimerRules::refuseOk(txtChange->text(), txtChange2->text(), m_clock.locale())) {
        m_dialogs.message(this, refusal->message, applicationTitle(), Dialogs::Icon::None);
        selectWhole(refusal->box == TimerRules::Box::Seconds ? txtChange : txtChange2);
        return;
    }
    stopDateClock();
    hide();
    emit closedToMain();
}

void frmTimer::cancel()
{
    // Nothing is undone: what the user changed stays, to be read by the scheduler.
    hide();
    emit closedToMain();
}

void frmTimer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        centreOnScreen(*this);
    }
    // The screen it opens on may measure text differently from the one it was made for.
    fitTimeBoxes();
    // The clocks tick only while someone can see them, and are current the moment the window shows.
    tickCurrent();
    Timer1.start();
    if (m_dateClockRunning) {
        tickDate();
        tmrDate.start();
    }
}

void frmTimer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Timer1.stop();
    tmrDate.stop();
}

void frmTimer::closeEvent(QCloseEvent* event)
{
    // The close box is "Cancel"; otherwise the hidden main window would never come back.
    event->ignore();
    cancel();
}
