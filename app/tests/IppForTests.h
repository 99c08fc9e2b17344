// The primitive library bound for this layer's tests.
#pragma once
#include "../../dsp/tests/IppForTests.h"
