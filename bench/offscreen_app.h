#pragma once

// The application the page benchmarks run in: Qt's offscreen platform, with
// the program's name and fonts, so that the pages are made as the program
// makes them without a display; and the pages driven there as a user does.

#include "fonts.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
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

// Presses the button of that caption on the page, as a click does; a page
// without one ends the benchmark.
inline void press(QWidget* page, const QString& caption)
{
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->text() == caption) {
            button->click();
            return;
        }
    std::fprintf(stderr, "%s: no button \"%s\"\n", qPrintable(QCoreApplication::applicationFilePath()),
                 qPrintable(caption));
    std::exit(1);
}

// What a click set going, done, and the pages it let go deleted.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
