// portable: binds the primitive entries for the foundation's tests, which
// cannot reach the binding of the layer above.
#pragma once

namespace lctest {
// The stand-in library from the shared folder (natively its sanitizer-built
// module), every entry it exports.
void BindPrimitives();
} // namespace lctest
