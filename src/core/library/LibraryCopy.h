#pragma once

#include "core/library/Picture.h"

#include <QString>

#include <functional>
#include <optional>

// Brings a picture file into the library folder: checks that it is a picture the library takes, and copies it in
// without ever replacing a file that is there or leaving a partial one behind.
class LibraryCopy {
public:
    enum class Outcome { Copied, NameInUse, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString target;  // where the picture went, or would have gone
        QString message; // why it failed, in words meant for the user
    };

    explicit LibraryCopy(QString libraryFolder) : m_folder(std::move(libraryFolder)) {}

    // The picture at `source` when it is one the program takes (PictureFormats) and decodes; otherwise nothing and
    // `error` says why.
    static std::optional<Picture> readPicture(const QString& source, QString* error);

    // Writes `picture`'s bytes into the library as `name`. The bytes go to a temporary file first (one the list
    // leaves out), which is moved to its name only if nothing has that name yet.
    Result copyIn(const Picture& picture, const QString& name);

    // Removes temporary files of copies that were cut short (the program ended mid-copy) and are older than an
    // hour, so a copy another running Tapestrel is making is left alone. Other hidden files are never touched.
    void sweepLeftovers() const;

    // Called with the target path once the temporary copy is complete, just before it is moved into place.
    std::function<void(const QString& target)> beforeMove;

    // Whether `name` is one of the temporary names a copy in progress has.
    static bool isLeftoverName(const QString& name);

private:
    QString m_folder;
};
