#pragma once

#include <QString>
#include <QUrl>

class Dialogs;
class QWidget;

// The maker's addresses as links, the notice line and the how-to text, all from the build's maker details.
namespace ContactLinks {

// The maker's contact address with the subject line filled in (the mail link of the main window).
QUrl makerMail();
// The maker's web address; one given without a scheme is taken as https.
QUrl makerWeb();
// The product's own contact address (the mail link of the About window).
QUrl productMail();

QString noticeLine();
QString rightsLine();

// The text of the "HowTo" message: a heading and eleven lines, each ended by a line feed and a carriage return.
QString howToText();

// Hands `url` to the desktop's handler for it; says so when the desktop has none.
void open(QWidget* parent, Dialogs& dialogs, const QUrl& url);

} // namespace ContactLinks
