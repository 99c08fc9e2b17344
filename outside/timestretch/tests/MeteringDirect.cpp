// portable: the native build's engine entry, the unit itself.
#include "MeteringKit.h"

#ifdef LC_NATIVE
#include "timestretch/Metering.h"

TMeteringCreateFunc MeteringEntry() { return NewMeteringEngine; }
#endif
