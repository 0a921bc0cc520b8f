#include "colpar.h"

#include "navigator.h"

ColPar::ColPar(Navigator&) {}
