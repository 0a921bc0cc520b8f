#pragma once

#include "edit_row.h"

#include <vector>

// airpar: the flight parameters page: fifteen flight-model values, the gear
// type and the aircraft's name, with the ways to the jet and colours pages.
class AirPar : public EditPage {
    Q_OBJECT

public:
    explicit AirPar(const PageLinks& links);
    [[nodiscard]] static std::vector<RowDescription> rows(); // in focus order

protected:
    // The name's room, beside its row.
    void located() override;
};
