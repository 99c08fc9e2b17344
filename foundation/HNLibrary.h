// Shared folders and the loader of the maker's outside libraries.
#pragma once

#include <windows.h>

#include "BaseTypes.h"

// Loads a library by its plain file name from the shared folders; 0 on failure.
HMODULE LoadSharedLibrary(const String& Name, bool X64Name);
