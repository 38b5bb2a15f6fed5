// Loudness of audio by EBU R128 / ITU-R BS.1770 (libebur128), and the
// ReplayGain 2.0 values that follow from it. Private to the engine.
//
// A LoudnessMeasure is fed the samples of one stretch of audio as they pass;
// when that audio has ended it keeps only what the integration over several
// stretches needs (the gating blocks and the peak), so that the measures of
// an album's tracks, or of the parts of one output encoded apart, can be
// merged and integrated as one piece of audio, never averaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ebur128.h>

extern "C" {
#include <libavutil/samplefmt.h>
}

class LoudnessMeasure {
public:
    LoudnessMeasure();
    ~LoudnessMeasure();
    LoudnessMeasure(LoudnessMeasure &&) noexcept;
    LoudnessMeasure &operator=(LoudnessMeasure &&) noexcept;
    LoudnessMeasure(const LoudnessMeasure &) = delete;
    LoudnessMeasure &operator=(const LoudnessMeasure &) = delete;

    // Starts measuring audio with this many channels at this rate (after
    // whatever was measured and ended before). False when the measurement
    // cannot be made (no memory, a format the library refuses); the measure
    // is then unusable.
    bool start(int channels, int sample_rate);

    // Adds `samples` samples per channel in `format` at data: one plane per
    // channel plane_bytes apart when the format is planar, interleaved
    // otherwise. Formats other than 16/32-bit integer and float, and a
    // failure inside the library, make the measure unusable.
    void add(const uint8_t *data, AVSampleFormat format, size_t plane_bytes, int samples);

    // The audio started last has ended: keeps its gating blocks and peak,
    // releases the working buffers.
    void finish();

    // Takes in another measure's audio (ended or not): integrates over both
    // from now on, and the peak is the higher one. An unusable one makes
    // this one unusable too.
    void merge(LoudnessMeasure &&other);

    // Something was measured and nothing went wrong.
    bool usable() const;

    // Audio is being measured: started, and not ended yet.
    bool measuring() const { return measuring_; }

    // Integrated loudness in LUFS; -infinity when no block of the audio
    // reaches the absolute gate of -70 LUFS (silence) or nothing was measured.
    double integrated_lufs() const;

    // The highest sample magnitude (1.0 = full scale) over every channel.
    double sample_peak() const;

private:
    struct StateDeleter {
        void operator()(ebur128_state *state) const;
    };
    using StatePtr = std::unique_ptr<ebur128_state, StateDeleter>;

    std::vector<StatePtr> states_;  // the last one is fed while measuring_
    bool measuring_ = false;
    bool broken_ = false;
    double ended_peak_ = 0;         // of the states already ended
    // Planar samples laid out for the library (which takes them interleaved).
    std::vector<int16_t> s16_;
    std::vector<int32_t> s32_;
    std::vector<float> flt_;
};

// ReplayGain 2.0: the gain that brings audio to the reference of -18 LUFS,
// and the peak, as they are written into the tags.
struct ReplayGainValues {
    double gain_db = 0;
    double peak = 0;
};

inline constexpr double kReplayGainReferenceLufs = -18.0;

// The values of a measure. Audio with no block above the gate (silence)
// gets a gain of 0 dB: a player leaves it as it is.
ReplayGainValues replaygain_values(const LoudnessMeasure &measure);

// "-6.52 dB" (two decimals), and "0.988553" (six decimals).
std::string replaygain_gain_text(double gain_db);
std::string replaygain_peak_text(double peak);

// The number a text of those two begins with, read whatever the locale.
double replaygain_text_value(const std::string &text);
