// The FFT filter's debug message through the application's message box.
#include "DSP_FFTFilter.h"

#include "Forms.h"

#include <windows.h>

void FFTFilterDebugMessage(const String& Text) {
    if (Application) Application->MessageBox(Text, L"Debug", MB_ICONINFORMATION);
}
