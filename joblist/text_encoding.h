// The text of a small file written by another program (a cue sheet) in
// whatever encoding that program used, as UTF-8.
#pragma once

#include <string>

namespace joblist {

// bytes as UTF-8: by its byte-order mark (UTF-8, UTF-16 LE or BE) when it
// has one, as it is when it is valid UTF-8, else from the encoding
// libuchardet detects, else from Windows-1252. The mark is dropped.
std::string textToUtf8(const std::string &bytes);

// True when bytes is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string &bytes);

}  // namespace joblist
