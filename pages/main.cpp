#include "controls.h"
#include "navigator.h"
#include "version.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The display name stays the application name: set apart, the window
    // system would append it to every page's caption.
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    QApplication::setApplicationVersion(QStringLiteral(VANTOREL4_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(VANTOREL4_APP_ID));
    registerFontSubstitutes();
    Navigator navigator;
    navigator.start();
    return QApplication::exec();
}
