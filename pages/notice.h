#pragma once

#include "page.h"

#include <QWidget>

// filmod3: the small notice that follows every write.
class FilMod3 : public QWidget {
    Q_OBJECT

public:
    explicit FilMod3(const PageLinks& links);
};
