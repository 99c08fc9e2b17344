/*
 * Loads the plug-in while a vectored exception handler collects debugger text, and fails if any
 * line reports a missing IPP entry. Watch appends each text to the shared Lines, which
 * HasMissingEntryLine searches. The test first proves with a probe that capture works, then clears
 * Lines and loads.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "TestSupport.h"

// Debugger output of this process, seen the way a debugger sees it: as the
// exceptions that OutputDebugString raises.
namespace {
std::vector<std::wstring> Lines;

LONG CALLBACK Watch(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode == 0x4001000A /* wide text */ && r->NumberParameters >= 2) {
        Lines.emplace_back(reinterpret_cast<const wchar_t*>(r->ExceptionInformation[1]));
        // Marks the exception as handled, so the thread resumes after the raise and no later
        // handler runs.
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (r->ExceptionCode == DBG_PRINTEXCEPTION_C && r->NumberParameters >= 2) {
        const char* s = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
        Lines.emplace_back(s, s + strlen(s));
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

bool HasMissingEntryLine() {
    for (const std::wstring& l : Lines)
        if (l.find(L"IPP function not found: ") != std::wstring::npos) return true;
    return false;
}
} // namespace

TEST(PluginLoadPrimitives, StandInBindsWithoutDebuggerLines) {
    PVOID handler = AddVectoredExceptionHandler(1, Watch);
    ASSERT_NE(handler, nullptr);
    // The watcher itself must see a line.
    OutputDebugStringW(L"IPP function not found: probe");
    ASSERT_TRUE(HasMissingEntryLine()) << "debugger output is not observable here";
    // The probe contains the searched text, so leaving it here would fail the check after the
    // load.
    Lines.clear();

    HMODULE h = LoadLibraryW((lctest::BuildDir() + L"\\bin\\Lumacrest.dll").c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_FALSE(HasMissingEntryLine());
    EXPECT_NE(GetModuleHandleW(L"quorin_x64.dll"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
    RemoveVectoredExceptionHandler(handler);
}
