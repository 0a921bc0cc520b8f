// vantorel4-cli: the platform's way in to cli::run.

#include "commands.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#ifdef __MINGW32__
// Wildcards in the arguments are expanded, as a POSIX shell does: Windows
// hands them to the program as typed. (MSVC links wsetargv.obj instead.)
extern "C" {
int _dowildcard = -1;
}
#endif

namespace {

std::string utf8(const wchar_t* wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
    out.pop_back(); // the terminating zero
    return out;
}

} // namespace

// The arguments arrive as UTF-16 and leave as UTF-8, the core's file names;
// the output is UTF-8 with plain line feeds, the same bytes as elsewhere.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8(argv[i]));
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT console = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    const int status = cli::run(args, std::cout, std::cerr);
    std::cout.flush();
    SetConsoleOutputCP(console);
    return status;
}
#else
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Into a pipe or a file, the output goes in large writes; a terminal
    // still sees each line as it comes.
    static char buffer[1 << 16];
    if (isatty(STDOUT_FILENO) == 0)
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return cli::run({argv + 1, argv + argc}, std::cout, std::cerr);
}
#endif
