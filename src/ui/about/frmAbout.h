#pragma once

#include <QWidget>

class Dialogs;
class PressableLabel;
class QFrame;
class QLabel;
class QPushButton;

// The About window: the built-in picture, name, version, notice and rights lines, and the maker's links.
// It closes on "Done", Enter, Esc or its close box, and is dropped when it closes.
class frmAbout final : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmAbout() override;

    // Controls. Each one's objectName is its name here, or the one given beside it where that name says nothing.
    QLabel* picStar;
    QLabel* about_title;
    QLabel* version;
    QFrame* Line1;
    QLabel* copywrite;
    QLabel* rightsLine; // Label4
    QFrame* Line2;
    PressableLabel* webLink;  // Label3: the maker's web address
    PressableLabel* mailLink; // Label1: the product's e-mail address
    QLabel* Image3;
    QPushButton* cmdOK;
    QLabel* EmailImage;
    QLabel* WebImage;

signals:
    // The window closes, whichever way; it is deleted right after.
    void unloading();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Dialogs& m_dialogs;
    bool m_centred = false;
};
