// The settings of a batch: what every entry is converted to and how the
// batch is planned and run. One type for everything that chooses them (the
// window's sliders and preferences, the command line) and for the engine's
// set-up, which copies the part it reads into the record's int fields
// (convert_batch_setup, the only place that does).
//
// This header is the engine's one header without FFmpeg, so that the
// platform's preferences interface can use the type too.
//
// Adding an option: a field below with its default (the behaviour without
// the option), an enum beside it when it is a choice among named values,
// and the code that reads it; the preferences keep it between runs in
// app/preferences.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

// Which of the source's tags an output gets.
enum class TagMode : int32_t {
    TitleArtistAlbum = 0,  // title, artist and album
    AllTagsAndCover = 1,   // every tag, and the cover picture
};

// The ID3v2 version of an MP3's tag (the value is the minor version, as the
// record holds it).
enum class Id3Version : int32_t {
    V2_4 = 4,
    V2_3 = 3,
};

// How the encoder spends bits.
enum class RateControl : int32_t {
    ConstantBitRate = 0,  // BatchSettings::bit_rate
    VariableQuality = 1,  // BatchSettings::vbr_quality
};

// The constant bit rates (kbit/s) on offer, lowest first: the window's
// sliders stop at them and the command line's -b takes one of them.
inline constexpr std::array<int32_t, 9> kBitRatesKbps = {32, 48, 64, 96, 128, 160, 192, 256, 320};
inline constexpr int32_t kDefaultBitRate = 320000;  // bit/s

// Whether bit_rate (bit/s) is one of kBitRatesKbps.
constexpr bool isOfferedBitRate(int64_t bitRate) {
    return std::any_of(kBitRatesKbps.begin(), kBitRatesKbps.end(),
                       [bitRate](int32_t kbps) { return int64_t{kbps} * 1000 == bitRate; });
}

// LAME's variable quality scale: V0 is the best.
inline constexpr int32_t kBestVbrQuality = 0;
inline constexpr int32_t kLowestVbrQuality = 9;

// The typical bit rate (kbit/s) of LAME's variable quality level V0..V9, as
// LAME documents it for music; 0 outside the scale.
inline constexpr std::array<int32_t, 10> kTypicalVbrKbps = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};
constexpr int32_t typicalVbrKbps(int32_t quality) {
    return quality >= 0 && quality < static_cast<int32_t>(kTypicalVbrKbps.size()) ? kTypicalVbrKbps[quality] : 0;
}

// worker_count for one entry per CPU this process may run on.
inline constexpr int32_t kAutomaticWorkerCount = 0;

// What happens when an input's output exists already.
enum class ExistingOutput : int32_t {
    NewName = 0,  // the output takes a free numbered name
    Skip = 1,     // the input is not converted when its output name exists
    Update = 2,   // our output of the source is kept when up to date, else replaced
};

// How an input's source is compared with the state its output records.
enum class SourceCompare : int32_t {
    SizeAndTime = 0,  // size and modification time
    Content = 1,      // size and content hash
};

// Name patterns ready to choose beside one of the user's own.
inline constexpr std::array<const char *, 3> kReadyNamePatterns = {
    "{artist} - {title}", "{albumartist}/{album}/{track:02} {title}", "{track:02} {title}"};

struct BatchSettings {
    // --- The output format, fixed by the application (tests vary it) ---
    int32_t codec_id = 86017;  // AV_CODEC_ID_MP3 (checked where FFmpeg is seen)
    int32_t sample_rate = 44100;
    int32_t channels = 2;

    // --- Encoding ---
    RateControl rate_control = RateControl::ConstantBitRate;
    int32_t bit_rate = kDefaultBitRate;     // bit/s, for a constant bit rate
    int32_t vbr_quality = kBestVbrQuality;  // kBestVbrQuality .. kLowestVbrQuality

    // --- Tags ---
    TagMode tag_mode = TagMode::TitleArtistAlbum;
    Id3Version id3_version = Id3Version::V2_4;
    // Loudness tags: ReplayGain 2.0 track values in every MP3, and album
    // values in the MP3s of every album (BatchEntry::album).
    bool replaygain = false;

    // --- Running the batch ---
    // Entries converted at once: kAutomaticWorkerCount, or 1 .. N (never
    // more than entries).
    int32_t worker_count = kAutomaticWorkerCount;

    // --- Planning the outputs (read before the engine runs) ---
    // D/sub/x.flac of an added folder D goes to OUT/D/sub/x.mp3, not OUT/x.mp3.
    bool keep_folder_structure = false;
    ExistingOutput existing_output = ExistingOutput::NewName;
    SourceCompare source_compare = SourceCompare::SizeAndTime;
    // An MP3 source is copied frame for frame (no second generation of
    // loss) unless it is above the rate asked for.
    bool copy_mp3_sources = false;
    // The outputs' names from the sources' tags ("{artist} - {title}", see
    // joblist/name_pattern.h); "": named after the source file.
    std::string name_pattern;
    // Names that FAT, exFAT and NTFS take, on every file system (they are
    // used anyway where the output folder is on one of those).
    bool portable_names = false;

    bool operator==(const BatchSettings &) const = default;
};
