// portable: binds the primitive entries for the foundation's tests, which
// cannot reach the binding of the layer above.
#pragma once

namespace lctest {
// Under Windows the stand-in library from the shared folder; natively small
// in-process versions of the memory entries.
void BindPrimitives();
} // namespace lctest
