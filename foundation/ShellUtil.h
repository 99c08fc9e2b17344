// Late-bound shell look-up and the shell references released at unload.
#pragma once

#include <windows.h>

#include <shlobj.h>

namespace ShellUtil {
// Bound from the shell32 module already in the process; nil when it or the
// entry is absent.
extern decltype(&::SHGetKnownFolderPath) SHGetKnownFolderPath;
} // namespace ShellUtil

// Binds the look-up from the given module (nil leaves it nil).
void BindShellUtil(HMODULE shell32);
void ShellUtilInit();
// Also reached by tests: true when the unload ended COM for this thread.
bool ShellUtilDone();
