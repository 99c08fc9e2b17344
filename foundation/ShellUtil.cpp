// Late-bound SHGetKnownFolderPath; the cached shell references.
#include "ShellUtil.h"

#include "BaseTypes.h"

#include <objbase.h>
#include <unknwn.h>

namespace ShellUtil {
decltype(&::SHGetKnownFolderPath) SHGetKnownFolderPath = nullptr;
}

namespace {
// Shell references cached by the unit; the first one stands for the COM
// initialisation that it made.
IUnknown* ShellRefs[4] = {};
Byte ShellFlags = 0;

void Release(IUnknown*& ref) {
    if (ref) ref->Release();
    ref = nullptr;
}
} // namespace

void BindShellUtil(HMODULE shell32) {
    using F = decltype(ShellUtil::SHGetKnownFolderPath);
    ShellUtil::SHGetKnownFolderPath =
        shell32
            ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(shell32, "SHGetKnownFolderPath")))
            : nullptr;
}

void ShellUtilInit() {
    for (IUnknown*& r : ShellRefs)
        Release(r);
    // Only asked for, never loaded: a host without the shell keeps it nil.
    BindShellUtil(GetModuleHandleW(L"shell32"));
}

bool ShellUtilDone() {
    bool uninitialised = false;
    Release(ShellRefs[1]);
    Release(ShellRefs[2]);
    Release(ShellRefs[3]);
    if (ShellRefs[0]) {
        Release(ShellRefs[0]);
        CoUninitialize();
        uninitialised = true;
    }
    ShellFlags = 0;
    for (IUnknown*& r : ShellRefs)
        Release(r);
    ShellUtil::SHGetKnownFolderPath = nullptr;
    return uninitialised;
}
