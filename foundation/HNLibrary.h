// The maker's shared folders, found through the registry and the host's
// executable, and loading a shared library by its plain file name.
#pragma once

#include <windows.h>

#include "BaseTypes.h"

// Each either empty or ending in a backslash; filled by InitLibraryFolders,
// cleared at unload.
extern String HostFolder;
extern String EngineFolder;
extern String SharedLibrariesFolder;

// The key, below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, that holds the
// "Shared DLLs" and "Corvalt engine" values. Only read, never written.
extern String SharedPathsKey;

// Module handle, or 0 when the library cannot be found or loaded (no
// system message box is shown).
HMODULE LoadSharedLibrary(const String& Name, bool X64Name);
// Full path of the first candidate that exists, else the completed name.
String FindSharedLibrary(const String& Name, bool X64Name);
// The file name FindSharedLibrary searches for: ".dll" added when there is
// no extension; with X64Name, "_x64.dll" in place of the extension (unless
// the name already ends in it) and no folder part.
String SharedLibraryFileName(const String& Name, bool X64Name);

String GetSharedDLLsFolder();
String GetEngineLibraryPath();
String GetEngineFolder();
void InitLibraryFolders();

// Appends a backslash to a non-empty path that lacks one.
void AddTrailingBackslash(String& Path);
// Everything up to and including the last backslash or colon.
String ExtractFilePath(const String& Path);

void HNLibraryInit();
void HNLibraryDone();
