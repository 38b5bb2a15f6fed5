/*
 * Brings text of unknown encoding to UTF-8 by trying the surest evidence first: a byte-order mark,
 * then UTF-8 validity, then a detector's guess, and last a table that accepts any byte. textToUtf8
 * runs these steps, and a conversion that fails passes the bytes on to the next one. No failure is
 * reported to the caller, who always gets some text.
 */
#include "joblist/text_encoding.h"

#include <iconv.h>
#include <uchardet.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace joblist {

namespace {

// unique_ptr holds a pointer to a heap copy of the iconv_t, so both the descriptor and the copy
// are released here.
struct IconvCloser {
    void operator()(iconv_t *cd) const {
        iconv_close(*cd);
        delete cd;
    }
};

// bytes converted from `encoding` (an iconv name) to UTF-8; false when the
// encoding is unknown or the bytes are not valid in it.
bool convert(std::string_view bytes, const char *encoding, std::string &out) {
    const iconv_t opened = iconv_open("UTF-8", encoding);
    if (opened == reinterpret_cast<iconv_t>(-1)) return false;
    const std::unique_ptr<iconv_t, IconvCloser> cd(new iconv_t(opened));
    out.clear();
    char *in = const_cast<char *>(bytes.data());  // iconv's interface; the bytes are not written
    size_t inLeft = bytes.size();
    char buffer[4096];
    // Each round fills the buffer once, and iconv moves in and inLeft past what it has read. Empty
    // input skips the loop and succeeds with an empty out.
    while (inLeft > 0) {
        char *to = buffer;
        size_t toLeft = sizeof buffer;
        const size_t done = iconv(*cd, &in, &inLeft, &to, &toLeft);
        out.append(buffer, static_cast<size_t>(to - buffer));
        // E2BIG only means the buffer is full, so the loop goes on. A sequence that is invalid or
        // cut off at the end fails, with out left partly filled.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
}

// Windows-1252 by table: iconv refuses its five unassigned bytes, which
// become U+FFFD here.
std::string fromWindows1252(std::string_view bytes) {
    static const char16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (const unsigned char byte : bytes) {
        // Only 0x80 to 0x9F need the table; other bytes equal their code point. Byte 0x80 becomes
        // U+20AC, written below as E2 82 AC, and 0xE9 becomes C3 A9.
        const char32_t c = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Gives "" when the detector cannot be made, fails or has no answer. The name is copied before the
// detector that owns it is deleted.
std::string detectedEncoding(std::string_view bytes) {
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) return "";
    std::string name;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        if (const char *found = uchardet_get_charset(detector); found != nullptr) name = found;
    }
    uchardet_delete(detector);
    return name;
}

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

bool isValidUtf8(const std::string &bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid, and the loop below may then index
        // without a check.
        if (i + static_cast<size_t>(length) > bytes.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Refuses what the lead byte alone cannot rule out: E0 80 80 decodes to 0, below the 0x800
        // that needs three bytes, and ED A0 80 to the surrogate U+D800.
        if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

std::string textToUtf8(const std::string &bytes) {
    const std::string_view view(bytes);
    std::string out;
    if (startsWith(view, "\xEF\xBB\xBF")) return bytes.substr(3);
    // The mark is removed before converting, since an explicit LE or BE encoding would keep it as
    // a character.
    if (startsWith(view, "\xFF\xFE") && convert(view.substr(2), "UTF-16LE", out)) return out;
    if (startsWith(view, "\xFE\xFF") && convert(view.substr(2), "UTF-16BE", out)) return out;
    if (isValidUtf8(bytes)) return bytes;
    const std::string detected = detectedEncoding(view);
    // Text that reaches this line has a byte of 0x80 or above, so ASCII cannot be right.
    if (!detected.empty() && detected != "ASCII" && convert(view, detected.c_str(), out) && isValidUtf8(out))
        return out;
    return fromWindows1252(view);
}

}  // namespace joblist
