// portable: libFuzzer target of the settings-block reader (tools/fuzz-stateblock
// builds and runs it natively with clang). A block that reads must re-save
// into one that reads back to the same bytes.
#include <cstdlib>
#include <cstring>

#include "StateBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const Byte* Data, size_t Size) {
    TMemoryStateSource src(Data, Size);
    TStateBlock b;
    if (!ReadStateBlock(src, b)) return 0;
    if (b.Settings.ViewMode < 0 || b.Settings.ViewMode > 3) std::abort();
    const std::vector<Byte> out = WriteStateBlock(b);
    TMemoryStateSource again(out.data(), out.size());
    TStateBlock back;
    if (!ReadStateBlock(again, back) || WriteStateBlock(back) != out) std::abort();
    return 0;
}
