#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

// How the program was asked to start: vantorel4 [FOLDER | FILE.AIR].
struct CommandLine {
    enum class Action { run, help, version, usage };
    Action action = Action::run;
    std::string folder; // the folder to list, by its bytes; empty: the current one
    std::string file; // a file of that folder to open at once, by its name's bytes
    QString text; // what to print for help, version or usage
};

// --help or --version, if the arguments (the program's name first) ask for
// either: answered before the toolkit starts, so that they need no display.
[[nodiscard]] std::optional<CommandLine> readHelpOrVersion(const std::vector<std::string>& arguments);

// Reads the arguments, the program's name first, as the bytes the system gave
// them, once the toolkit has taken its own options (-style, -reverse,
// -session ...) out of them.
[[nodiscard]] CommandLine readCommandLine(const std::vector<std::string>& arguments);

class Navigator;

// Starts the editor as the command line asks: on the welcome page listing
// the folder, and with the file chosen at once when one was given. When the
// folder cannot be entered, nothing is started and the reason is returned.
[[nodiscard]] QString startEditor(Navigator& navigator, const CommandLine& line);
