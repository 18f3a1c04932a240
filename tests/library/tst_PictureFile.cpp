#include "PictureStep.h"
#include "TestPictures.h"

#include "core/library/Picture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Reading a picture file, as the list, "Add" and --set read one, each in a process of its own (picture_step) whose
// memory is measured: only regular files are read, a file that is no picture is known by its first bytes without
// reading the rest, and nothing is read past what a picture may need. A read that blocks or never ends shows as a
// step that does not finish.

class TestPictureFile : public QObject {
    Q_OBJECT
private slots:
    void whatIsNoPictureFileIsRefusedWithoutReadingIt_data();
    void whatIsNoPictureFileIsRefusedWithoutReadingIt();
    void aPictureIsReadWhole();

private:
    QTemporaryDir m_dir;
};

void TestPictureFile::whatIsNoPictureFileIsRefusedWithoutReadingIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("said"); // what the message says of the file, after its name
    const QString notAFile = QStringLiteral("is not a picture file");
    const QString notAPicture = QStringLiteral("is not a picture Tapestrel can read");

    const QString pipe = m_dir.filePath(QStringLiteral("pipe.jpg"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    const QString folder = m_dir.filePath(QStringLiteral("folder.jpg"));
    QVERIFY(QDir().mkpath(folder));
    const QString link = m_dir.filePath(QStringLiteral("zero.jpg"));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
    // Files of a gigabyte and more take no room: nothing is written but their first bytes.
    const QString gigabyte = m_dir.filePath(QStringLiteral("gigabyte.jpg"));
    QVERIFY(TestPictures::writeBytes(gigabyte, QByteArray()) && QFile(gigabyte).resize(qint64(1) << 30));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&buffer, "jpeg").write(TestPictures::make()));
    const QString huge = m_dir.filePath(QStringLiteral("huge.jpg"));
    QVERIFY(TestPictures::writeBytes(huge, jpeg));
    QVERIFY(QFile(huge).resize(Picture::maxFileBytes + 1));

    QTest::newRow("a pipe, which would wait for a writer for ever") << pipe << notAFile;
    QTest::newRow("a folder") << folder << notAFile;
    QTest::newRow("the zero device, which never ends") << QStringLiteral("/dev/zero") << notAFile;
    QTest::newRow("a link to the zero device") << link << notAFile;
    QTest::newRow("a file under /proc that claims no bytes and has no end")
        << QStringLiteral("/proc/self/pagemap") << notAPicture;
    QTest::newRow("a gigabyte that is no picture") << gigabyte << notAPicture;
    QTest::newRow("a JPEG that goes on past what any picture needs")
        << huge << QStringLiteral("is far too large to be a picture");
}

void TestPictureFile::whatIsNoPictureFileIsRefusedWithoutReadingIt()
{
    QFETCH(QString, path);
    QFETCH(QString, said);
    const PictureStep::Outcome step =
        PictureStep::run(QStringLiteral(PICTURE_STEP), {QStringLiteral("read"), path}, 30000);
    QVERIFY2(step.finished, qPrintable(QStringLiteral("still reading after 30 s: ") + step.output));
    QVERIFY2(step.exitCode == 1, qPrintable(step.output));
    const QString refusal = QStringLiteral("refused: %1 %2").arg(QFileInfo(path).fileName(), said);
    QVERIFY2(step.output.contains(refusal), qPrintable(step.output));
    // The first bytes at most, and the message.
    QVERIFY2(step.grewKib >= 0 && step.grewKib < 8 * 1024, qPrintable(step.output));
}

void TestPictureFile::aPictureIsReadWhole()
{
    // Noise, which PNG cannot pack: a file longer than the first bytes looked at alone, and than a step of the rest.
    QImage noise(1500, 1000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const QString path = m_dir.filePath(QStringLiteral("noise.png"));
    QVERIFY(noise.save(path, "PNG"));
    QVERIFY(QFileInfo(path).size() > 3 << 20);
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    QVERIFY2(picture, qPrintable(error));
    QCOMPARE(picture->bytes(), TestPictures::readBytes(path));
    QCOMPARE(picture->decodeScaled(QSize(), &error), noise);
}

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_PictureFile.moc"
