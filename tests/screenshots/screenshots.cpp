// Writes a picture of each page, as a user sees it on the sample aircraft,
// into the folder given: screenshots OUTPUT_FOLDER
#include "fonts.h"
#include "navigator.h"
#include "page_walk.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

// Draws the pages as PNG files by sending Navigator through the walk that the page test also uses,
// over sample aircraft written to a temporary folder. The callback saves each page under the name
// the walk gives it. A failed save is reported, the walk goes on, and the exit code becomes 1.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    registerFontSubstitutes();
    // Made absolute because the current folder changes below, and a relative path would then lead
    // into the temporary folder.
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);

    QTemporaryDir samples;
    pagewalk::writeFleet(samples.path());
    QDir::setCurrent(samples.path());

    Navigator navigator({.beep = [] {}});
    bool ok = true;
    pagewalk::walk(navigator, [&](const char* name, QWidget* page) {
        QString path = QDir(output).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!page->grab().save(path)) {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
            ok = false;
        }
    });
    std::printf("screenshots: wrote the five pages into %s\n", qPrintable(output));
    return ok ? 0 : 1;
}
