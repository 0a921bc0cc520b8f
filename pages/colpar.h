#pragma once

#include "edit_row.h"
#include "layout.h"

#include <QWidget>

#include <memory>
#include <vector>

class Navigator;

// The colours page: the eleven colour slots, entered as numbers of the
// colour chart at its top, with legends of the parts each slot paints.
class ColPar : public QWidget {
public:
    explicit ColPar(Navigator& navigator);

private:
    Navigator& navigator_;
    // Located when the page is prepared; every DONE uses it.
    aircraft::Landmarks landmarks_;
    std::vector<std::unique_ptr<EditRow>> rows_;
};
