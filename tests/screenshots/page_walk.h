#pragma once

// The way through the five pages that a user takes to see each of them on
// the sample fleet: shared by the screenshots for the README and the test
// that every page is drawn as its reference picture.

#include "airpar.h"
#include "controls.h"
#include "edit_row.h"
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

// Presses the button of that caption on the page.
inline void press(QWidget* page, const QString& caption)
{
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    qFatal("no button \"%s\" on the page", qPrintable(caption));
}

// The entry and DONE of the flight page's row of that field, as the page's
// own table names them.
struct FlightRow {
    QLineEdit* entry;
    QPushButton* done;
};

inline FlightRow flightRow(QWidget* flightPage, aircraft::FieldId field)
{
    for (const RowDescription& row : AirPar::rows())
        for (const WriteButton& button : row.buttons)
            if (row.field == field && row.entry && !button.value)
                return {control<QLineEdit>(flightPage, row.entry->name),
                        control<QPushButton>(flightPage, button.control.name)};
    qFatal("no row of that field on the flight page");
}

// Starts the navigator in the current folder, which holds the fleet, and
// hands each page to `take` by name as it is shown.
inline void walk(Navigator& navigator, const std::function<void(const char* name, QWidget* page)>& take)
{
    navigator.start();
    take("filepick", navigator.page(PageId::filepick));
    navigator.chooseFile("KESTREL.AIR");
    QWidget* airpar = navigator.page(PageId::airpar);
    const FlightRow wingArea = flightRow(airpar, aircraft::FieldId::wingArea);
    QTest::keyClicks(wingArea.entry, QStringLiteral("175"));
    take("airpar", airpar);
    QTest::mouseClick(wingArea.done, Qt::LeftButton);
    take("filmod3", navigator.page(PageId::filmod3));
    press(airpar, QStringLiteral("Colors"));
    take("colpar", navigator.page(PageId::colpar));
    press(navigator.page(PageId::colpar), QStringLiteral("Return"));
    // The jet page on the jet of the fleet.
    press(airpar, QStringLiteral("Return"));
    navigator.chooseFile("OSPREYJT.AIR");
    press(navigator.page(PageId::airpar), QStringLiteral("More"));
    take("airpar2", navigator.page(PageId::airpar2));
}

} // namespace pagewalk
