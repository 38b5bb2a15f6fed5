// The help page: its name, and its address under a base address (the
// application's only setting).
#pragma once

#include <string>

namespace platform {

inline constexpr const char *kHelpPage = "how-to-convert-mp3.html";

// The base address ending with "/", so that a page's name can follow it;
// an empty one stays empty.
inline std::string withClosingSlash(std::string base) {
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

inline std::string helpPageUrl(const std::string &base) { return withClosingSlash(base) + kHelpPage; }

}  // namespace platform
