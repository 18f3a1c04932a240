// A second reference: the bare window with one caption in it. The first text drawn loads the font configuration and
// the style, which the bare window never needs; this shows what that costs alone.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(414, 289);
    QLabel caption(QStringLiteral("Tapestrel - Current Time and Date"), &window);
    caption.setGeometry(8, 8, 313, 17);
    window.show();
    std::_Exit(QTest::qWaitForWindowExposed(&window) ? 0 : 1);
}
