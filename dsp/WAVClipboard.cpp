// Audio on the clipboard: CF_WAVE, or a file in the temporary folder named
// on the clipboard under the registered format "Audio clipboard file".
#include "WAVClipboard.h"

#include "Classes.h"
#include "QuickSysUtils.h"
#include "WAV.h"
#include "WAVFile.h"

#include <windows.h>

#include <cstring>
#include <vector>

TGlobalAllocFunc WAVClipboardGlobalAlloc = GlobalAlloc;
Cardinal CF_AudioClipboardFile = 0;
std::vector<Byte> WAVDefaultCompressedFormat;

namespace {

// The clipboard needs an owner window for its contents to be set.
HWND ClipboardOwner() {
    // Kept for later calls and made anew only if it has been destroyed. Its HWND_MESSAGE parent
    // makes it a message-only window that never shows.
    static HWND wnd = nullptr;
    if (!wnd || !IsWindow(wnd))
        wnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    return wnd;
}

// The path as 8-bit text of the system code page; a path that does not fit
// that code page goes out in its short form, which does.
std::string AnsiPath(const String& Path) {
    auto convert = [](const String& s, bool& lossy) {
        BOOL used = FALSE;
        // With length -1 the count includes the terminating zero, so the buffer holds it and the
        // resize below cuts it off again. A count of 0 means failure and leaves an empty string.
        const int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, nullptr, 0, nullptr, &used);
        std::string out(n > 0 ? n : 1, '\0');
        if (n > 0) WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, out.data(), n, nullptr, &used);
        out.resize(std::strlen(out.c_str()));
        lossy = used != FALSE;
        return out;
    };
    bool lossy = false;
    std::string a = convert(Path, lossy);
    if (lossy) {
        wchar_t shortPath[MAX_PATH];
        const DWORD n = GetShortPathNameW(Path.c_str(), shortPath, MAX_PATH);
        // GetShortPathNameW returns 0 on failure and the needed size when the buffer is too small,
        // so only a value between the two means a path was stored. Otherwise the lossy text is
        // kept.
        if (n > 0 && n < MAX_PATH) {
            bool lossy2 = false;
            std::string b = convert(shortPath, lossy2);
            if (!lossy2) a = b;
        }
    }
    return a;
}

} // namespace

void WAVClipboardInit() {
    CF_AudioClipboardFile = RegisterClipboardFormatW(L"Audio clipboard file");
    // A default compressed-format record of the size the audio compression
    // manager reports, bound at run time.
    WAVDefaultCompressedFormat.clear();
    DWORD size = 0;
    if (HMODULE acm = LoadLibraryW(L"msacm32.dll")) {
        using TAcmMetrics = UINT(WINAPI*)(HANDLE, UINT, LPVOID);
        auto metrics = reinterpret_cast<TAcmMetrics>(reinterpret_cast<void*>(GetProcAddress(acm, "acmMetrics")));
        constexpr UINT ACM_METRIC_MAX_SIZE_FORMAT_ = 50;
        if (!metrics || metrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT_, &size) != 0) size = 0;
        FreeLibrary(acm);
    }
    // An implausibly large size counts as none, which leaves the record empty.
    if (size > 0x10000) size = 0;
    WAVDefaultCompressedFormat.assign(size, 0);
    // The fields below end at byte 26: an 18-byte wave format header, then the 8 extra bytes that
    // its size field announces. They are copied by offset because the layout has no padding.
    if (size >= 26) {
        Byte* b = WAVDefaultCompressedFormat.data();
        const Word tag = 0x674F, channels = 2, align = 1, bits = 16, extra = 8;
        const Cardinal rate = 44100, bytesPerSec = 16000, v1 = 0x20090708, v2 = 0x20011231;
        std::memcpy(b + 0, &tag, 2);
        std::memcpy(b + 2, &channels, 2);
        std::memcpy(b + 4, &rate, 4);
        std::memcpy(b + 8, &bytesPerSec, 4);
        std::memcpy(b + 12, &align, 2);
        std::memcpy(b + 14, &bits, 2);
        std::memcpy(b + 16, &extra, 2);
        std::memcpy(b + 18, &v1, 4);
        std::memcpy(b + 22, &v2, 4);
    }
}

void WAVClipboardDone() {
    WAVDefaultCompressedFormat.clear();
    WAVDefaultCompressedFormat.shrink_to_fit();
    WAVDefaultName.clear();
    WAVDefaultComment.clear();
    WAVSoftware.clear();
}

// The block belongs to the system once SetClipboardData succeeds, so it is freed here only on
// failure. A block that cannot be allocated or locked leaves the previous clipboard contents
// alone, since emptying comes after the copy.
bool SetClipboardStream(Cardinal Format, TMemoryStream* Stream) {
    if (!OpenClipboard(ClipboardOwner())) return false;
    bool ok = false;
    const SIZE_T size = static_cast<SIZE_T>(Stream->Size());
    // SetClipboardData expects a movable block, hence the lock around the copy.
    HGLOBAL block = WAVClipboardGlobalAlloc(GMEM_MOVEABLE, size);
    void* p = block ? GlobalLock(block) : nullptr;
    if (p) {
        Stream->SetPosition(0);
        Stream->ReadBuffer(p, static_cast<Int64>(size));
        GlobalUnlock(block);
        // The first addition of an opening empties the clipboard.
        EmptyClipboard();
        ok = SetClipboardData(Format, block) != nullptr;
    }
    if (!ok && block) GlobalFree(block);
    CloseClipboard();
    return ok;
}

// The stream is built once and serves both routes: first as CF_WAVE memory, then, if that is
// refused, as the contents of the temporary file. Exceptions on the file route are swallowed, so
// the caller is not told of a failure there.
void CopyWAVToClipboard(TWAVSample* Sample, Int32 First, Int32 Last, Int32 Flags) {
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    SaveWAVToStream(Sample, stream.get(), First, Last, Flags, false);
    if (SetClipboardStream(CF_WAVE, stream.get())) return;
    try {
        const String temp = GetTempDir();
        if (temp.empty()) return;
        // Covers a copy made before WAVClipboardInit; registering the same name again yields the
        // same format number.
        if (CF_AudioClipboardFile == 0) CF_AudioClipboardFile = RegisterClipboardFormatW(L"Audio clipboard file");
        const String path = temp + L"Audio clipboard.wav";
        stream->SaveToFile(path);
        stream->Clear();
        Byte record[268] = {};
        std::string a = AnsiPath(path);
        // The path starts at byte 4 and may take 263 bytes, up to byte 266, so byte 267 of the
        // zeroed record still terminates it.
        if (a.size() > 263) a.resize(263);
        std::memcpy(record + 4, a.c_str(), a.size());
        stream->WriteBuffer(record, sizeof record);
        SetClipboardStream(CF_AudioClipboardFile, stream.get());
    } catch (...) {
    }
}

void TWAVSample::CopyToClipboard(Int32 First, Int32 Last, Int32 Flags) { CopyWAVToClipboard(this, First, Last, Flags); }

void TWAVSample::CopyRange(Int32 First, Int32 Last) { CopyToClipboard(First, Last, 0); }

void TWAVSample::DeleteRange(Int32 First, Int32 Last, bool Cut) {
    // The copy has to come first, while the frames still exist.
    if (Cut) CopyRange(First, Last);
    // Both ends are inclusive and a negative count deletes: frames 10 to 19 give 10 - 19 - 1 =
    // -10.
    InsertOrDelete(First, First - Last - 1, true);
}
