// Floating-point control presets of the loading thread and of workers.
#pragma once

void ResetFPU();
void LoadDefaultMXCSR();
