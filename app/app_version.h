// The program's version, for its version resource and for the about box
// when the running file's version cannot be read. Usable from resource scripts.
#pragma once

#define WENDREL_VERSION_NUMBERS 0, 1, 0, 0
#define WENDREL_VERSION_TEXT "0.1.0.0"
