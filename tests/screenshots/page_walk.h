#pragma once

// The way through the five pages that a user takes to see each of them on
// the sample fleet: shared by the screenshots for the README and the test
// that every page is drawn as its reference picture.

#include "controls.h"
#include "navigator.h"
#include "sample_aircraft.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <functional>

namespace pagewalk {

// Writes the sample fleet into the folder.
inline void writeFleet(const QString& folder)
{
    for (const samples::Sample& sample : samples::sampleFleet())
        samples::writeAircraft(QDir(folder).filePath(QString::fromStdString(sample.fileName)).toStdString(),
                               samples::buildAircraft(sample.plan));
}

// Starts the navigator in the current folder, which holds the fleet, and
// hands each page to `take` by name as it is shown.
inline void walk(Navigator& navigator, const std::function<void(const char* name, QWidget* page)>& take)
{
    auto click = [](QWidget* page, const char* button) {
        QTest::mouseClick(control<QPushButton>(page, button), Qt::LeftButton);
    };
    navigator.start();
    take("filepick", navigator.page(PageId::filepick));
    navigator.chooseFile("KESTREL.AIR");
    QWidget* airpar = navigator.page(PageId::airpar);
    QTest::keyClicks(control<QLineEdit>(airpar, "Text9"), QStringLiteral("175"));
    take("airpar", airpar);
    click(airpar, "Command11");
    take("filmod3", navigator.page(PageId::filmod3));
    click(airpar, "Command20");
    take("colpar", navigator.page(PageId::colpar));
    click(navigator.page(PageId::colpar), "Command13");
    // The jet page on the jet of the fleet.
    click(airpar, "Command5");
    navigator.chooseFile("OSPREYJT.AIR");
    click(navigator.page(PageId::airpar), "Command22");
    take("airpar2", navigator.page(PageId::airpar2));
}

} // namespace pagewalk
