// portable: the binary interface of the font-cache library GlyphVault.dll,
// shared by the library and its clients. Records are packed to the byte; the
// objects are tables of operations called by position, without a virtual
// destructor (that would add slots).
#pragma once

#include <cstddef>
#include <cstdint>

namespace glyphvault {

// A method as the library stores it: a plain function and its object.
struct TGVMethod {
    void (*Code)(void* Data);
    void* Data;
};

// Job handler of the thread bank: called as Code(Data, job).
struct TThreadJob;
using TThreadJobProc = void (*)(void* Data, TThreadJob* Job);

#pragma pack(push, 1)
// The font parameter block handed to FontCache_AcquireFont.
struct TQFParams {
    std::int32_t Reserved;
    float Height; // pixels, 1..1000
    float Aspect; // horizontal stretch, 1 = none
    float Weight; // 0 = regular; positive bolder, negative lighter
    float WeightAspect; // >= 0: how much of the weight widens horizontally only
    float Italic; // slant, 0 = upright, 0.5 = a usual italic
    float Sharpness; // 1 = normal coverage; above 1 crisper edges
    std::uint16_t Filter;
    std::uint16_t Hinting;
    std::uint32_t RenderFlags;
};
static_assert(sizeof(TQFParams) == 36);

// One text to draw or measure.
struct TQFTextRequest {
    std::int32_t Reserved; // 0
    void* Target; // first pixel of the clip area: 32-bit premultiplied B,G,R,A
    std::int32_t Stride; // bytes per row
    std::int32_t ClipWidth, ClipHeight;
    double Left, Top, Right, Bottom; // text box relative to the clip area
    const wchar_t* Text; // zero-terminated UTF-16
    std::uint32_t Color; // pixel order, alpha in the high byte
    std::int32_t Opacity; // 0..256 (larger values count as 256)
    std::uint32_t Flags;
    double XSpacing, YSpacing, MaxXSpacing;
    void* Target2; // with QF_Positions: three floats per character
};
static_assert(sizeof(TQFTextRequest) == 108);
static_assert(offsetof(TQFTextRequest, Target) == 4);
static_assert(offsetof(TQFTextRequest, Stride) == 12);
static_assert(offsetof(TQFTextRequest, Left) == 24);
static_assert(offsetof(TQFTextRequest, Bottom) == 48);
static_assert(offsetof(TQFTextRequest, Text) == 56);
static_assert(offsetof(TQFTextRequest, Color) == 64);
static_assert(offsetof(TQFTextRequest, Flags) == 72);
static_assert(offsetof(TQFTextRequest, XSpacing) == 76);
static_assert(offsetof(TQFTextRequest, MaxXSpacing) == 92);
static_assert(offsetof(TQFTextRequest, Target2) == 100);

// Font metrics; the library writes at most 28 bytes.
struct TQFMetrics {
    std::int32_t Reserved;
    std::int32_t Ascent; // pixels from the top of a line to the baseline
    float LineHeight;
    float CapHeight;
    float Descent;
    float XHeight;
    float AverageWidth;
};
static_assert(sizeof(TQFMetrics) == 28);
static_assert(offsetof(TQFMetrics, Ascent) == 4);
static_assert(offsetof(TQFMetrics, LineHeight) == 8);
static_assert(offsetof(TQFMetrics, CapHeight) == 12);

// The job block the thread bank reads: a 64-byte header and 32 bytes a job.
struct TThreadJob {
    std::uint64_t Reserved0;
    std::int64_t Index;
    struct TThreadJobBlock* Block;
    std::uint64_t Reserved1;
};
static_assert(sizeof(TThreadJob) == 32);

struct TThreadJobBlock {
    std::int32_t Count; // jobs the next run starts
    std::int32_t Kind; // 2
    TThreadJobProc Code;
    void* Data;
    void* Event; // auto-reset event handle, created unsignalled
    std::int32_t Pending; // the bank's count of jobs not finished yet
    std::uint8_t Zero[28];
    TThreadJob Jobs[1]; // as many as were allocated
};
static_assert(offsetof(TThreadJobBlock, Code) == 8);
static_assert(offsetof(TThreadJobBlock, Data) == 16);
static_assert(offsetof(TThreadJobBlock, Event) == 24);
static_assert(offsetof(TThreadJobBlock, Pending) == 32);
static_assert(offsetof(TThreadJobBlock, Jobs) == 64);
#pragma pack(pop)

constexpr std::size_t JobBlockSize(std::int32_t count) {
    return 64 + 32 * static_cast<std::size_t>(count < 0 ? 0 : count);
}

// Text flags the library interprets.
enum : std::uint32_t {
    QF_AlignMask = 0x3, // 0 left, 1 right, 2 centred
    QF_Right = 0x1,
    QF_HCenter = 0x2,
    QF_VAlignMask = 0x38,
    QF_Top = 0x00, // the line's top at the box top
    QF_CapTop = 0x08, // the capitals' top at the box top (glyph and cursor drawing)
    QF_Bottom = 0x10, // the last line's bottom at the box bottom
    QF_VCenter = 0x18, // the lines centred in the box
    QF_VCenterUpper = 0x20, // centred, half a pixel up when the space is odd
    QF_VCenterCaps = 0x28, // the capitals centred in the box
    QF_EndEllipsis = 0x40,
    QF_StartEllipsis = 0x80,
    QF_MidEllipsis = 0x100,
    QF_CharBreak = 0x400, // wrap lines wider than the box at any character
    QF_WordBreak = 0x800, // wrap lines wider than the box after a space (at any character in a longer word)
    QF_FillWidth = 0x2000, // spread the characters over the box width, at most MaxXSpacing more
    QF_SingleLine = 0x8000, // line breaks in the text are not honoured (wrapping to the box still is)
    QF_MeasureMask = 0x300000, // non-zero: measure only, the box gets the extent
    QF_MeasureInk = 0x200000, // measure the drawn shapes instead of the advance boxes
    QF_Positions = 0x8000000, // with a measure: Target2 gets left, right, top per character
};

// Render flags of the parameter block.
enum : std::uint32_t {
    QFR_Cursor = 0x20, // the cursor font's drawing: outline weight grows outward evenly
};

// IFontCacheFont: 0 Release; 3 RenderText; 4 GetMetrics.
struct IFontCacheFont {
    virtual void Release() = 0;
    virtual std::int32_t Reserved1() = 0;
    virtual std::int32_t Reserved2() = 0;
    virtual void RenderText(TQFTextRequest* Request) = 0;
    virtual void GetMetrics(TQFMetrics* Metrics) = 0;
};

// ISharedAnimTimer: the process-wide animation timer.
struct ISharedAnimTimer {
    virtual std::int32_t AddRef() = 0; // 0
    virtual std::int32_t GetElapsedPeriods() = 0; // 1
    virtual std::int32_t GetElapsedMs() = 0; // 2
    virtual std::int32_t GetInterval() = 0; // 3
    virtual void SetInterval(std::int32_t Ms) = 0; // 4
    virtual void Release() = 0; // 5
    virtual std::int32_t GetTickCount() = 0; // 6: ticks delivered so far
    virtual void NotifyShown() = 0; // 7
    virtual std::int32_t AddTick(const TGVMethod* Method) = 0; // 8: 0 not added, 1 added, 2 already there
    virtual bool RemoveTick(const TGVMethod* Method) = 0; // 9
    virtual bool RemoveObject(void* Object) = 0; // 10
    virtual void AddParasite(const TGVMethod* Method) = 0; // 11
    virtual std::int32_t GetClientCount() = 0; // 12
    virtual void RemoveParasite(void* Object) = 0; // 13
};

// ISharedThreadBank: worker threads that run the jobs of a block.
struct ISharedThreadBank {
    virtual void Release() = 0; // 0
    virtual std::int32_t GetThreadCount() = 0; // 1
    virtual void Run(TThreadJobBlock* Block) = 0; // 2
    virtual void Wait(TThreadJobBlock* Block) = 0; // 3
};

// The exported entries.
using TFontCache_AcquireFont = IFontCacheFont* (*)(const char* FontFile, const TQFParams* Params);
using TAcquireSharedThreadBank = ISharedThreadBank* (*)(std::int32_t Kind, TThreadJobBlock** Block,
                                                         std::int32_t JobCount, std::int32_t FirstIndex);
using TAcquireSharedAnimTimer = ISharedAnimTimer* (*)();
using TLoadSharedElastiqueDll = std::int32_t (*)(void** Module, void** Factory);
using TFontCache_CleanUp = void (*)();
using TFontCache_GetStats = std::int32_t (*)(std::int32_t* FontCount, std::int32_t* GlyphCount);

// The time-stretch library that LoadSharedElastiqueDll loads, looked for in
// the folder of GlyphVault.dll and then in the "Shared DLLs" folder, and the
// entry it calls there for the factory object (no arguments, returns it).
inline constexpr const wchar_t* TimeStretchLibraryName = L"TimeStretch_x64.dll";
inline constexpr const char* TimeStretchFactoryEntry = "TimeStretch_GetFactory";

// Glyph font files of our own format (see HNFontFormat.h).
inline constexpr const wchar_t* GlyphFontFile = L"HNGlyphsEx.hnfont";
inline constexpr const wchar_t* CursorFontFile = L"HNCursors.hnfont";

} // namespace glyphvault
