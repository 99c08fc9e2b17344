// The picture and its graphic-class tables.
#include "Picture.h"

#include <vector>

namespace {

// Holds one graphic for TPicture and picks the class that reads a file or clipboard format from
// two process-wide lists. Registration appends to a list and lookup walks it backwards, so a newer
// entry hides an older one for the same key until its class is unregistered. LoadFromFile takes
// the extension off the name, finds the entry, creates an instance through its function, loads it
// and hands it to the picture, which frees it later.
struct TFileFormat {
    String Extension; // upper case, without the dot
    String Description;
    TGraphicClass GraphicClass;
};

struct TClipboardFormat {
    Word Format;
    TGraphicClass GraphicClass;
};

// Later registrations take precedence, as they are searched from the end.
std::vector<TFileFormat>& FileFormats() {
    // Built on the first call, so registrations made during static initialisation of other source
    // files find a list that exists.
    static std::vector<TFileFormat> list;
    return list;
}

std::vector<TClipboardFormat>& ClipboardFormats() {
    static std::vector<TClipboardFormat> list;
    return list;
}

String NormalExtension(const String& Extension) {
    String e = Extension;
    if (!e.empty() && e[0] == L'.') e.erase(0, 1);
    return UpperCaseAscii(e);
}

// The result points into the vector, so it is valid only until the next registration or removal.
const TFileFormat* FindFileFormat(const String& Extension) {
    const String e = NormalExtension(Extension);
    const auto& list = FileFormats();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->Extension == e) return &*it;
    return nullptr;
}

} // namespace

String ExtractFileExt(const String& FileName) {
    // Path separators stop the search too, so a dot in a folder name is not taken: dir.old\readme
    // gives an empty result, a.tar.gz gives .gz.
    const size_t dot = FileName.find_last_of(L".\\/:");
    if (dot == String::npos || FileName[dot] != L'.') return String();
    return FileName.substr(dot);
}

String UpperCaseAscii(const String& S) {
    String r = S;
    for (wchar_t& c : r)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - 32);
    return r;
}

TPicture::~TPicture() {
    if (FGraphic) FGraphic->Free();
}

// Takes ownership of Value and frees the graphic held before, so Value must not be the one already
// held.
void TPicture::TakeGraphic(TGraphic* Value) {
    if (FGraphic) FGraphic->Free();
    FGraphic = Value;
}

void TPicture::LoadFromFile(const String& FileName) {
    const String ext = ExtractFileExt(FileName);
    const TFileFormat* f = FindFileFormat(ext);
    if (!f) throw EInvalidGraphic(L"Unknown picture file extension (" + ext + L")");
    TGraphic* g = f->GraphicClass();
    try {
        g->LoadFromFile(FileName);
    } catch (...) {
        // Until TakeGraphic runs, the new graphic belongs to this method, so it is freed here
        // before the exception goes on.
        g->Free();
        throw;
    }
    TakeGraphic(g);
}

void TPicture::RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass) {
    if (!GraphicClass) return;
    FileFormats().push_back(TFileFormat{NormalExtension(Extension), Description, GraphicClass});
}

void TPicture::RegisterClipboardFormat(Word Format, TGraphicClass GraphicClass) {
    if (!GraphicClass) return;
    ClipboardFormats().push_back(TClipboardFormat{Format, GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass GraphicClass) {
    auto& files = FileFormats();
    std::erase_if(files, [&](const TFileFormat& f) { return f.GraphicClass == GraphicClass; });
    auto& clips = ClipboardFormats();
    std::erase_if(clips, [&](const TClipboardFormat& f) { return f.GraphicClass == GraphicClass; });
}

TGraphicClass TPicture::FileFormatClass(const String& Extension) {
    const TFileFormat* f = FindFileFormat(Extension);
    return f ? f->GraphicClass : nullptr;
}

String TPicture::FileFormatDescription(const String& Extension) {
    const TFileFormat* f = FindFileFormat(Extension);
    return f ? f->Description : String();
}

TGraphicClass TPicture::ClipboardFormatClass(Word Format) {
    const auto& list = ClipboardFormats();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->Format == Format) return it->GraphicClass;
    return nullptr;
}
