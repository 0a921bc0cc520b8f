#pragma once

#include "edit_row.h"
#include "page.h"

#include <QWidget>

#include <optional>
#include <vector>

// airpar: the flight parameters page: fifteen flight-model values, the gear
// type and the aircraft's name, with the ways to the jet and colours pages.
class AirPar : public QWidget {
public:
    explicit AirPar(const PageLinks& links);

    // Every editable row, in focus order.
    [[nodiscard]] static std::vector<RowSpec> rows();

private:
    std::optional<EditRows> rows_;
};
