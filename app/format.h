// printf-style formatting into a std::string, for log lines and labels, and
// the filling of translated format strings.
#pragma once

#include <string>

namespace app {

[[gnu::format(printf, 1, 2)]] std::string format(const char *fmt, ...);

// The pattern with every "%@" replaced by value. Translated patterns come from
// the string tables, so they are never handed to printf; value is inserted as
// it is (a "%@" inside it stays).
std::string fillPlaceholder(const std::string &pattern, const std::string &value);

// The pattern with "%1", "%2" ... replaced by the values in that order (a
// translation may place them differently); a number without a value stays.
std::string fillPlaceholders(const std::string &pattern, std::initializer_list<std::string> values);

}  // namespace app
