#pragma once

#include "page.h"

#include <QWidget>

// filmod3: the small notice that follows every write.
class FilMod3 : public QWidget {
    Q_OBJECT

public:
    explicit FilMod3(const PageLinks& links);
    // Tells assistive technologies what was written ("Wing Area: 160"):
    // the name of the alert they read as it appears, above its own words.
    void announce(const QString& what);
};
