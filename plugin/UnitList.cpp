#include "UnitList.h"

#include "DSP_IPP.h"

namespace {
struct TUnit {
    const char* Name;
    void (*Init)();
    void (*Fini)();
};

// Link order: each unit's initialisation may rely on every unit above it.
const TUnit Units[] = {
    {"DSP_IPP", InitDSP_IPP, DoneDSP_IPP},
};
constexpr int UnitCount = sizeof(Units) / sizeof(Units[0]);
int Initialised = 0;
} // namespace

void RunUnitInitialisations() {
    for (; Initialised < UnitCount; ++Initialised)
        if (Units[Initialised].Init) Units[Initialised].Init();
}

void RunUnitFinalisations() {
    while (Initialised > 0) {
        --Initialised;
        if (Units[Initialised].Fini) Units[Initialised].Fini();
    }
}
