#include "airpar.h"

#include "navigator.h"

AirPar::AirPar(Navigator&) {}
