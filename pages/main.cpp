#include "command_line.h"
#include "controls.h"
#include "navigator.h"
#include "version.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = readCommandLine(arguments);
    if (line.action != CommandLine::Action::run) {
        std::FILE* out = line.action == CommandLine::Action::usage ? stderr : stdout;
        std::fputs(line.text.toLocal8Bit().constData(), out);
        return line.action == CommandLine::Action::usage ? 2 : 0;
    }

    QApplication app(argc, argv);
    // The display name stays the application name: set apart, the window
    // system would append it to every page's caption.
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL4_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(VANTOREL4_APP_ID));
    registerFontSubstitutes();
    int status = 0;
    {
        Navigator navigator;
        startEditor(navigator, line);
        status = QApplication::exec();
    }
    // The file is synced and closed, and every page is gone: EXIT ends the
    // process here, without waiting for the toolkit to take down its fonts,
    // threads and display connection one by one.
    std::fflush(nullptr);
    std::_Exit(status);
}
