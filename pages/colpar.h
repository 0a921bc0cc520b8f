#pragma once

#include <QWidget>

class Navigator;

class ColPar : public QWidget {
public:
    explicit ColPar(Navigator& navigator);
};
