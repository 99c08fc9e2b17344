// portable: switching the view of a saved state block.
#include "HostBlock.h"

#include <cstring>

namespace testhost {

namespace {

// Locates the settings record inside a saved state block and overwrites single fields in place, so
// the block keeps its length. SettingsRecordOffset checks the version and steps over two strings
// of varying length; both setters rely on it and leave the block untouched when it answers -1.
constexpr std::size_t ColourTargetBytes = 672, FontBytes = 8, RecordBytes = 88, TailBytes = 4 + 32;
constexpr std::size_t RecView = 0, RecFrequencyCurve = 36, RecMeterMode = 62, RecAutoView = 63;

// Copied by memcpy because the strings can leave later data at an unaligned address.
std::int32_t I32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Skips a string (a length byte below 255, or 255 and an int32 length);
// false when it runs past the end.
bool SkipString(const std::vector<std::uint8_t>& B, std::size_t& Pos) {
    if (Pos >= B.size()) return false;
    std::size_t len = B[Pos++];
    if (len == 255) {
        // Pos never exceeds the size here, so the unsigned subtraction cannot wrap.
        if (B.size() - Pos < 4) return false;
        const std::int32_t n = I32(&B[Pos]);
        Pos += 4;
        if (n < 0) return false;
        len = std::size_t(n);
    }
    if (B.size() - Pos < len) return false;
    Pos += len;
    return true;
}

} // namespace

long long SettingsRecordOffset(const std::vector<std::uint8_t>& Block) {
    if (Block.size() < 8 + ColourTargetBytes || I32(Block.data()) != 9) return -1;
    // With two empty strings, one zero byte each, pos goes from 680 to 682 and the record starts
    // at 690.
    std::size_t pos = 8 + ColourTargetBytes;
    if (!SkipString(Block, pos) || !SkipString(Block, pos)) return -1;
    // Covers the whole record, so the setters need no bounds checks of their own.
    if (Block.size() - pos < FontBytes + RecordBytes + TailBytes) return -1;
    return (long long)(pos + FontBytes);
}

bool SetBlockView(std::vector<std::uint8_t>& Block, int View, int MeterMode) {
    const long long rec = SettingsRecordOffset(Block);
    if (rec < 0) return false;
    const std::int32_t v = View;
    std::memcpy(&Block[std::size_t(rec) + RecView], &v, 4);
    Block[std::size_t(rec) + RecMeterMode] = std::uint8_t(MeterMode);
    Block[std::size_t(rec) + RecAutoView] = 0;
    return true;
}

bool SetBlockFrequencyCurve(std::vector<std::uint8_t>& Block, int Curve) {
    const long long rec = SettingsRecordOffset(Block);
    if (rec < 0) return false;
    const std::int32_t v = Curve;
    std::memcpy(&Block[std::size_t(rec) + RecFrequencyCurve], &v, 4);
    return true;
}

} // namespace testhost
