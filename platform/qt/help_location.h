// The base address of the help page: the configured one, else the copy of
// the page installed with the application, so that help works offline.
#pragma once

#include <string>

namespace platform::qt {

// Always ends with "/"; the page's name follows it.
std::string helpBaseUrl();

}  // namespace platform::qt
