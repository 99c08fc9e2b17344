// The installed font files, read once from the system's font list, and the
// look-up of a face name and style.
#pragma once

#include <utility>
#include <vector>

#include "BaseTypes.h"

struct TFontRecord {
    String Name; // face name without the style words
    String FileName; // the registry value as stored
    Byte Style = 0; // 1 bold, 2 italic, 4 underline, 8 strikeout
};
using TFontArray = std::vector<TFontRecord>;

extern TFontArray InstalledFonts;

// Deletes the first occurrence of Sub (case-sensitive); true when found.
bool RemoveFirst(String& Text, const String& Sub);

// Appends the records of one value of the system's font list.
void AddFontListValue(TFontArray& Fonts, const String& ValueName, const String& File);
// Fills InstalledFonts from HKEY_LOCAL_MACHINE's font list; empty when the
// key cannot be read.
void ScanInstalledFonts();

// 0: no such face; 1: this face in exactly this style; 2: the closest style
// of the face. FileName and FoundStyle are set when the result is not 0.
Int32 FindFontFile(const String& FaceName, Byte Style, String& FileName, Byte& FoundStyle);

void QuickFontUtilInit();
void QuickFontUtilDone();
