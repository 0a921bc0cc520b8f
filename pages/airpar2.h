#pragma once

#include "edit_row.h"

#include <vector>

// airpar2: the jet parameters page: overspeed Mach, jet fuel consumption and thrust.
class AirPar2 : public EditPage {
    Q_OBJECT

public:
    explicit AirPar2(const PageLinks& links);
    [[nodiscard]] static std::vector<RowDescription> rows(); // in focus order
};
