#pragma once

#include "core/remote/Protocol.h"

#include <QDateTime>
#include <QString>

#include <functional>

// What the running program does for each request from the command line. Every call answers through `reply`
// exactly once, now or later: a wallpaper is applied on its own thread, and the answer says whether it worked.
class CommandTarget {
public:
    using Answer = std::function<void(const Remote::Reply&)>;

    virtual ~CommandTarget() = default;

    // The next or the previous picture, as the timer settings in force pick them, becomes the wallpaper.
    virtual void next(Answer reply) = 0;
    virtual void previous(Answer reply) = 0;
    // The scheduled changes start with the settings in force, as "Ok (Minimize)" starts them, or stop.
    virtual void start(Answer reply) = 0;
    virtual void stop(Answer reply) = 0;
    virtual void show(Answer reply) = 0;
    // As "Exit": the list is saved and the program ends.
    virtual void quit(Answer reply) = 0;
    // The picture at `path` becomes the wallpaper now; the library is left as it is.
    virtual void set(const QString& path, Answer reply) = 0;
    virtual void status(Answer reply) = 0;
};

// Hands a request to the target it asks for.
void dispatch(CommandTarget& target, const Remote::Request& request, CommandTarget::Answer reply);
// The same for a request line as it came: a line that is not a request is refused without reaching the target.
void answerLine(CommandTarget& target, const QByteArray& line, const std::function<void(const QByteArray&)>& reply);

// What --status tells.
struct Status {
    QString picture;   // the current picture's file; the built-in one is a resource (":/...")
    bool running = false;
    bool resumes = false;  // the changes start again at the next start, as they run now
    QDateTime nextChange; // invalid when none is planned
    QString desktop;
    bool startsWithSession = false;
};
QString statusText(const Status& status);

// `text` as a terminal is to show it: a file name may hold control characters, which printed as they are would end
// a line early or be taken by the terminal as commands. They become escapes (\n, \r, \t, \e, \x01, \u009b);
// line feeds stay when `keepLineBreaks`, for messages of several lines.
QString printable(const QString& text, bool keepLineBreaks);
