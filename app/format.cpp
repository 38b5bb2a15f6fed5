/*
 * Builds texts from printf patterns and from localized patterns, whose placeholders are either %@
 * or numbered %1 to %9.
 */
#include "app/format.h"

#include <vector>

#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace app {

std::string format(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // Measures first, on a copy, because vsnprintf uses up the argument list. An error or empty
    // result gives an empty string.
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // The extra byte is the string's own terminator.
        std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    }
    va_end(args);
    return text;
}

}  // namespace app

namespace app {

std::string fillPlaceholder(const std::string &pattern, const std::string &value) {
    static constexpr std::string_view kPlaceholder = "%@";
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = pattern.find(kPlaceholder); at != std::string::npos;
         at = pattern.find(kPlaceholder, from)) {
        text.append(pattern, from, at - from);
        text += value;
        // Continues behind the placeholder in the pattern, so a %@ inside the value stays as it
        // is.
        from = at + kPlaceholder.size();
    }
    text.append(pattern, from);
    return text;
}

std::string fillPlaceholders(const std::string &text, std::initializer_list<std::string> values) {
    const std::vector<std::string> args(values);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(text[i + 1] - '1');
            // A number without a value stays in the text: %3 with two values remains %3. Only one
            // digit is read, so %12 is %1 followed by a 2.
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace app
