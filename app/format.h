// printf-style formatting into a std::string, for log lines and labels.
#pragma once

#include <string>

namespace app {

[[gnu::format(printf, 1, 2)]] std::string format(const char *fmt, ...);

}  // namespace app
