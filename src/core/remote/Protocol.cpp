/*
 * Encodes and decodes the one-line JSON messages between the command line and the running program.
 * Encoding writes a compact object with the version, followed by a newline. Decoding first goes
 * through parseObject for the length and JSON checks. decodeRequest then tests the version, the
 * verb, the allowed keys and the Set path, in that order, and stops at the first failure with a
 * translated reason. decodeReply only reports failure by returning nothing.
 */
#include "core/remote/Protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace Remote {

namespace {

// The wire names. verbName and decodeRequest both search this table, so a Verb missing from it
// would have an empty name and could never be decoded.
constexpr std::array<std::pair<Verb, const char*>, 8> verbs{{
    {Verb::Next, "next"},
    {Verb::Previous, "previous"},
    {Verb::Start, "start"},
    {Verb::Stop, "stop"},
    {Verb::Show, "show"},
    {Verb::Quit, "quit"},
    {Verb::Set, "set"},
    {Verb::Status, "status"},
}};

QString tr(const char* text) { return QCoreApplication::translate("Remote", text); }

// Compact JSON holds no line break of its own, so the appended '\n' marks the message's only line
// end.
QByteArray line(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

QByteArray withoutNewline(QByteArray bytes)
{
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

// `refusal` must point somewhere; it is written only on failure. Example: a 65536-byte line
// followed by its newline passes, but 65537 bytes without a newline are refused.
std::optional<QJsonObject> parseObject(const QByteArray& bytes, QString* refusal)
{
    // The limit is the line's, as the socket reads it: its newline is not counted.
    const QByteArray line = withoutNewline(bytes);
    if (line.size() > maxLineBytes) {
        *refusal = tr("The request is longer than %1 bytes.").arg(maxLineBytes);
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // Valid JSON that is not an object, such as an array or a bare number, is refused just like
    // malformed text.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *refusal = tr("The request is not understood.");
        return std::nullopt;
    }
    return document.object();
}

} // namespace

QString verbName(Verb verb)
{
    for (const auto& [known, name] : verbs)
        if (known == verb)
            return QString::fromLatin1(name);
    return {};
}

QByteArray encodeRequest(const Request& request)
{
    QJsonObject object{{"v", protocolVersion}, {"verb", verbName(request.verb)}};
    if (request.verb == Verb::Set)
        object.insert("path", request.path);
    return line(object);
}

QByteArray encodeReply(const Reply& reply)
{
    return line(QJsonObject{{"v", protocolVersion}, {"ok", reply.ok}, {"message", reply.message}});
}

DecodedRequest decodeRequest(const QByteArray& bytes)
{
    DecodedRequest decoded;
    const std::optional<QJsonObject> object = parseObject(bytes, &decoded.refusal);
    if (!object)
        return decoded;
    const QJsonValue version = object->value("v");
    // A whole number only: 1.5 or "1" is not version 1.
    if (!version.isDouble() || version.toDouble() != protocolVersion) {
        decoded.refusal = tr("The request is in another version of the protocol; this Tapestrel speaks version %1.")
                              .arg(protocolVersion);
        return decoded;
    }
    const QString verb = object->value("verb").toString();
    Request request;
    bool known = false;
    // The names are distinct, so at most one entry matches even though the loop never breaks.
    for (const auto& [value, name] : verbs) {
        if (verb == QLatin1String(name)) {
            request.verb = value;
            known = true;
        }
    }
    if (!known) {
        decoded.refusal = tr("The request asks for something unknown.");
        return decoded;
    }
    // Any other key is refused: {"v":1,"verb":"next","path":"/x"} fails because "path" is allowed
    // only with "set".
    const QStringList allowed = request.verb == Verb::Set ? QStringList{"v", "verb", "path"} : QStringList{"v", "verb"};
    for (const QString& key : object->keys()) {
        if (!allowed.contains(key)) {
            decoded.refusal = tr("The request has a part that is not understood: %1.").arg(key);
            return decoded;
        }
    }
    if (request.verb == Verb::Set) {
        const QJsonValue path = object->value("path");
        // A missing or non-string "path" gives an empty string here, which then fails the checks
        // below.
        request.path = path.toString();
        // A relative path would be taken from the running program's folder, not the caller's.
        if (!path.isString() || !QDir::isAbsolutePath(request.path) || request.path.contains(QChar(0))) {
            decoded.refusal = tr("The request to set a wallpaper needs the picture's full path.");
            return decoded;
        }
    }
    decoded.request = request;
    return decoded;
}

// The reason is discarded and the caller words its own message. A missing or non-numeric "v" reads
// as 0 and fails. Unlike requests, extra keys are accepted.
std::optional<Reply> decodeReply(const QByteArray& bytes)
{
    QString ignored;
    const std::optional<QJsonObject> object = parseObject(bytes, &ignored);
    if (!object || object->value("v").toDouble() != protocolVersion || !object->value("ok").isBool() ||
        !object->value("message").isString())
        return std::nullopt;
    return Reply{object->value("ok").toBool(), object->value("message").toString()};
}

} // namespace Remote
