// Writes a picture of each page, as a user sees it on the sample aircraft,
// into the folder given: screenshots OUTPUT_FOLDER
#include "controls.h"
#include "navigator.h"
#include "sample_aircraft.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

bool save(QWidget* page, const QString& folder, const char* name)
{
    QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (page->grab().save(path))
        return true;
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

void click(QWidget* page, const char* button) { QTest::mouseClick(control<QPushButton>(page, button), Qt::LeftButton); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel4"));
    registerFontSubstitutes();
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);

    QTemporaryDir samples;
    for (const samples::Sample& sample : samples::sampleFleet())
        samples::writeAircraft(QDir(samples.path()).filePath(QString::fromStdString(sample.fileName)).toStdString(),
                               samples::buildAircraft(sample.plan));
    QDir::setCurrent(samples.path());

    Navigator navigator;
    navigator.beep = [] {};
    navigator.start();
    bool ok = save(navigator.page(PageId::filepick), output, "filepick");
    navigator.chooseFile("KESTREL.AIR");
    QWidget* airpar = navigator.page(PageId::airpar);
    QTest::keyClicks(control<QLineEdit>(airpar, "Text9"), QStringLiteral("175"));
    ok = save(airpar, output, "airpar") && ok;
    click(airpar, "Command11");
    ok = save(navigator.page(PageId::filmod3), output, "filmod3") && ok;
    click(airpar, "Command20");
    ok = save(navigator.page(PageId::colpar), output, "colpar") && ok;
    click(navigator.page(PageId::colpar), "Command13");
    // The jet page on the jet of the fleet.
    click(airpar, "Command5");
    navigator.chooseFile("OSPREYJT.AIR");
    click(navigator.page(PageId::airpar), "Command22");
    ok = save(navigator.page(PageId::airpar2), output, "airpar2") && ok;
    std::printf("screenshots: wrote the five pages into %s\n", qPrintable(output));
    return ok ? 0 : 1;
}
