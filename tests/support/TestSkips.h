#pragma once

#include <QString>
#include <QTest>

// A test that cannot have one of its real parts here (a private mount namespace, a FAT folder, Wine) fails, unless
// whoever runs the tests named that part in TAPESTREL_TEST_SKIP (space-separated): "mount-namespace",
// "fat-folder", "windows". Then, and only then, it skips.
namespace TestSkips {

inline bool asked(const QString& part)
{
    return qEnvironmentVariable("TAPESTREL_TEST_SKIP").split(u' ', Qt::SkipEmptyParts).contains(part);
}

inline QString failure(const QString& part, const QString& why)
{
    return QStringLiteral("%1 (TAPESTREL_TEST_SKIP=%2 skips this instead)").arg(why, part);
}

} // namespace TestSkips

// Skips the test when `part` was named in TAPESTREL_TEST_SKIP, and fails it otherwise.
#define TAPESTREL_SKIP_ONLY_IF_ASKED(part, why)                                                                        \
    do {                                                                                                               \
        if (TestSkips::asked(QStringLiteral(part)))                                                                    \
            QSKIP(qPrintable(QString(why)));                                                                           \
        QFAIL(qPrintable(TestSkips::failure(QStringLiteral(part), QString(why))));                                     \
    } while (false)
