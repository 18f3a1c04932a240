/*
 * Builds the About window's contact links and fixed texts from MakerInfo, and opens links with the
 * desktop's default handler. Mail links carry the address as their path; the maker's mail adds a
 * Subject query item. The web address gains an https scheme when it has none. open() shows a
 * warning dialog when no handler takes the URL.
 */
#include "ui/about/ContactLinks.h"

#include "MakerInfo.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrlQuery>

namespace ContactLinks {

namespace {

QUrl mailTo(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address); // as a path, an address with '?' or '#' in it stays one address
    return url;
}

} // namespace

QUrl makerMail()
{
    QUrl url = mailTo(QString::fromUtf16(MakerInfo::email));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Subject"), QStringLiteral("Infomation Request"));
    url.setQuery(query);
    return url;
}

QUrl makerWeb()
{
    const QString web = QString::fromUtf16(MakerInfo::web);
    const QUrl url(web);
    return url.scheme().isEmpty() ? QUrl(QStringLiteral("https://") + web) : url;
}

QUrl productMail() { return mailTo(QString::fromUtf16(MakerInfo::productEmail)); }

QString noticeLine()
{
    // The two MakerInfo parts are joined around one fixed character, with no spaces added.
    return QString::fromUtf16(MakerInfo::noticePrefix) + QChar(0xA9) + QString::fromUtf16(MakerInfo::noticeSuffix);
}

QString rightsLine() { return QString::fromUtf16(MakerInfo::rights); }

QString howToText()
{
    // Line feed first, then carriage return: the message has always been written this way.
    const QString sep = QStringLiteral("\n\r");
    // Dash rules of 48 and 128 characters divide the heading, the steps, the tips and the contact
    // lines from one another.
    const QString lines[] = {
        QString(48, u'-'),
        QStringLiteral("1. Click on 'Timer Wallpaper Change' to set the Timer"),
        QStringLiteral("2. After Time Settings, click on: Ok (Minimize) to minimize Tapestrel"),
        QStringLiteral("3. Tapestrel will show in your System Tray as an icon."),
        QStringLiteral("4. To Re-Open Tapestrel, Click on it's ICON in the System Tray."),
        QString(128, u'-'),
        QStringLiteral(" * You may add image files to the Tapestrel by clicking on the: 'Add Picture' button *"),
        QStringLiteral(" * To Remove image files, click on the 'Delete Picture' button *"),
        QString(128, u'-'),
        QStringLiteral(" For Questions/Suggestions please click on the Email address (") +
            QString::fromUtf16(MakerInfo::email) + QStringLiteral(") on the Tapestrel Main Window "),
        QStringLiteral(" For ") + QString::fromUtf16(MakerInfo::name) +
            QStringLiteral(" Web Site, Please click on the URL (") + QString::fromUtf16(MakerInfo::web) +
            QStringLiteral(") on the Main Tapestrel Window "),
    };
    // Every line, the heading included, is followed by the separator, so the text also ends with
    // one.
    QString text = QStringLiteral("How to Use Tapestrel ") + sep;
    for (const QString& line : lines)
        text += line + sep;
    return text;
}

void open(QWidget* parent, Dialogs& dialogs, const QUrl& url)
{
    // openUrl returns false when nothing opened the URL. Only then is the user told, with the URL
    // shown in its readable display form.
    if (QDesktopServices::openUrl(url))
        return;
    dialogs.message(parent,
                    QCoreApplication::translate("ContactLinks",
                                                "Tapestrel could not open %1: no program on this computer is set up "
                                                "to open such addresses.")
                        .arg(url.toDisplayString()),
                    applicationTitle(), Dialogs::Icon::Warning);
}

} // namespace ContactLinks
