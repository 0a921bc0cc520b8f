#pragma once

#include "edit_row.h"
#include "layout.h"

#include <QWidget>

#include <memory>
#include <vector>

class Navigator;

// The flight parameters page: fifteen flight-model values, the gear type and
// the aircraft's name, with the ways to the jet and colours pages.
class AirPar : public QWidget {
public:
    explicit AirPar(Navigator& navigator);

private:
    void createRows();
    void createNameRow();
    void createButtons();

    Navigator& navigator_;
    // Located once, when the page is prepared; every DONE uses them.
    aircraft::NameField name_;
    aircraft::Landmarks landmarks_;
    std::vector<std::unique_ptr<EditRow>> rows_;
};
