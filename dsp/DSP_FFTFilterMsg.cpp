// The FFT filter's debug message through the system helpers' message box.
#include "DSP_FFTFilter.h"

#include "QuickSysUtils.h"

void FFTFilterDebugMessage(const String& Text) { DebugMessage(Text, true); }
