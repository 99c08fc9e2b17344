// Runs the test thread's message loop for a while, as a GUI thread would.
#pragma once

void PumpMessagesFor(int Milliseconds);
