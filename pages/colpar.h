#pragma once

#include "edit_row.h"

#include <vector>

// colpar: the colours page: the eleven colour slots, entered as numbers of
// the colour chart at its top, with legends of the parts each slot paints.
class ColPar : public EditPage {
    Q_OBJECT

public:
    explicit ColPar(const PageLinks& links);
    [[nodiscard]] static std::vector<RowDescription> rows(); // in focus order
};
