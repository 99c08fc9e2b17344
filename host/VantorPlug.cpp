// portable: the base operations of the abstract plug-in class and the info
// record.
#include "VantorPlug.h"

namespace {
const char ProductName[] = "Lumacrest";
} // namespace

const TPlugInfoRecord PlugInfo = {1, ProductName, ProductName, 0x00400000, 1, {0, 0, 0}, {}};

TPlugValue TVantorPlug::HostCommand(Int32, Int32, TPlugValue) { return 0; }
void TVantorPlug::HostIdle() {}
TPlugValue TVantorPlug::HandleEvent(Int32, TPlugValue) { return 0; }
// Operations of the interface that this effect does not implement.
TPlugValue TVantorPlug::Slot8() { return 0; }
TPlugValue TVantorPlug::Slot9() { return 0; }
TPlugValue TVantorPlug::Slot10() { return 0; }
TPlugValue TVantorPlug::Slot11() { return 0; }
TPlugValue TVantorPlug::Slot12() { return 0; }
TPlugValue TVantorPlug::Slot13() { return 0; }
TPlugValue TVantorPlug::Slot14() { return 0; }
TPlugValue TVantorPlug::Slot15() { return 0; }
TPlugValue TVantorPlug::Slot16() { return 0; }
TPlugValue TVantorPlug::Slot17() { return 0; }
TPlugValue TVantorPlug::Slot18() { return 0; }
TPlugValue TVantorPlug::Slot19() { return 0; }
