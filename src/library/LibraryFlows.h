#pragma once

#include "library/LibraryCopy.h"

#include <QObject>
#include <QStringList>

class MainForm;
class QDropEvent;

// Adding pictures to the library and deleting them, as the main window offers it: "Add Picture", a click on the
// preview, picture files dropped on the window, and "Delete Picture".
class LibraryFlows final : public QObject {
    Q_OBJECT
public:
    explicit LibraryFlows(MainForm& form);

    // Asks for a picture file and adds it; a cancelled dialog changes nothing.
    void AddImage();
    // Adds the picture file at `sel`, telling the user why when it cannot. True when it was added.
    bool addFile(const QString& sel);
    // Deletes the selected picture after the user confirms.
    void deleteSelected();

    // The files a drop would add, in order; empty when the drop carries no local files.
    static QStringList droppedFiles(const QDropEvent& event);

    LibraryCopy& copier() { return m_copy; }

signals:
    void pictureAdded(const QString& name);
    void pictureDeleted(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNameInUse(const QString& bare);
    void warn(const QString& text);

    MainForm& m_form;
    LibraryCopy m_copy;
    bool m_pressedOnPreview = false;
};
