#include "command_line.h"

#include "navigator.h"
#include "version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString usage = QStringLiteral("usage: vantorel4 [FOLDER | FILE.AIR]\n");

const QString help = QStringLiteral(
    "\nChanges the flight model, gear, name, overspeed Mach, jet fuel use and thrust, and part colours of a\n"
    "flight simulator's aircraft files (.AIR) in place.\n\n"
    "  FOLDER         list that folder's aircraft files; files are opened in it\n"
    "  FILE.AIR       open that aircraft at once; Return lists its folder\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n");

CommandLine refused(const QString& why) { return {CommandLine::Action::usage, {}, {}, usage + why + u'\n'}; }

} // namespace

CommandLine readCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOption(helpOption);
    parser.addOption(version);
    if (!parser.parse(arguments))
        return refused(parser.errorText());
    // QCommandLineParser's own help text wants the application object, which
    // wants a display; this one does not.
    if (parser.isSet(helpOption))
        return {CommandLine::Action::help, {}, {}, usage + help};
    if (parser.isSet(version))
        return {CommandLine::Action::version, {}, {}, QStringLiteral("vantorel4 " VANTOREL4_VERSION "\n")};
    const QStringList given = parser.positionalArguments();
    if (given.size() > 1)
        return refused(QStringLiteral("Give one folder or one aircraft file."));
    if (given.isEmpty())
        return {};
    const QFileInfo path(given[0]);
    if (path.isDir())
        return {CommandLine::Action::run, path.filePath(), {}, {}};
    if (!path.fileName().endsWith(QStringLiteral(".air"), Qt::CaseInsensitive) || !path.dir().exists())
        return refused(QStringLiteral("\"%1\" is neither a folder nor an aircraft file (.AIR).").arg(given[0]));
    return {CommandLine::Action::run, path.path(), QFile::encodeName(path.fileName()).toStdString(), {}};
}

void startEditor(Navigator& navigator, const CommandLine& line)
{
    // Files are listed and opened by their names in the chosen folder.
    if (!line.folder.isEmpty())
        QDir::setCurrent(line.folder);
    navigator.start();
    if (!line.file.empty())
        navigator.chooseFile(line.file);
}
