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

// The page under base, or, for a language other than the first (English),
// under base/<language>/.
inline std::string helpPageUrl(const std::string &base, const std::string &language = "") {
    return withClosingSlash(base) + (language.empty() ? "" : language + "/") + kHelpPage;
}

}  // namespace platform
