/*
 * Keeps its own glyph and, whenever a change leaves it non-empty, takes the default size from one
 * frame's width and the strip's height.
 */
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
