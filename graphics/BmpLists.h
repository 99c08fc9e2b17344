// A small component holding one glyph strip for buttons.
#pragma once

#include "DIB.h"

class TDIBmpList : public TComponent {
public:
    explicit TDIBmpList(TComponent* AOwner);

    TDIBmp* Glyph() const { return FGlyph; }
    // Copies the strip (the list keeps its own).
    void SetGlyph(TDIBmp* Value) { FGlyph->Assign(Value); }
    Int32 DefaultWidth = 0;
    Int32 DefaultHeight = 0;
    void SetDPI(Int32 DPI, Int32 Flags) { FGlyph->SetDPI(DPI, Flags); }

protected:
    ~TDIBmpList() override;

private:
    void GlyphChanged(TObject* Sender);
    TDIBmp* FGlyph = nullptr;
};
