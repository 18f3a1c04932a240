/*
 * Writes and reads the launchd property list that starts the program at login. entryFor builds the
 * plist text, and read parses an existing file back into the program it starts and whether it is
 * enabled. The file's path is the given folder plus the label and ".plist", while AutostartFile
 * decides when to look, write or remove.
 */
#include "platform/macos/LaunchAgentAutostart.h"

#include <QDir>
#include <QXmlStreamReader>

namespace {

// The label names both the plist file and the job inside it, so the two change together.
const QString label = QStringLiteral("org.example.tapestrel");

// Escapes &, <, > and quotes, so that a program path holding them stays one string element.
QString xmlText(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

LaunchAgentAutostart::LaunchAgentAutostart(const QString& launchAgentsFolder)
    : AutostartFile(QDir(launchAgentsFolder).filePath(label + QStringLiteral(".plist")))
{
}

QByteArray LaunchAgentAutostart::entryFor(const QString& programPath) const
{
    // Aqua: only in a graphical login, where there is a menu bar for the icon.
    const QString plist = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                         "<plist version=\"1.0\">\n"
                                         "<dict>\n"
                                         "\t<key>Label</key>\n"
                                         "\t<string>%1</string>\n"
                                         "\t<key>ProgramArguments</key>\n"
                                         "\t<array>\n"
                                         "\t\t<string>%2</string>\n"
                                         "\t\t<string>--tray</string>\n"
                                         "\t</array>\n"
                                         "\t<key>RunAtLoad</key>\n"
                                         "\t<true/>\n"
                                         "\t<key>LimitLoadToSessionType</key>\n"
                                         "\t<string>Aqua</string>\n"
                                         "</dict>\n"
                                         "</plist>\n")
                              .arg(label, xmlText(programPath));
    return plist.toUtf8();
}

AutostartFile::Reading LaunchAgentAutostart::read(const QByteArray& entry) const
{
    // The top dictionary's keys: Program, or else the first of ProgramArguments, is what launchd starts; Disabled
    // switches the agent off.
    Reading reading;
    QString program;
    QString firstArgument;
    bool argumentsRead = false;
    QXmlStreamReader xml(entry);
    int depth = 0;
    QString key;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // <plist> is at depth 1, its <dict> at 2, that dictionary's keys and values at 3.
        if (depth != 3)
            continue;
        const QStringView name = xml.name();
        if (name == u"key") {
            key = xml.readElementText();
            // readElementText also consumes the closing tag, so the EndElement branch never sees
            // it and the depth is lowered here instead.
            --depth;
        } else if (key == u"Program" && name == u"string") {
            program = xml.readElementText();
            --depth;
        } else if (key == u"Disabled") {
            // The value is an empty <true/> or <false/> element, so its name carries the value;
            // its own EndElement brings the depth back.
            reading.enabled = name != u"true";
        } else if (key == u"ProgramArguments" && name == u"array") {
            // Steps through each <string> and consumes the array's end tag; only the first is
            // kept, so [path, --tray] gives path.
            while (xml.readNextStartElement()) {
                const QString argument = xml.readElementText();
                if (!argumentsRead)
                    firstArgument = argument;
                argumentsRead = true;
            }
            --depth;
        }
    }
    // A malformed file reads as naming no program and switched off.
    if (xml.hasError())
        return Reading{QString(), false};
    reading.program = program.isEmpty() ? firstArgument : program;
    return reading;
}

std::unique_ptr<Autostart> makeAutostart()
{
    // A missing LaunchAgents folder is made by turnOn before writing.
    return std::make_unique<LaunchAgentAutostart>(QDir::home().filePath(QStringLiteral("Library/LaunchAgents")));
}
