#include "command_line.h"
#include "fonts.h"
#include "navigator.h"
#include "version.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Help and version on the standard output; a usage error on the standard
// error, with its own status.
int answer(const CommandLine& line)
{
    const bool usage = line.action == CommandLine::Action::usage;
    std::fputs(line.text.toLocal8Bit().constData(), usage ? stderr : stdout);
    return usage ? 2 : 0;
}

// The arguments the toolkit has left, the program's name first.
std::vector<std::string> ourArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
#ifdef _WIN32
    // argv is in the ANSI code page there, which cannot hold every name;
    // Qt reads the command line as Windows holds it, and the core opens UTF-8.
    std::vector<std::string> arguments;
    for (const QString& a : QCoreApplication::arguments())
        arguments.push_back(a.toStdString());
    return arguments;
#else
    // As the system gave them: a name that is not UTF-8 stays that name.
    return {argv, argv + argc};
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<CommandLine> asked = readHelpOrVersion({argv, argv + argc}))
        return answer(*asked);

    // Takes Qt's own options (-style, -reverse, -session, -platform ...) out
    // of argc and argv, and leaves the rest as they were.
    QApplication app(argc, argv);
    // The display name stays the application name: set apart, the window
    // system would append it to every page's caption.
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL4_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(VANTOREL4_APP_ID));
    const CommandLine line = readCommandLine(ourArguments(argc, argv));
    if (line.action != CommandLine::Action::run)
        return answer(line);
    registerFontSubstitutes();
    int status = 0;
    {
        Navigator navigator;
        if (const QString failed = startEditor(navigator, line); !failed.isEmpty()) {
            std::fputs((failed + u'\n').toLocal8Bit().constData(), stderr);
            return 1;
        }
        status = QApplication::exec();
    }
    // The file is synced and closed, and every page is gone: nothing of the
    // user's is left. EXIT is to end the process at once, so the toolkit's
    // own teardown (its fonts, threads and display connection, in
    // QApplication's destructor and the libraries' static ones) is left to
    // the system. _Exit flushes no stream, hence the flush first.
    std::fflush(nullptr);
    std::_Exit(status);
}
