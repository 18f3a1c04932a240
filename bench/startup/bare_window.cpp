// The reference: a bare Qt window program that ends as soon as its window is on screen, without tearing down.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(414, 289);
    window.show();
    std::_Exit(QTest::qWaitForWindowExposed(&window) ? 0 : 1);
}
