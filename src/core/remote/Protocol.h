#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The requests a later `tapestrel --verb` sends to the running program over its single-instance socket, and the
// replies. One JSON object per line each way, one request per connection:
//   {"v":1,"verb":"set","path":"/home/me/sea.png"}      {"v":1,"ok":false,"message":"..."}
// The version comes first in every check, so a later format can be told apart and refused cleanly.
namespace Remote {

inline constexpr int protocolVersion = 1;
// Neither side reads more than this for one line, its newline not counted: a path is at most a few kilobytes even
// fully escaped.
inline constexpr qsizetype maxLineBytes = 64 * 1024;

enum class Verb { Next, Previous, Start, Stop, Show, Quit, Set, Status };

struct Request {
    Verb verb = Verb::Show;
    QString path; // Set only: an absolute path
};

struct Reply {
    bool ok = false;
    QString message; // on failure, what the window would have said; on success, anything to print (the status)
};

QString verbName(Verb verb);

// One line, its newline included.
QByteArray encodeRequest(const Request& request);
QByteArray encodeReply(const Reply& reply);

struct DecodedRequest {
    std::optional<Request> request;
    QString refusal; // why there is none, in words for the one who sent it
};
// `line` with or without its newline. Anything not exactly a request of this version is refused, never guessed at.
DecodedRequest decodeRequest(const QByteArray& line);
// None when `line` is not a reply of this version.
std::optional<Reply> decodeReply(const QByteArray& line);

} // namespace Remote
