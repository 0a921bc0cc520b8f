#pragma once

#include <QWidget>

class Navigator;

class AirPar : public QWidget {
public:
    explicit AirPar(Navigator& navigator);
};
