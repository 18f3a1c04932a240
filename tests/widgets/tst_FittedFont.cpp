#include "ui/widgets/FittedFont.h"

#include <QApplication>
#include <QTest>

namespace {

int advance(QFont font, qreal size, const QString& text)
{
    font.setPointSizeF(size);
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace

// A caption's font is shrunk in quarter points until the caption fits its box, never below a readable size; the
// search starts from an estimate, so its answer is checked against the sizes around it.
class TestFittedFont : public QObject {
    Q_OBJECT
private slots:
    void theLargestQuarterPointSizeThatFits_data();
    void theLargestQuarterPointSizeThatFits();
};

void TestFittedFont::theLargestQuarterPointSizeThatFits_data()
{
    QTest::addColumn<qreal>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("room"); // the box's width as a share of the text's width at the start size
    QTest::newRow("fits as it is") << 9.0 << "Set Wall Paper" << 1.2;
    QTest::newRow("exactly as wide as its box") << 9.0 << "Set Wall Paper" << 1.0;
    QTest::newRow("a little too wide") << 9.0 << "Timer Wallpaper Changer" << 0.95;
    QTest::newRow("far too wide") << 9.0 << "tapestrel@example.org" << 0.65;
    QTest::newRow("a start size off the quarter points") << 7.6 << "tapestrel.example.org" << 0.8;
    QTest::newRow("too wide even at the smallest size") << 9.0 << "Copyright (c) The Tapestrel Project" << 0.3;
    QTest::newRow("no room at all") << 8.0 << "Exit" << 0.0;
    QTest::newRow("one letter") << 12.0 << "W" << 0.5;
}

void TestFittedFont::theLargestQuarterPointSizeThatFits()
{
    QFETCH(qreal, start);
    QFETCH(QString, text);
    QFETCH(qreal, room);
    QFont font = QApplication::font();
    font.setPointSizeF(start);
    const int width = int(advance(font, start, text) * room);

    const QFont fitted = fittedFont(font, text, width);
    const qreal size = fitted.pointSizeF();
    QCOMPARE(fitted.family(), font.family());
    // On the quarter points below the start size, and no smaller than the first of them at or below 5.5.
    const qreal steps = (start - size) / 0.25;
    QVERIFY2(qFuzzyCompare(steps + 1, std::round(steps) + 1), qPrintable(QString::number(size)));
    QVERIFY(size <= start);
    QVERIFY(size > 5.5 - 0.25);
    if (advance(font, size, text) > width) {
        QVERIFY2(size <= 5.5, qPrintable(QString::number(size))); // only the smallest size may not fit
    } else if (size < start) {
        QVERIFY2(advance(font, size + 0.25, text) > width, qPrintable(QString::number(size))); // the largest that fits
    }
    if (room >= 1.0)
        QCOMPARE(size, start);
}

QTEST_MAIN(TestFittedFont)
#include "tst_FittedFont.moc"
