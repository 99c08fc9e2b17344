// portable: the primitive library bound for this layer's tests, as for the
// signal layer's.
#include "../../dsp/tests/IppForTests.cpp"
