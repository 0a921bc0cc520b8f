#pragma once

#include <QWidget>

class Navigator;

class AirPar2 : public QWidget {
public:
    explicit AirPar2(Navigator& navigator);
};
