/*
 * Connects request lines to a CommandTarget and renders answers for a terminal. answerLine decodes
 * a raw line and refuses anything that is not a request. Otherwise it dispatches the request with
 * a callback that encodes the target's Reply back into bytes. printable and statusText build the
 * text that --status prints.
 */
#include "core/remote/CommandTarget.h"

#include <QCoreApplication>
#include <QDir>

// One case per Verb, and each hands `reply` on so the target can answer exactly once. Only Set
// passes the request's path along.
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
        return target.set(request.path, std::move(reply));
    case Verb::Status:
        return target.status(std::move(reply));
    }
}

void answerLine(CommandTarget& target, const QByteArray& line, const std::function<void(const QByteArray&)>& reply)
{
    const Remote::DecodedRequest decoded = Remote::decodeRequest(line);
    // A refusal goes back as a failed reply carrying decodeRequest's reason, in the same line
    // format as any answer.
    if (!decoded.request)
        return reply(Remote::encodeReply({false, decoded.refusal}));
    // The lambda holds its own copy of `reply`, since the target may answer after this call has
    // returned.
    dispatch(target, *decoded.request, [reply](const Remote::Reply& answer) { reply(Remote::encodeReply(answer)); });
}

QString printable(const QString& text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Kept as it is: anything from U+0020 up except DEL and the C1 range U+0080 to U+009F,
        // plus line feed when asked.
        if ((code >= 0x20 && code != 0x7F && (code < 0x80 || code > 0x9F)) || (keepLineBreaks && code == u'\n')) {
            out += c;
            continue;
        }
        switch (code) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case 0x1B:
            out += QLatin1String("\\e");
            break;
        default:
            // The C1 controls (U+0080 to U+009F) too: some terminals obey them.
            out += code < 0x80 ? QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'))
                               : QStringLiteral("\\u%1").arg(int(code), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString statusText(const Status& status)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("Status", text); };
    // One "Name: value" line each, so that scripts can pick a line out.
    QStringList lines;
    // An empty path and a ":/" resource both print as the built-in picture, never as a file name.
    const bool builtin = status.picture.isEmpty() || status.picture.startsWith(QLatin1String(":/"));
    lines << tr("Picture: %1").arg(builtin ? tr("(the built-in picture)")
                                           : printable(QDir::toNativeSeparators(status.picture), false));
    lines << tr("Changes: %1").arg(status.running ? tr("running") : tr("stopped"));
    lines << tr("Changes resume at the next start: %1").arg(status.resumes ? tr("yes") : tr("no"));
    // ISO form: the same for every locale, and what `date -d` reads.
    lines << tr("Next change: %1")
                 .arg(status.running && status.nextChange.isValid()
                          ? status.nextChange.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : tr("none"));
    lines << tr("Desktop: %1").arg(printable(status.desktop, false));
    lines << tr("Start with the session: %1").arg(status.startsWithSession ? tr("on") : tr("off"));
    // The lines are joined with '\n' and have no final line break.
    return lines.join(u'\n');
}
