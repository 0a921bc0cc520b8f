#include "airpar2.h"

#include "navigator.h"

AirPar2::AirPar2(Navigator&) {}
