/*
 * Points the summary-build hooks at the nested busy cursor, and clears only those still set to it.
 */
#include "QuickBusyCursor.h"
#include "WAV.h"

void InstallWAVBusyCursor() {
    WAVBeginBusy = &BeginBusyCursor;
    WAVEndBusy = &EndBusyCursor;
}

void RemoveWAVBusyCursor() {
    if (WAVBeginBusy == &BeginBusyCursor) WAVBeginBusy = nullptr;
    if (WAVEndBusy == &EndBusyCursor) WAVEndBusy = nullptr;
}
