#include "BmpLists.h"

TDIBmpList::TDIBmpList(TComponent* AOwner) : TComponent(AOwner) {
    FGlyph = New<TDIBmp>();
    FGlyph->OnChange = MakeMethod(this, &TDIBmpList::GlyphChanged);
}

TDIBmpList::~TDIBmpList() { FreeAndNil(FGlyph); }

void TDIBmpList::GlyphChanged(TObject*) {
    if (FGlyph->GetEmpty()) return;
    DefaultWidth = FGlyph->FrameWidth();
    DefaultHeight = FGlyph->GetHeight();
}

namespace {
TGraphic* MakeDIBmp() { return New<TDIBmp>(); }
} // namespace

void RegisterDIBmpClass() {
    TPicture::RegisterClipboardFormat(CF_DIB, MakeDIBmp);
    TPicture::RegisterFileFormat(L"dib", L"Device Independent Bitmap", MakeDIBmp);
}

void UnregisterDIBmpClass() { TPicture::UnregisterGraphicClass(MakeDIBmp); }
