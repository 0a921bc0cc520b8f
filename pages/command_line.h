#pragma once

#include <QString>
#include <QStringList>

#include <string>

// How the program was asked to start: vantorel4 [FOLDER | FILE.AIR].
struct CommandLine {
    enum class Action { run, help, version, usage };
    Action action = Action::run;
    QString folder; // the folder to list; empty: the current one
    std::string file; // a file of that folder to open at once, by its name's bytes
    QString text; // what to print for help, version or usage
};

// Reads the arguments, the program's name first. Knows nothing of displays,
// so --help and --version work where there is none.
[[nodiscard]] CommandLine readCommandLine(const QStringList& arguments);

class Navigator;

// Starts the editor as the command line asks: on the welcome page listing
// the folder, and with the file chosen at once when one was given.
void startEditor(Navigator& navigator, const CommandLine& line);
