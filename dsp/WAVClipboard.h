// Audio on the Windows clipboard.
#pragma once

#include "BaseTypes.h"

#include <windows.h>

#include <vector>

class TWAVSample;
class TMemoryStream;

// The allocator of clipboard blocks (GlobalAlloc unless replaced).
using TGlobalAllocFunc = HGLOBAL(WINAPI*)(UINT Flags, SIZE_T Bytes);
extern TGlobalAllocFunc WAVClipboardGlobalAlloc;

// The registered format "Audio clipboard file", and the default compressed
// format record made at unit start (nothing reads it).
extern Cardinal CF_AudioClipboardFile;
extern std::vector<Byte> WAVDefaultCompressedFormat;

void WAVClipboardInit();
void WAVClipboardDone();

// Puts the whole stream on the clipboard under Format; True when it was set.
bool SetClipboardStream(Cardinal Format, TMemoryStream* Stream);
// TWAVSample.CopyToClipboard: CF_WAVE, else the file route.
void CopyWAVToClipboard(TWAVSample* Sample, Int32 First, Int32 Last, Int32 Flags);
