// portable: exception classes, text conversion and the process format settings.
#include "SysUtils.h"

// Converts text between wide strings and UTF-8 and between numbers and decimal text, and builds
// the base exception. Both UTF-8 converters first work out a whole code point and then encode it
// through a local put; malformed input turns into U+FFFD instead of ending the conversion.
TFormatSettings FormatSettings;

// FNarrow is made from FMessage, since msg has been moved from by then; this relies on FMessage
// being declared first.
Exception::Exception(String msg) : FMessage(std::move(msg)), FNarrow(WideToUtf8(FMessage)) {}

std::string WideToUtf8(const String& s) {
    std::string out;
    out.reserve(s.size());
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = static_cast<char32_t>(s[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) {
                char32_t d = static_cast<char32_t>(s[i + 1]);
                if (d >= 0xDC00 && d <= 0xDFFF) {
                    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600, written as F0 9F 98 80.
                    put(0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // A surrogate still here has no partner, and UTF-8 may not encode one.
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        put(c);
    }
    return out;
}

String Utf8ToWide(const std::string& s) {
    String out;
    out.reserve(s.size());
    auto put = [&out](char32_t c) {
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    };
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a sequence, such as a stray 0x80.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        char32_t c = 0;
        if (ok) {
            c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
            for (int k = 1; ok && k <= extra; ++k) {
                unsigned char t = static_cast<unsigned char>(s[i + k]);
                if ((t >> 6) != 2)
                    ok = false;
                else
                    c = (c << 6) | (t & 0x3F);
            }
        }
        static const char32_t minFor[] = {0, 0x80, 0x800, 0x10000};
        // Testing ok first keeps extra = -1 from indexing the table. The minimum rejects overlong
        // forms: C0 80 decodes to 0, below 0x80.
        if (!ok || c < minFor[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            put(0xFFFD);
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still decoded.
            ++i;
            continue;
        }
        put(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

String IntToStr(Int64 value) {
    return std::to_wstring(value);
}

bool TryStrToInt(const String& s, Int32& value) {
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == L' ' || s[i] == L'\t'))
        ++i;
    while (n > i && (s[n - 1] == L' ' || s[n - 1] == L'\t'))
        --n;
    bool negative = false;
    if (i < n && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    if (i == n) return false;
    Int64 v = 0;
    for (; i < n; ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
        v = v * 10 + (s[i] - L'0');
        // Checked per digit, so v cannot overflow however long the text is. 2147483648 must pass
        // here because it is valid after a minus sign; without one the check after the loop
        // refuses it.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return false;
    value = static_cast<Int32>(v);
    return true;
}

Int32 StrToIntDef(const String& s, Int32 Default) {
    Int32 v = Default;
    return TryStrToInt(s, v) ? v : Default;
}
