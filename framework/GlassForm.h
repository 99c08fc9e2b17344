// The glass form: a child vector form whose painted image is made
// translucent by an opacity, so the window below shows through. The popup
// menus' windows derive from it. GUI thread only.
#pragma once

#include "WPControl_Forms.h"

class TBaseGlassForm : public TChildVectorForm {
  public:
    explicit TBaseGlassForm(TComponent* AOwner);
    Byte Opacity() const { return FOpacity; }
    void SetOpacity(Byte Value);
    void Paint() override;

  protected:
    ~TBaseGlassForm() override = default;

    Byte FOpacity = 255;
    Single FOpacityFactor = 1.0f;
};
