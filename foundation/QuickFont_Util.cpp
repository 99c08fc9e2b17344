/*
 * Keeps an in-memory table of the machine's font files and finds the file that best fits a face
 * name and style. The scan walks the values of the system's font key, and the parser strips the
 * style words from a value name, so that look-ups compare plain face names. The look-up reads the
 * table as it stands, so the scan has to run first; a repeated scan starts from an empty table.
 */
#include "QuickFont_Util.h"

#include <cwctype>

#include "Registry.h"

TFontArray InstalledFonts;

bool RemoveFirst(String& Text, const String& Sub) {
    // An empty Sub would be found at position 0 and count as a hit with nothing removed.
    if (Sub.empty()) return false;
    const std::size_t at = Text.find(Sub);
    if (at == String::npos) return false;
    Text.erase(at, Sub.size());
    return true;
}

namespace {
String Trim(const String& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] <= L' ') ++a;
    while (b > a && s[b - 1] <= L' ') --b;
    return s.substr(a, b - a);
}
String LowerExt(const String& file) {
    const std::size_t dot = file.find_last_of(L'.');
    const std::size_t slash = file.find_last_of(L"\\/");
    // A dot before the last slash belongs to a folder name: "C:\a.b\font" has no extension.
    if (dot == String::npos || (slash != String::npos && dot < slash)) return L"";
    String e = file.substr(dot);
    for (auto& c : e) c = static_cast<wchar_t>(std::towlower(c));
    return e;
}
int BoldItalicBits(Byte style) { return (style & 1) + ((style >> 1) & 1); }
} // namespace

// One value can name several faces of a collection: "Cambria & Cambria Math (TrueType)" with a
// .ttc file gives two records that share the file. Values without a type mark or with another file
// extension add nothing.
void AddFontListValue(TFontArray& Fonts, const String& ValueName, const String& File) {
    String name = ValueName;
    const String ext = LowerExt(File);
    bool kind = RemoveFirst(name, L"(TrueType)");
    if (!kind) kind = RemoveFirst(name, L"(OpenType)");
    if (!kind || (ext != L".ttf" && ext != L".ttc" && ext != L".otf")) return;
    std::vector<String> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t amp = name.find(L'&', start);
        const String part = Trim(name.substr(start, amp == String::npos ? String::npos : amp - start));
        // The text before the first "&" counts only when it is not empty.
        if (!part.empty() || !parts.empty() || amp == String::npos) parts.push_back(part);
        if (amp == String::npos) break;
        start = amp + 1;
    }
    for (String part : parts) {
        Byte style = 0;
        // The leading space keeps a face name that begins with such a word whole. "Arial Bold
        // Italic" becomes "Arial" with style 1 + 2 = 3.
        if (RemoveFirst(part, L" Bold")) style |= 1;
        if (RemoveFirst(part, L" Italic")) style |= 2;
        if (RemoveFirst(part, L" Underline")) style |= 4;
        if (RemoveFirst(part, L" Strikeout")) style |= 8;
        Fonts.push_back(TFontRecord{Trim(part), File, style});
    }
}

void ScanInstalledFonts() {
    InstalledFonts.clear();
    TOwned<TRegistry> reg(New<TRegistry>(KEY_READ));
    reg->SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg->OpenKeyReadOnly(L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts")) return;
    TOwned<TStringList> names(New<TStringList>());
    try {
        reg->GetValueNames(names.get());
        for (Int32 i = 0; i < names->Count(); ++i) {
            String file;
            try {
                file = reg->ReadString(names->Strings(i));
            } catch (const Exception&) {
                continue; // not text: not a font file entry
            }
            AddFontListValue(InstalledFonts, names->Strings(i), file);
        }
    } catch (const Exception&) {
        // A list that cannot be read further keeps what was read.
    }
}

Int32 FindFontFile(const String& FaceName, Byte Style, String& FileName, Byte& FoundStyle) {
    FileName.clear();
    for (const TFontRecord& r : InstalledFonts)
        if (r.Name == FaceName && r.Style == Style) {
            FileName = r.FileName;
            FoundStyle = r.Style;
            return 1;
        }
    const TFontRecord* regular = nullptr;
    const TFontRecord* best = nullptr;
    int bestDiff = 1 << 30;
    // The second pass compares only how many of bold and italic are set, so a bold request can be
    // met by an italic file with difference 0.
    const int want = BoldItalicBits(Style);
    for (const TFontRecord& r : InstalledFonts) {
        if (r.Name != FaceName) continue;
        const int k = BoldItalicBits(r.Style);
        if (k == 0) regular = &r;
        const int diff = k > want ? k - want : want - k;
        if (diff < bestDiff) {
            bestDiff = diff;
            best = &r;
        }
    }
    if (!best) return 0;
    // Without an equal count the plain face wins over a nearer one: bold italic wanted (2) with
    // plain (0) and bold (1) present gives plain.
    if (bestDiff > 0 && regular) best = regular;
    FileName = best->FileName;
    FoundStyle = best->Style;
    return 2;
}

void QuickFontUtilInit() { ScanInstalledFonts(); }
void QuickFontUtilDone() { InstalledFonts.clear(); }
