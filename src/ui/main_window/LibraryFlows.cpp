/*
 * Runs the main window's add and delete flows. AddImage and deleteSelected ask their questions
 * through Dialogs, and each request then goes to AppCore, whose Outcome reaches the outcome policy
 * as asked by the window. The object is a child of the window and filters events on both the
 * preview and the window. A left press followed by a release inside the preview opens the add
 * dialog, and local files dropped on the window are added once the drop has ended.
 */
#include "ui/main_window/LibraryFlows.h"

#include "core/app/AppCore.h"
#include "core/library/PictureFormats.h"
#include "platform/Dialogs.h"
#include "ui/library/PictureList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

namespace {

// The hourglass for as long as the scope lasts, whichever way it is left.
class WaitCursor {
public:
    // Each object sets the cursor once and restores it once on Qt's override-cursor stack, so
    // nested waits unwind in order. Copying is deleted so that no two objects restore for one set.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The window is the parent, so this object is deleted along with it at the latest.
LibraryFlows::LibraryFlows(AppCore& core, Dialogs& dialogs, QWidget& window, QWidget& preview,
                           const PictureList& list)
    : QObject(&window), m_core(core), m_dialogs(dialogs), m_window(window), m_preview(preview), m_list(list)
{
    preview.installEventFilter(this);
    window.installEventFilter(this);
    window.setAcceptDrops(true);
}

void LibraryFlows::AddImage()
{
    const std::optional<QString> sel = m_dialogs.openFile(
        &m_window, QStringLiteral("The Tapestrel - Add Image File"),
        PictureFormats::installed().dialogFilters());
    // A cancelled dialog or one with no file selected gives nullopt, and nothing is added.
    if (!sel)
        return;
    ask(m_core.addFile(*sel));
}

void LibraryFlows::deleteSelected()
{
    // An empty list is checked before the selection, so each case gets its own message.
    if (m_list.count() == 0) {
        m_dialogs.message(&m_window, QStringLiteral("No entry in Images File List yet"), applicationTitle(),
                          Dialogs::Icon::None);
        return;
    }
    const int position = m_list.selectedIndex();
    if (position < 0) {
        m_dialogs.message(&m_window,
                          tr("No picture is selected. Choose the picture to delete in the list, then press "
                             "\"Delete Picture\" again."),
                          applicationTitle(), Dialogs::Icon::Information);
        return;
    }

    // The hourglass stays through the question box and the delete, and goes on any return.
    const WaitCursor hourglass;
    const QString name = m_list.entry(position);
    const Dialogs::Answer answer = m_dialogs.message(
        &m_window, QStringLiteral("Are you sure that you want to remove this Image ? --> ") + name,
        QStringLiteral("Deleting Image"), Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    // Any answer other than Yes counts as a cancellation and is reported as one.
    if (answer != Dialogs::Answer::Yes) {
        m_dialogs.message(&m_window, QStringLiteral("Image was not deleted!"),
                          QStringLiteral("Tapestrel - Deletion was Cancelled"), Dialogs::Icon::Critical);
        return;
    }
    ask(m_core.deleteEntry(name));
}

void LibraryFlows::ask(const Outcome& outcome)
{
    m_core.outcomes().deliver(OutcomePolicy::Asker::Window, outcome);
}

QStringList LibraryFlows::droppedFiles(const QDropEvent& event)
{
    QStringList files;
    const QMimeData* data = event.mimeData();
    // A drop with no MIME data or no URLs gives an empty list, which the window refuses.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files are skipped: a drop of one local picture and one web link
        // yields a list of one.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    }
    return files;
}

bool LibraryFlows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_preview) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if ((press || release) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A click: pressed and released over the preview.
            const bool click =
                release && m_pressedOnPreview && m_preview.rect().contains(mouse->position().toPoint());
            // A press arms the click and a release disarms it. A press on the preview, dragged out
            // and released outside, opens nothing.
            m_pressedOnPreview = press;
            if (click)
                AddImage();
        }
        // The preview's own handling still runs.
        return false;
    }
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!droppedFiles(*drag).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Returning true keeps drag events from the window's own handlers, whether the drag was
        // accepted or not.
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
            for (const QString& file : files)
                ask(m_core.addFile(file));
        });
        return true;
    }
    default:
        return false;
    }
}
