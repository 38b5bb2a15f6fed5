/*
 * Writes a source's record as one line of text, reads it back, and collects what goes into it. The
 * fingerprint of a file gives size, time and hash, and the settings text gives the word for how
 * the output is made; both are stored in a SourceRecord that the text functions convert. Reading
 * an output goes the other way, from the MP3's tag through the parser. Writer and parser must
 * agree on the order of the fields, and no field but the source may hold a space, since a space
 * ends each of them.
 */
#include "engine/source_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "engine/ffmpeg_handles.h"

extern "C" {
#include <libavutil/hash.h>
}

namespace {

// The closing space is part of the match, so a text that begins "mp3mill-source 12 " is not taken
// for this format.
constexpr std::string_view kTextStart = "mp3mill-source 1 ";

// Takes the whole text or nothing: "12x", " 12", an empty text and a value beyond 64 bits all give
// nullopt. A minus sign is accepted, so callers check the range themselves.
std::optional<int64_t> number(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A source named relative to its folder: not absolute, no empty, "." or ".."
// component, no control bytes.
bool plausible_source(std::string_view source) {
    if (source.empty() || source.front() == '/') return false;
    for (const char c : source)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    std::size_t start = 0;
    // Runs once more when start equals the size, which catches a trailing slash: for "a/" the
    // second pass starts at 2, finds an empty component and refuses the name.
    while (start <= source.size()) {
        std::size_t end = source.find('/', start);
        if (end == std::string_view::npos) end = source.size();
        const std::string_view part = source.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

struct HashDeleter {
    void operator()(AVHashContext *ctx) const { av_hash_freep(&ctx); }
};

}  // namespace

std::string source_record_text(const SourceRecord &record) {
    const int64_t seconds = record.mtime_ns / 1000000000, nanos = record.mtime_ns % 1000000000;
    char mtime[48];
    // The nanoseconds are padded to nine digits: 1500000000 becomes "1.500000000", and 1000000005
    // becomes "1.000000005".
    std::snprintf(mtime, sizeof mtime, "%lld.%09lld", static_cast<long long>(seconds), static_cast<long long>(nanos));
    return std::string(kTextStart) + "size=" + std::to_string(record.size) + " mtime=" + mtime +
           " hash=" + (record.hash.empty() ? "-" : record.hash) + " settings=" + record.settings +
           " source=" + record.source;
}

std::optional<SourceRecord> parse_source_record(std::string_view text) {
    if (text.substr(0, kTextStart.size()) != kTextStart) return std::nullopt;
    text.remove_prefix(kTextStart.size());
    SourceRecord record;
    const std::string_view fields[] = {"size=", "mtime=", "hash=", "settings="};
    for (const std::string_view field : fields) {
        const std::size_t space = text.find(' ');
        // A matching field name holds no space, so the space found lies behind it and the length
        // taken below cannot wrap around.
        if (space == std::string_view::npos || text.substr(0, field.size()) != field) return std::nullopt;
        const std::string_view value = text.substr(field.size(), space - field.size());
        text.remove_prefix(space + 1);
        if (field == "size=") {
            const auto size = number(value);
            if (!size || *size < 0) return std::nullopt;
            record.size = *size;
        } else if (field == "mtime=") {
            const std::size_t dot = value.find('.');
            const auto seconds = number(value.substr(0, dot));
            // The part after the dot is a count of nanoseconds, not a decimal fraction: "1.5"
            // means one second and 5 ns. Without a dot the count is 0.
            const auto nanos = dot == std::string_view::npos ? std::optional<int64_t>(0) : number(value.substr(dot + 1));
            if (!seconds || !nanos || *nanos < 0 || *nanos > 999999999) return std::nullopt;
            record.mtime_ns = *seconds * 1000000000 + *nanos;
        } else if (field == "hash=") {
            // The writer's "-" for a hash not taken leaves the field empty, which same_content
            // never accepts as equal.
            if (value != "-") record.hash = std::string(value);
        } else {
            record.settings = std::string(value);
        }
    }
    if (text.substr(0, 7) != "source=") return std::nullopt;
    record.source = std::string(text.substr(7));
    if (!plausible_source(record.source)) return std::nullopt;
    return record;
}

// Leaves source and settings as they were. When the reading fails after the fstat, size and
// mtime_ns are already replaced and the hash is empty, so a false result means the record is not
// to be used.
bool read_source_fingerprint(const char *path, bool with_hash, SourceRecord &into) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool read_ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (read_ok) {
        into.size = static_cast<int64_t>(st.st_size);
        into.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // Drops a hash left from an earlier use of the record, which would otherwise stand beside
        // the new size and time.
        into.hash.clear();
    }
    if (read_ok && with_hash) {
        AVHashContext *opened = nullptr;
        read_ok = av_hash_alloc(&opened, "murmur3") == 0;
        const std::unique_ptr<AVHashContext, HashDeleter> hash(opened);
        if (read_ok) {
            av_hash_init(hash.get());
            // On the stack: a block of the heap this large would be mapped
            // afresh (and its pages faulted in) for every file.
            uint8_t buffer[64 * 1024];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) read_ok = false;
                if (n <= 0) break;
                av_hash_update(hash.get(), buffer, static_cast<size_t>(n));
            }
            if (read_ok) {
                // Two hex digits for each byte of the largest hash, and the closing zero.
                char hex[2 * AV_HASH_MAX_SIZE + 1];
                av_hash_final_hex(hash.get(), reinterpret_cast<uint8_t *>(hex), sizeof hex);
                into.hash = std::string("murmur3:") + hex;
            }
        }
    }
    ::close(fd);
    return read_ok;
}

std::optional<SourceRecord> read_output_record(const char *path) {
    // Opened as MP3 without probing: only the ID3v2 tag and the first frame
    // header are read.
    AVFormatContext *opened = nullptr;
    if (open_source_file(&opened, path, av_find_input_format("mp3"), nullptr) != FAILURE_NONE) return std::nullopt;
    const ffmpeg::InputPtr input(opened);
    // The entry belongs to the input's metadata, so it is parsed while the input is still open;
    // the record returned holds its own copies.
    const AVDictionaryEntry *tag = av_dict_get(input->metadata, kSourceRecordKey, nullptr, 0);
    if (tag == nullptr) return std::nullopt;
    return parse_source_record(tag->value);
}

// An encoded output gives, for example, "cbr192000/44100Hz/2ch/basictags/id3v2.3"; a copied one
// gives "copy:cbr192000/basictags/id3v2.3", without sample rate and channels. Records are compared
// by this text, so a changed spelling or order makes it differ from those already written into
// files.
std::string output_settings_text(const BatchSettings &settings, bool copy_audio, const SourceSpan &span) {
    const std::string rate = settings.rate_control == RateControl::VariableQuality
                                 ? "vbr" + std::to_string(settings.vbr_quality)
                                 : "cbr" + std::to_string(settings.bit_rate);
    // A copy is made because the source was at most the rate asked for: a
    // lower rate asked for later may have it converted instead.
    std::string text = copy_audio ? "copy:" + rate
                                  : rate + "/" + std::to_string(settings.sample_rate) + "Hz/" +
                                        std::to_string(settings.channels) + "ch";
    text += settings.tag_mode == TagMode::AllTagsAndCover ? "/alltags" : "/basictags";
    text += settings.id3_version == Id3Version::V2_3 ? "/id3v2.3" : "/id3v2.4";
    if (settings.replaygain) text += "/replaygain";
    // A part of a source (a track of a disc image) is another output of it.
    if (!span.whole())
        text += "/span" + std::to_string(span.start) + "-" + std::to_string(span.end) + "@" + std::to_string(span.rate);
    return text;
}
