/*
 * Carries out the library's add and delete commands for the main window. Each way of adding (the
 * Add button, a left click on the preview, files dropped on the window) ends in addFile. addFile
 * checks the name and reads the picture, copies it in through LibraryCopy, then shows it,
 * refreshes the list and selects it there, and tells the user why whenever it stops. Deleting
 * removes the selected entry's file after a confirmation. One event filter, installed on both the
 * preview and the window, handles the clicks and the drops.
 */
#include "library/LibraryFlows.h"

#include "library/LibraryNames.h"
#include "library/PictureFormats.h"
#include "library/PictureList.h"
#include "main_window/AppServices.h"
#include "main_window/MainForm.h"
#include "platform/Dialogs.h"
#include "platform/FolderListing.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// The hourglass for as long as the scope lasts, whichever way it is left.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

LibraryFlows::LibraryFlows(MainForm& form)
    : QObject(&form), m_form(form), m_copy(form.services().folders.libraryFolder())
{
    connect(form.cmdAddImg, &QPushButton::clicked, this, &LibraryFlows::AddImage);
    connect(form.cmdDelete, &QPushButton::clicked, this, &LibraryFlows::deleteSelected);
    // The same filter serves both objects; eventFilter tells them apart by the watched object.
    form.Image1->installEventFilter(this);
    form.installEventFilter(this);
    form.setAcceptDrops(true);
    // The read-only box would otherwise take a dropped file as text; the window as a whole takes it.
    form.txtLoad->setAcceptDrops(false);
}

void LibraryFlows::AddImage()
{
    const std::optional<QString> sel = m_form.services().dialogs.openFile(
        &m_form, QStringLiteral("The Tapestrel - Add Image File"),
        PictureFormats::installed().dialogFilters());
    if (!sel)
        return;
    addFile(*sel);
}

// The checks on the name come first, and nothing is copied until the picture has been read and
// accepted.
bool LibraryFlows::addFile(const QString& sel)
{
    AppServices& services = m_form.services();
    const QString library = services.folders.libraryFolder();
    const QString bare = LibraryNames::StripPath(sel);
    const QString shownPath = QDir::toNativeSeparators(sel);
    if (bare.isEmpty()) {
        warn(tr("%1 does not name a file, so there is nothing to add.").arg(shownPath));
        return false;
    }
    // The list leaves out dot names, as the file manager does here.
    if (FolderListing::dotNamesHidden && bare.startsWith(u'.')) {
        warn(tr("%1 is a hidden file: in the library it would not show in the list.\n"
                "Please rename it so that its name does not start with a dot, then add it again.")
                 .arg(shownPath));
        return false;
    }

    // CheckImageName answers through the shared services.module.ImageNameInUse flag rather than a
    // return value; showNameInUse clears it so the next check starts from false.
    LibraryNames::CheckImageName(services.module, library, bare);
    if (services.module.ImageNameInUse) {
        showNameInUse(bare);
        return false;
    }

    QString error;
    const std::optional<Picture> picture = LibraryCopy::readPicture(sel, &error);
    if (!picture) {
        warn(tr("%1 cannot be added: %2\nNothing was copied into the library.").arg(shownPath, error));
        return false;
    }

    m_copy.sweepLeftovers();
    const LibraryCopy::Result copied = m_copy.copyIn(*picture, bare);
    // A clash reported by the copy itself gets the same message as one found by the check above.
    if (copied.outcome == LibraryCopy::Outcome::NameInUse) {
        showNameInUse(bare);
        return false;
    }
    if (copied.outcome == LibraryCopy::Outcome::Failed) {
        warn(tr("%1 could not be copied into the library folder %2: %3\nNothing was added; the library is as it "
                "was.")
                 .arg(shownPath, QDir::toNativeSeparators(library), copied.message));
        return false;
    }

    m_form.showPicture(*picture, sel);
    PictureList* list = m_form.lstPic;
    list->refresh();
    {
        // Selected so the list shows where the new picture is; the preview already holds it, with its source path.
        const QSignalBlocker quiet(list);
        // indexOf gives -1 when the list lacks the name; the blocker keeps the list from emitting
        // signals for this selection.
        list->select(int(list->entries().indexOf(bare)));
    }
    // Scrolled only when something ended up selected.
    if (list->selectedIndex() >= 0)
        list->scrollTo(list->currentIndex());
    emit pictureAdded(bare);
    return true;
}

void LibraryFlows::showNameInUse(const QString& bare)
{
    AppServices& services = m_form.services();
    services.dialogs.message(&m_form,
                             QStringLiteral("There is already IMAGE File with this name: --> ") + bare +
                                 QStringLiteral(" <-- Please Re-Name your IMAGE file before importing it into The "
                                                "Tapestrel. This is done to avoid image file override!"),
                             QStringLiteral("The Tapestrel - IMAGE File Name is already in USE: ") + bare,
                             Dialogs::Icon::Information);
    // Cleared after the message, so each caller leaves the flag false for the next CheckImageName.
    services.module.ImageNameInUse = false;
}

void LibraryFlows::warn(const QString& text)
{
    m_form.services().dialogs.message(&m_form, text, applicationTitle(), Dialogs::Icon::Warning);
}

void LibraryFlows::deleteSelected()
{
    AppServices& services = m_form.services();
    PictureList* list = m_form.lstPic;
    // An empty list and a missing selection get separate messages; neither touches any file.
    if (list->count() == 0) {
        services.dialogs.message(&m_form, QStringLiteral("No entry in Images File List yet"), applicationTitle(),
                                 Dialogs::Icon::None);
        return;
    }
    const int position = list->selectedIndex();
    if (position < 0) {
        services.dialogs.message(&m_form,
                                 tr("No picture is selected. Choose the picture to delete in the list, then press "
                                    "\"Delete Picture\" again."),
                                 applicationTitle(), Dialogs::Icon::Information);
        return;
    }

    // The hourglass covers the confirmation and the removal; its destructor restores the cursor on
    // each return below.
    const WaitCursor hourglass;
    const QString name = list->entry(position);
    const Dialogs::Answer answer = services.dialogs.message(
        &m_form, QStringLiteral("Are you sure that you want to remove this Image ? --> ") + name,
        QStringLiteral("Deleting Image"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    if (answer != Dialogs::Answer::Yes) {
        services.dialogs.message(&m_form, QStringLiteral("Image was not deleted!"),
                                 QStringLiteral("Tapestrel - Deletion was Cancelled"), Dialogs::Icon::Critical);
        return;
    }

    // The preview keeps what it shows: the current picture holds its own bytes.
    const QString path = services.folders.entryPath(name);
    QFile file(path);
    // A failed remove is an error only while the file is still there: if it was already gone,
    // ImageExists is false, so the list is refreshed and pictureDeleted emitted as for a normal
    // delete.
    if (!file.remove() && LibraryNames::ImageExists(path)) {
        warn(tr("The picture %1 could not be deleted: %2\nIt stays in the library.")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    list->refresh();
    emit pictureDeleted(name);
}

// Keeps only URLs that are local files with a non-empty path, in the drop's order; a drop of web
// links alone gives an empty list.
QStringList LibraryFlows::droppedFiles(const QDropEvent& event)
{
    QStringList files;
    const QMimeData* data = event.mimeData();
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    }
    return files;
}

bool LibraryFlows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form.Image1) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if ((press || release) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A click: pressed and released over the preview.
            const bool click =
                release && m_pressedOnPreview && m_form.Image1->rect().contains(mouse->position().toPoint());
            // Each left press arms the flag and each left release disarms it, so a release counts
            // as a click only right after a press on the preview, and only while the pointer is
            // still inside it.
            m_pressedOnPreview = press;
            if (click)
                AddImage();
        }
        // false: the preview still receives its mouse events.
        return false;
    }
    if (watched != &m_form)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // A drag carrying at least one local file is accepted as a copy, any other is refused;
        // returning true keeps the window's own drag handlers out.
        if (!droppedFiles(*drag).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = droppedFiles(*drop);
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The file manager waits for the drop to end; the adds and their messages come after that.
        QTimer::singleShot(0, this, [this, files] {
            // Each file is added on its own: a refused file shows its message and the loop goes on
            // with the next. The names were captured by value, since the event is gone by the time
            // this runs.
            for (const QString& file : files)
                addFile(file);
        });
        return true;
    }
    default:
        // Every other event on the window goes on as usual.
        return false;
    }
}
