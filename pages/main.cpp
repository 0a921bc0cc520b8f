#include "controls.h"
#include "navigator.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The display name stays the application name: set apart, the window
    // system would append it to every page's caption.
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.vantorel4.vantorel4"));
    registerFontSubstitutes();
    Navigator navigator;
    navigator.start();
    return QApplication::exec();
}
