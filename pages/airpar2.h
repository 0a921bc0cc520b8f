#pragma once

#include "edit_row.h"
#include "page.h"

#include <QWidget>

#include <optional>
#include <vector>

// airpar2: the jet parameters page: overspeed Mach, jet fuel consumption and thrust.
class AirPar2 : public QWidget {
public:
    explicit AirPar2(const PageLinks& links);

    // Every editable row, in focus order.
    [[nodiscard]] static std::vector<RowSpec> rows();

private:
    std::optional<EditRows> rows_;
};
