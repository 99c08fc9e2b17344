// portable: binds the primitive library's entries for a test program.
#pragma once

// Loads the stand-in library (natively: its sanitizer-built module) and
// fills every entry variable it exports. True when the library was found.
bool BindIppForTests();
