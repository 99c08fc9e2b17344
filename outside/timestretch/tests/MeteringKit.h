// portable: where the metering tests get the engine from: the unit itself in
// the native build, the time-stretch library's export in the Windows build.
#pragma once

#include "timestretch/TimeStretchApi.h"

TMeteringCreateFunc MeteringEntry();
