// portable: the vector path renderer object behind the primitive library's AggCreateInstance.
#pragma once

#include "IAggRenderer.h"

// A new renderer with no buffer attached (it draws nothing until AttachBuffer).
// The caller frees it with Release.
IAggRenderer* AggNewRenderer();
