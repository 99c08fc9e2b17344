// The base of the library's small styled dialogs: a borderless vector-drawn
// form of fixed size with its own caption bar and caption buttons. Controls
// aligned alCustom are ordered by their Tag, and Tags 100 to 130 sit in the
// caption row (100 at its left end, the others at its right end). GUI
// thread only.
#pragma once

#include "CommonQuickControls.h"
#include "NewCaption.h"
#include "WPControl_Forms.h"

class TCVBaseVectorForm : public TVectorForm {
  public:
    explicit TCVBaseVectorForm(TComponent* AOwner);
    void AfterConstruction() override;

    TNewCaption* NewCaption = nullptr;
    TSysBtn* MaxBtn = nullptr;
    TSysBtn* MinBtn = nullptr;
    TSysBtn* MenuBtn = nullptr;
    TSysBtn* CaptionizeBtn = nullptr;
    TSysBtn* CloseBtn = nullptr;

    bool FormAlignInsertBefore(TWinControl* Sender, TControl* C1, TControl* C2);
    void FormAlignPosition(TWinControl* Sender, TControl* Control, Int32& NewLeft, Int32& NewTop, Int32& NewWidth,
                           Int32& NewHeight, TRect& AlignRect);

  protected:
    ~TCVBaseVectorForm() override = default;
    // Builds the form's own controls; derived dialogs add theirs after it.
    virtual void CreateControls();
};

// The caption colours of the styled dialogs.
inline constexpr TColor CVFormColor = 3880753;
inline constexpr TColor CVCaptionTextColor = 13881289;
