// A test must end on a crash, never hang in a debugger: the filter prints the
// exception code and address and leaves with a non-zero code.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

static LONG WINAPI LcCrashFilter(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* rec = info ? info->ExceptionRecord : nullptr;
    std::fprintf(stderr, "unhandled exception 0x%08lx at %p\n", rec ? rec->ExceptionCode : 0UL,
                 rec ? rec->ExceptionAddress : nullptr);
    std::fflush(stderr);
    ExitProcess(3);
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    SetUnhandledExceptionFilter(LcCrashFilter);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
