#include "ui/widgets/PressableLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class AccessiblePressable final : public QAccessibleWidget {
public:
    explicit AccessiblePressable(PressableLabel* label) : QAccessibleWidget(label, label->accessibleRole()) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Queued: what a press opens may be modal, and the screen reader waits for this call's answer.
        auto* label = static_cast<PressableLabel*>(widget());
        QMetaObject::invokeMethod(label, &PressableLabel::pressed, Qt::QueuedConnection);
    }
};

QAccessibleInterface* pressableInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("PressableLabel") && object && object->isWidgetType())
        return new AccessiblePressable(static_cast<PressableLabel*>(object));
    return nullptr;
}

} // namespace

PressableLabel::PressableLabel(QAccessible::Role role, QWidget* parent) : QLabel(parent), m_role(role)
{
    static const bool installed = [] {
        QAccessible::installFactory(pressableInterface);
        return true;
    }();
    Q_UNUSED(installed);
    // Only the keyboard gives it the focus: a click presses it and leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void PressableLabel::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes back here.
    event->accept();
}

void PressableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A click is a left release over the label: a press dragged off it presses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit pressed();
}

void PressableLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key presses once.
        if (!event->isAutoRepeat())
            emit pressed();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void PressableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Drawn here rather than by the style, whose frame may not show on every background (Fusion's is a faint blue,
    // lost on black): dotted, in black or white, whichever stands out from what is behind the label.
    const QColor behind = palette().color(backgroundRole());
    QPainter painter(this);
    painter.setPen(QPen(behind.lightness() < 128 ? Qt::white : Qt::black, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
