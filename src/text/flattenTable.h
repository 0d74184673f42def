// Latin-1 spelled in plain ASCII: what --flatten-iso writes for each byte
// from 0xA0 up, and what LaTeX falls back on where it has no form of its own.
#pragma once

namespace quirn {

// ASCII replacement texts for the bytes 0xA0 to 0xFF.
extern const char* const flattenISO[96];

}  // namespace quirn
