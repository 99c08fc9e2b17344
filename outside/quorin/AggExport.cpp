// The primitive library's factory of vector path renderers.
#include "AggRenderer.h"

extern "C" __declspec(dllexport) IAggRenderer* AggCreateInstance() { return AggNewRenderer(); }
