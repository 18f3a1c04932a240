/*
 * Routes one decoded command-line request to the matching CommandTarget method, and writes the
 * program's status as text. answerLine is the entry point for a raw line. It decodes the line and
 * answers a refusal at once as a failed reply. Otherwise it dispatches with a callback that
 * encodes the target's Reply before passing it on. statusText builds a fixed four-line report.
 */
#include "remote/CommandTarget.h"

#include <QCoreApplication>
#include <QDir>

void dispatch(CommandTarget& target, const Remote::Request& request, CommandTarget::Answer reply)
{
    using Remote::Verb;
    switch (request.verb) {
    case Verb::Next:
        return target.next(std::move(reply));
    case Verb::Previous:
        return target.previous(std::move(reply));
    case Verb::Start:
        return target.start(std::move(reply));
    case Verb::Stop:
        return target.stop(std::move(reply));
    case Verb::Show:
        return target.show(std::move(reply));
    case Verb::Quit:
        return target.quit(std::move(reply));
    case Verb::Set:
        // Set is the only verb that passes an argument on: the picture path from the request.
        return target.set(request.path, std::move(reply));
    case Verb::Status:
        return target.status(std::move(reply));
    }
}

void answerLine(CommandTarget& target, const QByteArray& line, const std::function<void(const QByteArray&)>& reply)
{
    const Remote::DecodedRequest decoded = Remote::decodeRequest(line);
    if (!decoded.request)
        return reply(Remote::encodeReply({false, decoded.refusal}));
    // The lambda keeps its own copy of reply, so the target may answer after this function has
    // returned.
    dispatch(target, *decoded.request, [reply](const Remote::Reply& answer) { reply(Remote::encodeReply(answer)); });
}

QString statusText(const Status& status)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("Status", text); };
    // One "Name: value" line each, so that scripts can pick a line out.
    QStringList lines;
    // An empty path or a Qt resource path (starting ":/") counts as the built-in picture and is
    // not shown as a file.
    const bool builtin = status.picture.isEmpty() || status.picture.startsWith(QLatin1String(":/"));
    lines << tr("Picture: %1").arg(builtin ? tr("(the built-in picture)")
                                                            : QDir::toNativeSeparators(status.picture));
    lines << tr("Changes: %1").arg(status.running ? tr("running") : tr("stopped"));
    // ISO form: the same for every locale, and what `date -d` reads.
    lines << tr("Next change: %1")
                 .arg(status.running && status.nextChange.isValid()
                          ? status.nextChange.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : tr("none"));
    lines << tr("Desktop: %1").arg(status.desktop);
    // When stopped, for example: "Picture: …", "Changes: stopped", "Next change: none", "Desktop:
    // …", joined by line feeds with no trailing one.
    return lines.join(u'\n');
}
