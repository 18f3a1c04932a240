#include "core/library/LibraryCopy.h"

#include "core/library/LibraryNames.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>

#include <algorithm>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LibraryCopy", text);
}

// The list leaves this name out (PictureLibrary), and file managers hide it by its leading dot except on Windows;
// the X's become six letters or digits. Nothing hides it by an attribute: the picture would keep that attribute,
// and so stay off the list, if the program stopped between the move and clearing it.
const QString temporaryPrefix = QStringLiteral(".tapestrel-add-");

} // namespace

std::optional<Picture> LibraryCopy::readPicture(const QString& source, QString* error)
{
    const QString name = QFileInfo(source).fileName();
    if (QFileInfo(source).isDir()) {
        *error = tr("%1 is a folder, not a picture file.").arg(name);
        return std::nullopt;
    }
    std::optional<Picture> picture = Picture::fromFile(source, error);
    if (!picture)
        return std::nullopt;
    // A sound header can still front a broken picture; a small decode finds out cheaply.
    QString decodeError;
    if (picture->decodeScaled(QSize(32, 32), &decodeError).isNull()) {
        *error = tr("%1 cannot be read as a picture: %2").arg(name, decodeError);
        return std::nullopt;
    }
    return picture;
}

LibraryCopy::Result LibraryCopy::copyIn(const Picture& picture, const QString& name)
{
    Result result;
    result.target = m_folder + u'/' + name;
    if (LibraryNames::ImageExists(result.target)) {
        result.outcome = Outcome::NameInUse;
        return result;
    }
    if (!QDir().mkpath(m_folder)) {
        result.message = tr("the library folder cannot be created");
        return result;
    }

    // Removed with its object on every path that does not end in the move.
    QTemporaryFile temporary(m_folder + u'/' + temporaryPrefix + QStringLiteral("XXXXXX"));
    if (!temporary.open()) {
        result.message = temporary.errorString();
        return result;
    }
    const QByteArray& bytes = picture.bytes();
    // The temporary file was private to its owner; the picture gets the usual permissions before it takes its
    // name. Set on the open file: by name, once in place, a link put there meanwhile would carry them elsewhere.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() ||
        !temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                  QFile::ReadGroup | QFile::ReadOther)) {
        result.message = temporary.errorString();
        return result;
    }
    if (beforeMove)
        beforeMove(result.target);
    // Unlike QFile::rename, a QTemporaryFile still open moves by a single call that refuses an existing target,
    // a link included, and never falls back to copying over it: nothing is written through a link at the name.
    if (!temporary.rename(result.target)) {
        if (LibraryNames::ImageExists(result.target)) {
            result.outcome = Outcome::NameInUse;
        } else {
            result.message = temporary.errorString();
        }
        return result;
    }
    temporary.setAutoRemove(false);
    result.outcome = Outcome::Copied;
    return result;
}

bool LibraryCopy::isLeftoverName(const QString& name)
{
    // Asked of every name in the library at each listing: the plain comparisons keep that cheap.
    constexpr qsizetype suffixLength = 6;
    if (name.size() != temporaryPrefix.size() + suffixLength || !name.startsWith(temporaryPrefix))
        return false;
    return std::all_of(name.cbegin() + temporaryPrefix.size(), name.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

void LibraryCopy::sweepLeftovers() const
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QFileInfoList hidden =
        QDir(m_folder).entryInfoList({temporaryPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : hidden) {
        if (isLeftoverName(file.fileName()) && !file.isSymLink() && file.lastModified().toUTC() < before)
            QFile::remove(file.filePath());
    }
}
