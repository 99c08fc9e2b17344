// The file stream: a Win32 file handle opened by a wide path.
#include <windows.h>

#include <algorithm>

#include "Classes.h"

namespace {
// Must run before another system call replaces the thread's last error. The text has its trailing
// dot and line break trimmed, so it can end a longer message; a code without system text becomes
// "error " and the number.
String LastErrorText() {
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    String s = n && text ? String(text, n) : L"error " + IntToStr(code);
    // The system allocated this buffer, so it is released here, after its text has been copied
    // into s.
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r' || s.back() == L'.'))
        s.pop_back();
    return s;
}
} // namespace

TFileStream::TFileStream(const String& FileName, Word Mode)
    : FFileName(FileName), FHandle(INVALID_HANDLE_VALUE) {
    HANDLE h;
    if (Mode == fmCreate) {
        h = CreateFileW(FileName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            throw EFCreateError(L"Cannot create file \"" + FileName + L"\". " + LastErrorText());
    } else {
        static const DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
        static const DWORD share[] = {FILE_SHARE_READ | FILE_SHARE_WRITE, 0, FILE_SHARE_READ,
                                      FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
        // The low two bits pick the access and bits 4 to 6 the sharing. Mode 0x42 gives a = 2,
        // read and write, and s = 4, shared for both; 0x10 gives s = 1, no sharing.
        unsigned a = Mode & 3u, s = (Mode >> 4) & 7u;
        if (a > 2 || s > 4) throw EFOpenError(L"Cannot open file \"" + FileName + L"\". Invalid mode");
        h = CreateFileW(FileName.c_str(), access[a], share[s], nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE)
            throw EFOpenError(L"Cannot open file \"" + FileName + L"\". " + LastErrorText());
    }
    // Reached only with an open handle, since both failures throw above.
    FHandle = h;
}

TFileStream::~TFileStream() {
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
}

Int64 TFileStream::Read(void* buffer, Int64 count) {
    Int64 done = 0;
    auto* p = static_cast<Byte*>(buffer);
    while (done < count) {
        // The system call takes a 32-bit count, so large requests go in pieces of at most
        // 0x40000000 bytes; 0xC0000000 bytes take three passes.
        DWORD want = static_cast<DWORD>(std::min<Int64>(count - done, 0x40000000));
        DWORD got = 0;
        // End of file and a read error both end the loop, and the caller sees only a count shorter
        // than it asked for.
        if (!ReadFile(FHandle, p + done, want, &got, nullptr) || got == 0) break;
        done += got;
    }
    return done;
}

Int64 TFileStream::Write(const void* buffer, Int64 count) {
    Int64 done = 0;
    auto* p = static_cast<const Byte*>(buffer);
    while (done < count) {
        DWORD want = static_cast<DWORD>(std::min<Int64>(count - done, 0x40000000));
        DWORD put = 0;
        // A failed or empty write stops the loop instead of repeating forever; the result is what
        // was written until then.
        if (!WriteFile(FHandle, p + done, want, &put, nullptr) || put == 0) break;
        done += put;
    }
    return done;
}

Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin) {
    // Indexed by origin, so the order must match the values of TSeekOrigin.
    static const DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER d, r;
    d.QuadPart = offset;
    if (!SetFilePointerEx(FHandle, d, &r, method[origin])) return -1;
    return r.QuadPart;
}

void TFileStream::SetSize(Int64 size) {
    Int64 pos = Position();
    SetPosition(size);
    // The file is cut or extended at the current position, which is why the position is moved to
    // size first.
    if (!SetEndOfFile(FHandle)) throw EWriteError(L"Stream write error");
    // A position beyond the new end is not restored: with pos 100 and size 40 the stream stays at
    // 40.
    if (pos < size) SetPosition(pos);
}
