#pragma once

#include <QAccessible>
#include <QLabel>

// A label that works as a link or a button: a left click on it presses it, and so do Enter and Space while it has
// the keyboard focus, which Tab gives it. While it has the focus a dotted frame shows round it; nothing else of its
// look changes. Screen readers find it under `role` (a link or a push button) by its accessible name, its text when
// it has none, and can press it.
class PressableLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PressableLabel(QAccessible::Role role, QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const { return m_role; }

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAccessible::Role m_role;
};
