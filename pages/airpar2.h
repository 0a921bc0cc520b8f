#pragma once

#include "edit_row.h"
#include "layout.h"

#include <QWidget>

#include <memory>
#include <vector>

class Navigator;

// The jet parameters page: overspeed Mach, jet fuel consumption and thrust.
class AirPar2 : public QWidget {
public:
    explicit AirPar2(Navigator& navigator);

private:
    Navigator& navigator_;
    // Located when the page is prepared; every DONE uses it.
    aircraft::Landmarks landmarks_;
    std::vector<std::unique_ptr<EditRow>> rows_;
};
