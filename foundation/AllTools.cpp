// portable: number, rectangle, memory, progress and text helpers.
#include "AllTools.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "IppEntries.h"

// Gathers standalone helpers: checked integer arithmetic, powers and angles, rectangle edits made
// in place, a scratch buffer and small text tools. Most work only on their arguments, but two
// groups keep state. Both random functions draw from one process-wide atomic counter. Progress
// records belong to one thread each: ThreadProgress makes the record on first use, the report
// functions only look for it, and DoneAllTools frees it, while a process-wide flag is tested
// before those last two touch the thread-local pointer.
const Double InvSqrt2 = 1.0 / std::sqrt(2.0);
const Double InvSqrt3 = 1.0 / std::sqrt(3.0);

namespace {
constexpr std::array<Byte, 769> MakeClipTable() {
    std::array<Byte, 769> t{};
    // The offset of 256 lets sums and differences of bytes index the table directly: -5 reads
    // entry 251 and gives 0, 300 reads entry 556 and gives 255.
    for (int i = -256; i <= 512; ++i) t[i + 256] = static_cast<Byte>(i < 0 ? 0 : i > 255 ? 255 : i);
    return t;
}
} // namespace
const std::array<Byte, 769> ClipTable = MakeClipTable();

const String NoteNames[12] = {L"C", L"C#", L"D", L"D#", L"E", L"F", L"F#", L"G", L"G#", L"A", L"A#", L"B"};
const String YesNoNames[2] = {L"no", L"yes"};
const String OnOffNames[2] = {L"off", L"on"};

// ---------------------------------------------------------------------------
// Numbers

Int64 MulDiv64(Int64 A, Int64 B, Int64 C) {
    if (C == 0) throw EDivByZero(L"Division by zero");
    const __int128 q = static_cast<__int128>(A) * B / C;
    // The range is tested before narrowing, because even a division can leave it: the lowest Int64
    // times 1 divided by -1 is 2^63, one above the maximum.
    if (q < std::numeric_limits<Int64>::min() || q > std::numeric_limits<Int64>::max())
        throw EDivByZero(L"Division overflow");
    return static_cast<Int64>(q);
}

Cardinal DivMod(Cardinal A, Cardinal B, Cardinal& Remainder) {
    if (B == 0) throw EDivByZero(L"Division by zero");
    Remainder = A % B;
    return A / B;
}

Single Min3Single(Single A, Single B, Single C) {
    Single m = A < B ? A : B;
    return C < m ? C : m;
}

Single Max3Single(Single A, Single B, Single C) {
    Single m = A > B ? A : B;
    return C > m ? C : m;
}

Single AngleOf(Single Y, Single X) {
    // atan2 gives -π to π, so adding 3π/2 lands between π/2 and 5π/2, and one subtraction of 2π is
    // enough. Y = 1, X = 0 gives 2π itself, which is not above the limit and stays 2π rather than
    // becoming 0.
    Single a = static_cast<Single>(std::atan2(static_cast<Double>(Y), static_cast<Double>(X)) + 4.71238898038469);
    if (a > 6.2831855f) a -= 6.2831855f;
    return a;
}

Single PowerFI(Single Base, Int32 Exponent) {
    // Widened first, since negating the lowest Int32 would overflow in 32 bits.
    Int64 n = Exponent;
    const bool negative = n < 0;
    if (negative) n = -n;
    Single r = 1;
    if (n <= 64) {
        for (Int64 i = 0; i < n; ++i) r *= Base;
    } else {
        // Squaring keeps a huge exponent from taking billions of steps.
        Single b = Base;
        // Each set bit of n multiplies in the matching power: 65 is binary 1000001, so r becomes
        // Base^1 × Base^64 after seven rounds.
        for (; n; n >>= 1) {
            if (n & 1) r *= b;
            b *= b;
        }
    }
    // A negative exponent is the reciprocal of the positive power, so 2 to the -3 is 1 / 8, and a
    // zero Base gives an infinity.
    return negative ? 1 / r : r;
}

Single PowerF(Single Base, Single Exponent) {
    if (Exponent == 0) return 1;
    if (Base == 0 && Exponent > 0) return 0;
    // Whole exponents stay away from the logarithm below, which has no real value for a negative
    // Base: -2 to the 3 must give -8. A negative Base with a fractional exponent does reach it and
    // yields NaN.
    if (std::trunc(Exponent) == Exponent) {
        if (std::fabs(Exponent) < 2147483648.0f) return PowerFI(Base, static_cast<Int32>(Exponent));
        // Whole exponents beyond 32 bits (all even): the exact limit.
        return static_cast<Single>(std::pow(static_cast<Double>(Base), static_cast<Double>(Exponent)));
    }
    return static_cast<Single>(std::exp(static_cast<Double>(Exponent) * std::log(static_cast<Double>(Base))));
}

namespace {
// splitmix64 over one atomic state: callers on several threads each get a
// distinct value without a lock.
std::atomic<UInt64> RandomState{0x9E3779B97F4A7C15ull};
UInt64 NextRandom() {
    // fetch_add returns the old state, so the step is added again to get the value this call
    // reserved. Relaxed order is enough because only the counter itself is shared.
    UInt64 z = RandomState.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

Int32 Random(Int32 N) {
    if (N <= 0) return 0;
    // Multiplying the upper 32 random bits by N and keeping the high half scales them to 0..N - 1
    // without a division: 0x80000000 with N = 10 gives 5.
    return static_cast<Int32>((NextRandom() >> 32) * static_cast<UInt64>(N) >> 32);
}

// 53 bits fill a Double's mantissa exactly, so the largest result is 1 - 2^-53 and 1.0 is not
// reached.
Double Random() { return static_cast<Double>(NextRandom() >> 11) * 0x1.0p-53; }

void SinCosD(Double Angle, Double& Sin, Double& Cos) {
    Sin = std::sin(Angle);
    Cos = std::cos(Angle);
}

void SinCosF(Single Angle, Single& Sin, Single& Cos) {
    Sin = static_cast<Single>(std::sin(static_cast<Double>(Angle)));
    Cos = static_cast<Single>(std::cos(static_cast<Double>(Angle)));
}

// ---------------------------------------------------------------------------
// Rectangles

void IntersectRectInPlace(TRect& R, const TRect& B) {
    if (B.Left > R.Left) R.Left = B.Left;
    if (B.Top > R.Top) R.Top = B.Top;
    if (B.Right < R.Right) R.Right = B.Right;
    if (B.Bottom < R.Bottom) R.Bottom = B.Bottom;
    // Empty on either axis is empty as a whole: both sides collapse.
    if (R.Right <= R.Left || R.Bottom <= R.Top) {
        R.Right = R.Left;
        R.Bottom = R.Top;
    }
}

void UnionRectInPlace(TRect& R, const TRect& B) {
    // B is tested first, so R keeps its coordinates when both are empty.
    if (RectIsEmpty(B)) return;
    if (RectIsEmpty(R)) {
        R = B;
        return;
    }
    R = TRect{std::min(R.Left, B.Left), std::min(R.Top, B.Top), std::max(R.Right, B.Right), std::max(R.Bottom, B.Bottom)};
}

void TransposeRect(TRect& R) { R = TRect{R.Top, R.Left, R.Bottom, R.Right}; }

void ScaleRect(TRect& R, Int32 Num, Int32 Den) {
    if (Den == 0) throw EDivByZero(L"Division by zero");
    auto scale = [&](Int32 v) {
        const Int64 q = static_cast<Int64>(v) * Num / Den;
        return static_cast<Int32>(Clamp64(q, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max()));
    };
    R = TRect{scale(R.Left), scale(R.Top), scale(R.Right), scale(R.Bottom)};
}

namespace {
// Widened before subtracting, as two Int32 coordinates can lie further apart than 32 bits hold.
Int64 Dist(Int32 a, Int32 b) { return std::llabs(static_cast<Int64>(a) - b); }
} // namespace

void SnapRectToRect(TRect& R, const TRect& Src, const TRect& Target, Int32& DistX, Int32& DistY) {
    TRect zone = Target;
    InflateRectBy(zone, DistX, DistY);
    if (!RectsOverlap(Src, zone)) return;

    bool snapped = false;
    if (Dist(Src.Left, Target.Right) < DistX) {
        OffsetRectBy(R, Target.Right - R.Left, 0);
        DistX = static_cast<Int32>(Dist(Src.Left, Target.Right));
        snapped = true;
    }
    if (Dist(Src.Right, Target.Left) < DistX) {
        OffsetRectBy(R, Target.Left - R.Right, 0);
        DistX = static_cast<Int32>(Dist(Src.Right, Target.Left));
        snapped = true;
    }
    // Tops or bottoms are lined up only after a side has snapped to the target's opposite side.
    // Bottom wins over top only when strictly closer, since DistY has already been lowered.
    if (snapped) {
        if (Dist(Src.Top, Target.Top) < DistY) {
            OffsetRectBy(R, 0, Target.Top - R.Top);
            DistY = static_cast<Int32>(Dist(Src.Top, Target.Top));
        }
        if (Dist(Src.Bottom, Target.Bottom) < DistY) {
            OffsetRectBy(R, 0, Target.Bottom - R.Bottom);
            DistY = static_cast<Int32>(Dist(Src.Bottom, Target.Bottom));
        }
    }

    snapped = false;
    if (Dist(Src.Top, Target.Bottom) < DistY) {
        OffsetRectBy(R, 0, Target.Bottom - R.Top);
        DistY = static_cast<Int32>(Dist(Src.Top, Target.Bottom));
        snapped = true;
    }
    if (Dist(Src.Bottom, Target.Top) < DistY) {
        OffsetRectBy(R, 0, Target.Top - R.Bottom);
        DistY = static_cast<Int32>(Dist(Src.Bottom, Target.Top));
        snapped = true;
    }
    if (snapped) {
        // DistX may already have been lowered by the side-to-side snap above, so this alignment
        // must beat that distance as well.
        if (Dist(Src.Left, Target.Left) < DistX) {
            OffsetRectBy(R, Target.Left - R.Left, 0);
            DistX = static_cast<Int32>(Dist(Src.Left, Target.Left));
        }
        if (Dist(Src.Right, Target.Right) < DistX) {
            OffsetRectBy(R, Target.Right - R.Right, 0);
            DistX = static_cast<Int32>(Dist(Src.Right, Target.Right));
        }
    }
}

// ---------------------------------------------------------------------------
// Memory, progress

void ZeroMemoryIPP(void* P, NativeInt Count) {
    // The primitive takes a 32-bit length: larger ranges go in pieces.
    constexpr NativeInt Piece = 1 << 30;
    auto* p = static_cast<Ipp8u*>(P);
    while (Count > 0) {
        const NativeInt n = Count < Piece ? Count : Piece;
        ippsZero_8u(p, static_cast<int>(n));
        p += n;
        Count -= n;
    }
}

void* TGrowBuffer::Need(Int32 Len) {
    // A fresh buffer asked for 0 bytes returns null here, without allocating.
    if (Len <= Size) return Data;
    // Freed before allocating, so the two blocks never coexist and a failure leaves an empty
    // buffer. Pointers from earlier calls are invalid from here on.
    Free();
    // The sum is 64-bit so a Len near the Int32 maximum cannot wrap. The spare bytes absorb small
    // growth: after a request for 1000, any up to 1512 reuses the block.
    const Int64 size = static_cast<Int64>(Len) + 512;
    void* p = size <= std::numeric_limits<Int32>::max() ? std::malloc(static_cast<std::size_t>(size)) : nullptr;
    if (!p) throw EOutOfMemory(L"Out of memory");
    Data = p;
    Size = static_cast<Int32>(size);
    return Data;
}

void TGrowBuffer::Free() {
    std::free(Data);
    Data = nullptr;
    Size = 0;
}

namespace {
// A plain pointer per thread: a thread-local object with a destructor would
// have the runtime call into this library when a host thread ends, even
// after the library was unloaded.
thread_local TThreadProgress* CurrentProgress = nullptr;
// Whether any thread has made its record. The first touch of a thread-local
// on a thread allocates that thread's block of them, which an unloaded
// library never gets back: unloading touches it only when there is a record.
std::atomic<bool> AnyProgress{false};
} // namespace

TThreadProgress& ThreadProgress() {
    if (!CurrentProgress) {
        CurrentProgress = new TThreadProgress();
        AnyProgress = true;
    }
    return *CurrentProgress;
}

void ReportProgress(TObject* Sender, Int32 Position, Int32 Total) {
    if (!AnyProgress) return;
    // Reads the pointer directly, so reporting never creates a record for a thread that has none.
    TThreadProgress* p = CurrentProgress;
    if (p && p->ProgressHandler) p->ProgressHandler(Sender, Position, Total);
}

void ReportProgressText(TObject* Sender, const String& Text, Int32 Position, Int32 Total) {
    if (!AnyProgress) return;
    TThreadProgress* p = CurrentProgress;
    if (!p || !p->ProgressHandler) return;
    // Stored before the call so the handler can read it from the thread's record.
    p->ProgressText = Text;
    p->ProgressHandler(Sender, Position, Total);
}

void DoneAllTools() {
    if (!AnyProgress) return;
    // Only the calling thread's record is reachable here; the pointer is null, and the delete does
    // nothing, if just other threads made one.
    delete CurrentProgress;
    CurrentProgress = nullptr;
}

// ---------------------------------------------------------------------------
// Text and files

bool TryOpenTextFile(std::ifstream& F, const String& FileName) {
    // Opening a stream that is already open fails, so a reused one is closed first and its old
    // error flags dropped.
    if (F.is_open()) F.close();
    F.clear();
    try {
#ifdef _WIN32
        F.open(std::filesystem::path(FileName));
#else
        F.open(std::filesystem::path(WideToUtf8(FileName)));
#endif
    } catch (const std::exception&) {
        // A name the file system cannot take is one more file that cannot be opened.
    }
    if (F.is_open()) return true;
    F.close();
    // Must follow close, which sets the fail flag on a stream that is not open.
    F.clear();
    return false;
}

String SplitFirstToken(String& S) {
    const auto comma = S.find(L',');
    String first;
    if (comma == String::npos) {
        first.swap(S);
    } else {
        first = S.substr(0, comma);
        // "a,b,c" returns "a" and leaves "b,c". A trailing comma also leaves S empty, just as no
        // comma does.
        S.erase(0, comma + 1);
    }
    return first;
}

Int32 IndexOfString(const String& S, std::span<const String> Values) {
    for (std::size_t i = 0; i < Values.size(); ++i)
        if (Values[i] == S) return static_cast<Int32>(i);
    return -1;
}
