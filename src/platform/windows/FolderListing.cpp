#include "platform/FolderListing.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace FolderListing {

std::optional<PlainFiles> plainFiles(const QString& folder)
{
    namespace fs = std::filesystem;
    // A name is UTF-16 here, as QString holds it: every one comes back as it was.
    PlainFiles files;
    std::error_code error;
    fs::directory_iterator it(folder.toStdWString(), error);
    if (error)
        return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        // Hiding is an attribute here; a name with a leading dot is an ordinary name.
        if (QFileInfo(QString::fromStdWString(it->path().wstring())).isHidden())
            continue;
        files.names.append(QString::fromStdWString(it->path().filename().wstring()));
    }
    return files;
}

} // namespace FolderListing
