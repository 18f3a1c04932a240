#pragma once

#include <QObject>
#include <QStringList>

class AppCore;
struct Outcome;
class Dialogs;
class PictureList;
class QDropEvent;
class QWidget;

// Adding pictures to the library and deleting them, as the main window offers it: "Add Picture", a click on the
// preview, picture files dropped on the window, and "Delete Picture". The questions are asked here; the core adds
// and deletes.
class LibraryFlows final : public QObject {
    Q_OBJECT
public:
    LibraryFlows(AppCore& core, Dialogs& dialogs, QWidget& window, QWidget& preview, const PictureList& list);

    // Asks for a picture file and adds it; a cancelled dialog changes nothing.
    void AddImage();
    // Deletes the selected picture after the user confirms.
    void deleteSelected();

    // The files a drop would add, in order; empty when the drop carries no local files.
    static QStringList droppedFiles(const QDropEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whatever the outcome of what the user asked for here says, the user reads.
    void ask(const Outcome& outcome);

    AppCore& m_core;
    Dialogs& m_dialogs;
    QWidget& m_window;
    QWidget& m_preview;
    const PictureList& m_list;
    bool m_pressedOnPreview = false;
};
