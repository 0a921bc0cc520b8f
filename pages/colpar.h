#pragma once

#include "edit_row.h"
#include "page.h"

#include <QWidget>

#include <optional>
#include <vector>

// colpar: the colours page: the eleven colour slots, entered as numbers of
// the colour chart at its top, with legends of the parts each slot paints.
class ColPar : public QWidget {
public:
    explicit ColPar(const PageLinks& links);

    // Every editable row, in focus order.
    [[nodiscard]] static std::vector<RowSpec> rows();

private:
    std::optional<EditRows> rows_;
};
