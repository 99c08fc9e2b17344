// portable: the binary interface between a host and the plug-in: the host
// object the host hands to CreatePlugInstance, the abstract plug-in class
// whose fields and virtual slots the host knows, the info record and the
// image buffer of host command 35. Every slot and offset here is fixed;
// the classes carry no virtual destructor, which would add slots.
#pragma once

#include <cstddef>

#include "BaseTypes.h"

struct IStream;

// Pointer-sized values passed across the interface.
using TPlugTag = NativeInt;
using TPlugValue = NativeInt;
using TPlugWindow = NativeUInt; // a window handle

// One entry of a parameter's host menu (answer of host command 18).
#pragma pack(push, 1)
struct TParamMenuEntry {
    const char* Caption; // zero-terminated UTF-8
    Int32 Flags; // bit 0 disabled, bit 1 checked
};
#pragma pack(pop)
constexpr Int32 PME_Disabled = 1;
constexpr Int32 PME_Checked = 2;

// The host application's object. Every operation but PromptText passes the
// host tag first; Lock and Unlock get it too, which a host may ignore.
class TPlugHost {
  public:
    virtual TPlugValue Dispatch(TPlugTag Tag, Int32 Command, Int32 Index, TPlugValue Value) = 0; // 0
    virtual void ParamChanged(TPlugTag Tag, Int32 Index, Int32 Value) = 0; // 1
    virtual void ShowHint(TPlugTag Tag, const char* Text) = 0; // 2
    virtual TPlugValue HostSlot3() = 0;
    virtual TPlugValue HostSlot4() = 0;
    virtual TPlugValue HostSlot5() = 0;
    virtual TPlugValue HostSlot6() = 0;
    // Hold the host's audio processing off until Unlock.
    virtual void Lock(TPlugTag Tag) = 0; // 7
    virtual void Unlock(TPlugTag Tag) = 0; // 8
    virtual TPlugValue HostSlot9() = 0;
    virtual TPlugValue HostSlot10() = 0;
    virtual TPlugValue HostSlot11() = 0;
    virtual TPlugValue HostSlot12() = 0;
    virtual TPlugValue HostSlot13() = 0;
    virtual TPlugValue HostSlot14() = 0;
    virtual TPlugValue HostSlot15() = 0;
    virtual TPlugValue HostSlot16() = 0;
    virtual TPlugValue HostSlot17() = 0;
    virtual TPlugValue HostSlot18() = 0;
    virtual TPlugValue HostSlot19() = 0;
    virtual TPlugValue HostSlot20() = 0;
    virtual TPlugValue HostSlot21() = 0;
    virtual TPlugValue HostSlot22() = 0;
    virtual TPlugValue HostSlot23() = 0;
    virtual TPlugValue HostSlot24() = 0;
    virtual TPlugValue HostSlot25() = 0;
    virtual TPlugValue HostSlot26() = 0;
    // Asks for a text; Buffer holds 256 bytes of UTF-8, the current text on
    // entry and the new one when the answer is non-zero.
    virtual Int32 PromptText(Int32 X, Int32 Y, const char* Caption, char* Buffer, Int32* Reserved) = 0; // 27

    TPlugWindow AppWindow = 0; // the host's application window

  protected:
    TPlugHost() = default;
    ~TPlugHost() = default;
};

// Commands the plug-in sends through TPlugHost::Dispatch.
enum : Int32 {
    HC_ParamMenuChosen = 0,
    HC_Hello = 13,
    HC_ParamMenuEntry = 18,
    HC_StatusText = 22,
    HC_HostText = 29,
    HC_Created = 33,
    HC_MainWindow = 46,
    HC_ViewSettings = 53,
    HC_Idle = 59,
    HC_PathManager = 71,
    HC_SideInputs = 72,
    HC_SideOutputs = 73,
};

// Commands the host sends through TVantorPlug::HostCommand.
enum : Int32 {
    PC_ShowEditor = 0,
    PC_HostRendering = 1,
    PC_SampleRate = 4,
    PC_Command11 = 11,
    PC_MenuNav = 23,
    PC_PanelColor = 33,
    PC_RenderImage = 35,
};

// Flags of TVantorPlug::AccessParam.
enum : Int32 {
    PA_Set = 0x01,
    PA_Get = 0x02,
    PA_UpdateControl = 0x10,
    PA_FromHostRange = 0x20, // the value runs 0..65536
};

// The record the host reads through the plug-in's info pointer.
#pragma pack(push, 1)
struct TPlugInfoRecord {
    Int32 Version;
    const char* LongName;
    const char* ShortName;
    Cardinal Flags;
    Int32 NumParams;
    Int32 Reserved1[3];
    Byte Reserved2[120];
};
#pragma pack(pop)
static_assert(sizeof(TPlugInfoRecord) == 160);
static_assert(offsetof(TPlugInfoRecord, LongName) == 4);
static_assert(offsetof(TPlugInfoRecord, ShortName) == 12);
static_assert(offsetof(TPlugInfoRecord, Flags) == 20);
static_assert(offsetof(TPlugInfoRecord, NumParams) == 24);
static_assert(offsetof(TPlugInfoRecord, Reserved2) == 40);

// The image buffer of host command 35: 24-bit pixels, bottom-up rows of
// exactly 3 x written width bytes.
#pragma pack(push, 1)
struct THostImageBuffer {
    void* Pixels;
    Int32 Width;
    Int32 Height;
    Int32 Unused;
    Int32 WrittenWidth; // 0 until a picture was copied
    Int32 WrittenHeight;
};
#pragma pack(pop)
static_assert(offsetof(THostImageBuffer, Width) == 8);
static_assert(offsetof(THostImageBuffer, WrittenWidth) == 20);
static_assert(offsetof(THostImageBuffer, WrittenHeight) == 24);

// The abstract plug-in class. The host calls slots 0 to 7; slots 8 to 19
// exist for the interface and answer 0.
class TVantorPlug {
  public:
    // Destroys and frees the instance.
    virtual void ReleaseInstance() = 0; // 0
    virtual TPlugValue HostCommand(Int32 Command, Int32 Index, TPlugValue Value); // 1
    virtual void HostIdle(); // 2
    virtual void SaveLoadState(IStream* Stream, bool Save) = 0; // 3
    virtual void GetItemName(Int32 Section, Int32 Index, Int32 Value, char* Buffer) = 0; // 4
    virtual TPlugValue HandleEvent(Int32 Event, TPlugValue Value); // 5
    virtual Int32 AccessParam(Int32 Index, Int32 Value, Int32 Flags) = 0; // 6
    // Audio thread: interleaved stereo 32-bit float.
    virtual void RenderEffect(const Single* Source, Single* Dest, Int32 Frames) = 0; // 7
    virtual TPlugValue Slot8();
    virtual TPlugValue Slot9();
    virtual TPlugValue Slot10();
    virtual TPlugValue Slot11();
    virtual TPlugValue Slot12();
    virtual TPlugValue Slot13();
    virtual TPlugValue Slot14();
    virtual TPlugValue Slot15();
    virtual TPlugValue Slot16();
    virtual TPlugValue Slot17();
    virtual TPlugValue Slot18();
    virtual TPlugValue Slot19();

    TPlugTag FHostTag = 0; // +8
    const TPlugInfoRecord* FInfo = nullptr; // +16
    TPlugWindow FEditorHandle = 0; // +24: the settings panel's window
    Byte FHostFields[136] = {}; // +32: left zero

  protected:
    TVantorPlug() = default;
    ~TVantorPlug() = default;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(TVantorPlug, FHostTag) == 8);
static_assert(offsetof(TVantorPlug, FInfo) == 16);
static_assert(offsetof(TVantorPlug, FEditorHandle) == 24);
static_assert(offsetof(TVantorPlug, FHostFields) == 32);
static_assert(sizeof(TVantorPlug) == 168);
static_assert(offsetof(TPlugHost, AppWindow) == 8);
#pragma GCC diagnostic pop

// The plug-in's info record, shared by all instances.
extern const TPlugInfoRecord PlugInfo;
