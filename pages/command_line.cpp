/*
 * Reads the program's arguments and starts the editor from them. readCommandLine() lets
 * readHelpOrVersion() answer first, then checks the one path given against the disk and splits it
 * into folder and file name, or returns a refusal ready to print. startEditor() is for a line
 * whose action is run: it enters the folder, starts the navigator and then opens the file by its
 * bare name.
 */
#include "command_line.h"

#include "folder_listing.h"
#include "messages.h"
#include "navigator.h"
#include "version.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const QString usage = QStringLiteral("usage: vantorel4 [FOLDER | FILE.AIR]\n");

// Within 80 columns, as a terminal shows it.
const QString help = QStringLiteral("\nChanges, in place, the flight model, gear, name, overspeed Mach, jet fuel use\n"
                                    "and thrust, and part colours of a flight simulator's aircraft files (.AIR).\n\n"
                                    "  FOLDER         list that folder's aircraft files; files are opened in it\n"
                                    "  FILE.AIR       open that aircraft at once; Return lists its folder\n"
                                    "  -h, --help     show this help and exit\n"
                                    "  -v, --version  show the version and exit\n\n"
                                    "Exit status: 0 done, 1 a folder that cannot be entered, 2 not understood.\n");

CommandLine refused(const QString& why) { return {CommandLine::Action::usage, {}, {}, usage + why + u'\n'}; }

QString quotedName(const std::string& bytes) { return u'"' + shownFileName(bytes) + u'"'; }

QString reason(const std::error_code& error) { return QString::fromLocal8Bit(error.message()); }

// A path as the system names it: its bytes, or on Windows, where names are
// UTF-16, the UTF-8 the program was given.
fs::path pathOf(const std::string& bytes)
{
#ifdef _WIN32
    // Built from a u8string, the path reads the bytes as UTF-8; a plain string would be read in
    // the system's code page.
    return fs::path(std::u8string(bytes.begin(), bytes.end()));
#else
    return fs::path(bytes);
#endif
}

// The reverse of pathOf(), so a name goes back out in the encoding it came in.
std::string bytesOf(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
#else
    return path.native();
#endif
}

} // namespace

std::optional<CommandLine> readHelpOrVersion(const std::vector<std::string>& arguments)
{
    // Starts at 1 to pass over the program's name. After "--" a "-h" is a path, not a request.
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        const std::string& a = arguments[i];
        if (a == "-h" || a == "--help")
            return CommandLine{CommandLine::Action::help, {}, {}, usage + help};
        if (a == "-v" || a == "--version")
            return CommandLine{
                CommandLine::Action::version, {}, {}, QStringLiteral("vantorel4 " VANTOREL4_VERSION "\n")};
    }
    return std::nullopt;
}

CommandLine readCommandLine(const std::vector<std::string>& arguments)
{
    // Asked before anything is refused, so "-x --help" shows the help rather than complaining of
    // -x.
    if (std::optional<CommandLine> asked = readHelpOrVersion(arguments))
        return *asked;
    std::vector<std::string> given;
    bool options = true; // until "--"
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Only the first "--" is dropped; a later one counts as a path. So does a lone "-", while
        // "-x" is refused.
        if (options && a == "--")
            options = false;
        else if (options && a.size() > 1 && a.front() == '-')
            return refused(QStringLiteral("Unknown option %1.").arg(quotedName(a)));
        else
            given.push_back(a);
    }
    if (given.size() > 1)
        return refused(QStringLiteral("Give one folder or one aircraft file."));
    // The default line: run, in the current folder, with no file.
    if (given.empty())
        return {};
    const fs::path path = pathOf(given[0]);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before error, which may be set for a missing path too, so that the plainer message is
    // given.
    if (status.type() == fs::file_type::not_found)
        return refused(QStringLiteral("%1 does not exist.").arg(quotedName(given[0])));
    if (error)
        return refused(QStringLiteral("%1 cannot be reached: %2.").arg(quotedName(given[0]), reason(error)));
    // Tested before the name, so a folder whose own name ends in .AIR is listed, not opened as a
    // file.
    if (fs::is_directory(status))
        return {CommandLine::Action::run, given[0], {}, {}};
    const std::string name = bytesOf(path.filename());
    if (!aircraft::isAircraftName(name))
        return refused(QStringLiteral("%1 is neither a folder nor an aircraft file (.AIR).").arg(quotedName(given[0])));
    // "planes/CUB.AIR" gives the folder "planes" and the file "CUB.AIR". A bare "CUB.AIR" gives an
    // empty folder, and startEditor() then stays where it is.
    return {CommandLine::Action::run, bytesOf(path.parent_path()), name, {}};
}

QString startEditor(Navigator& navigator, const CommandLine& line)
{
    // Files are listed and opened by their names in the chosen folder.
    if (!line.folder.empty()) {
        std::error_code error;
        // This moves the whole process, and must come before start() for the names to be found in
        // that folder.
        fs::current_path(pathOf(line.folder), error);
        if (error)
            return QStringLiteral("The folder %1 cannot be entered: %2.").arg(quotedName(line.folder), reason(error));
    }
    navigator.start();
    if (!line.file.empty())
        navigator.chooseFile(line.file);
    // An empty text means that the editor has started.
    return {};
}
