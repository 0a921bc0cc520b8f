#pragma once

// The application the page benchmarks run in: Qt's offscreen platform, with
// the program's name and fonts, so that the pages are made as the program
// makes them without a display.

#include "fonts.h"

#include <QApplication>

#include <cstdio>
#include <memory>

// The offscreen platform cannot raise a window and says so at every showing.
inline void dropRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message != QLatin1String("This plugin does not support raise()"))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

inline std::unique_ptr<QApplication> offscreenApplication(int& argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropRaiseWarning);
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    registerFontSubstitutes();
    return app;
}
