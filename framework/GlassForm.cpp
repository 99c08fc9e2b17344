// The glass form.
#include "GlassForm.h"

#include "DIBFormat.h"

TBaseGlassForm::TBaseGlassForm(TComponent* AOwner) : TChildVectorForm(AOwner) {}

void TBaseGlassForm::SetOpacity(Byte Value) {
    FOpacity = Value;
    // The factor is 1/255, so 255 gives 1 and 128 gives about 0.5.
    FOpacityFactor = Value * 0.003921569f;
    Invalidate();
}

void TBaseGlassForm::Paint() {
    TDIB* D = Canvas()->DIB;
    if (!D) return;
    const TRect r = GetLocalRect(this);
    TColor colour;
    Int32 opacity;
    GetFrameColor(colour, opacity);
    D->FillRect(r, 0xFF000000u | SwapRedBlue(static_cast<Cardinal>(colour) & 0xFFFFFF), 256);
    OnPaint(this);
    // Comes after OnPaint, so what the handler drew turns translucent together with the
    // background.
    D->MultiplyRect(r, FOpacityFactor);
}
