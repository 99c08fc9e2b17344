// The host interface as the host sees it, declared from the interface's
// tables and nothing else: the host object the plug-in calls by slot, the
// plug-in object the host calls by slot and reads at fixed offsets, the
// plug-in info record and the image buffer of command 35.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testhost {

using intptr = std::intptr_t;

// The host object: 28 slots, then the application window at offset 8.
class IHostObject {
  public:
    virtual intptr Dispatch(intptr Tag, std::int32_t Command, std::int32_t Index, intptr Value) = 0; // 0
    virtual void ParamChanged(intptr Tag, std::int32_t Index, std::int32_t Value) = 0; // 1
    virtual void ShowHint(intptr Tag, const char* Text) = 0; // 2
    virtual intptr Stub3() = 0;
    virtual intptr Stub4() = 0;
    virtual intptr Stub5() = 0;
    virtual intptr Stub6() = 0;
    virtual void Lock(intptr Tag) = 0; // 7
    virtual void Unlock(intptr Tag) = 0; // 8
    virtual intptr Stub9() = 0;
    virtual intptr Stub10() = 0;
    virtual intptr Stub11() = 0;
    virtual intptr Stub12() = 0;
    virtual intptr Stub13() = 0;
    virtual intptr Stub14() = 0;
    virtual intptr Stub15() = 0;
    virtual intptr Stub16() = 0;
    virtual intptr Stub17() = 0;
    virtual intptr Stub18() = 0;
    virtual intptr Stub19() = 0;
    virtual intptr Stub20() = 0;
    virtual intptr Stub21() = 0;
    virtual intptr Stub22() = 0;
    virtual intptr Stub23() = 0;
    virtual intptr Stub24() = 0;
    virtual intptr Stub25() = 0;
    virtual intptr Stub26() = 0;
    virtual std::int32_t PromptText(std::int32_t X, std::int32_t Y, const char* Caption, char* Buffer,
                                    std::int32_t* Reserved) = 0; // 27
    std::uintptr_t AppWindow = 0;

  protected:
    ~IHostObject() = default;
};

// Slots of the plug-in object.
enum : int {
    PS_Release = 0,
    PS_HostCommand = 1,
    PS_Idle = 2,
    PS_SaveLoadState = 3,
    PS_GetItemName = 4,
    PS_HandleEvent = 5,
    PS_AccessParam = 6,
    PS_RenderEffect = 7,
};

// Offsets of the plug-in object's fields.
constexpr std::size_t PO_Tag = 8, PO_Info = 16, PO_EditorWindow = 24, PO_Reserved = 32, PO_Size = 168;
// Offsets of the info record.
constexpr std::size_t PI_Version = 0, PI_LongName = 4, PI_ShortName = 12, PI_Flags = 20, PI_NumParams = 24,
                      PI_Size = 160;

// One entry of a parameter's menu (command 18's answer).
#pragma pack(push, 1)
struct THostMenuEntry {
    const char* Caption;
    std::int32_t Flags; // bit 0 disabled, bit 1 checked
};
// The image buffer of command 35.
struct THostImage {
    void* Pixels;
    std::int32_t Width, Height, Unused, WrittenWidth, WrittenHeight;
};
#pragma pack(pop)
static_assert(sizeof(THostMenuEntry) == 12);
static_assert(offsetof(THostImage, WrittenWidth) == 20 && sizeof(THostImage) == 28);

} // namespace testhost
