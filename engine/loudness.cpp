#include "engine/loudness.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

// Integrated loudness and the sample peak. The histogram keeps the gating
// blocks in 1000 counters of 0.1 LU each: the memory of a measure does not
// grow with the length of its audio, which matters for an album of many
// long files kept until its last one has ended.
constexpr int kMode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM;

// The lowest rate the library takes. An ended state is switched to it: its
// blocks stay, its buffers for 400 ms of audio (and the peak interpolator's)
// shrink to almost nothing.
constexpr unsigned long kEndedRate = 16;

template <typename T>
const T *interleave(std::vector<T> &out, const uint8_t *data, size_t plane_bytes, int channels, int samples) {
    out.resize(static_cast<size_t>(channels) * static_cast<size_t>(samples));
    for (int c = 0; c < channels; ++c) {
        const T *plane = reinterpret_cast<const T *>(data + static_cast<size_t>(c) * plane_bytes);
        T *to = out.data() + c;
        for (int i = 0; i < samples; ++i, to += channels) *to = plane[i];
    }
    return out.data();
}

double state_peak(ebur128_state *state) {
    double peak = 0;
    for (unsigned c = 0; c < state->channels; ++c) {
        double channel = 0;
        if (ebur128_sample_peak(state, c, &channel) == EBUR128_SUCCESS) peak = std::max(peak, channel);
    }
    return peak;
}

}  // namespace

void LoudnessMeasure::StateDeleter::operator()(ebur128_state *state) const { ebur128_destroy(&state); }

LoudnessMeasure::LoudnessMeasure() = default;
LoudnessMeasure::~LoudnessMeasure() = default;
LoudnessMeasure::LoudnessMeasure(LoudnessMeasure &&) noexcept = default;
LoudnessMeasure &LoudnessMeasure::operator=(LoudnessMeasure &&) noexcept = default;

bool LoudnessMeasure::start(int channels, int sample_rate) {
    finish();
    if (broken_ || channels <= 0 || sample_rate <= 0) {
        broken_ = true;
        return false;
    }
    StatePtr state(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sample_rate), kMode));
    if (state == nullptr) {
        broken_ = true;
        return false;
    }
    states_.push_back(std::move(state));
    measuring_ = true;
    return true;
}

void LoudnessMeasure::add(const uint8_t *data, AVSampleFormat format, size_t plane_bytes, int samples) {
    if (!measuring_ || broken_ || samples <= 0) return;
    ebur128_state *state = states_.back().get();
    const int channels = static_cast<int>(state->channels);
    const size_t frames = static_cast<size_t>(samples);
    int result = EBUR128_SUCCESS;
    switch (format) {
    case AV_SAMPLE_FMT_S16:
        result = ebur128_add_frames_short(state, reinterpret_cast<const short *>(data), frames);
        break;
    case AV_SAMPLE_FMT_S16P:
        result = ebur128_add_frames_short(state, interleave(s16_, data, plane_bytes, channels, samples), frames);
        break;
    case AV_SAMPLE_FMT_S32:
        result = ebur128_add_frames_int(state, reinterpret_cast<const int *>(data), frames);
        break;
    case AV_SAMPLE_FMT_S32P:
        result = ebur128_add_frames_int(state, interleave(s32_, data, plane_bytes, channels, samples), frames);
        break;
    case AV_SAMPLE_FMT_FLT:
        result = ebur128_add_frames_float(state, reinterpret_cast<const float *>(data), frames);
        break;
    case AV_SAMPLE_FMT_FLTP:
        result = ebur128_add_frames_float(state, interleave(flt_, data, plane_bytes, channels, samples), frames);
        break;
    default: result = EBUR128_ERROR_INVALID_MODE;
    }
    if (result != EBUR128_SUCCESS) broken_ = true;
}

void LoudnessMeasure::finish() {
    if (!measuring_) return;
    measuring_ = false;
    ebur128_state *state = states_.back().get();
    ended_peak_ = std::max(ended_peak_, state_peak(state));
    // The partial block at the end is dropped either way (it is not a whole
    // 400 ms block); the library keeps the finished ones.
    if (ebur128_change_parameters(state, state->channels, kEndedRate) == EBUR128_ERROR_NOMEM) broken_ = true;
    s16_ = {};
    s32_ = {};
    flt_ = {};
}

void LoudnessMeasure::merge(LoudnessMeasure &&other) {
    if (&other == this) return;
    other.finish();
    finish();
    broken_ = broken_ || other.broken_;
    ended_peak_ = std::max(ended_peak_, other.ended_peak_);
    for (StatePtr &state : other.states_) states_.push_back(std::move(state));
    other.states_.clear();
}

bool LoudnessMeasure::usable() const { return !broken_ && !states_.empty(); }

double LoudnessMeasure::integrated_lufs() const {
    if (states_.empty()) return -HUGE_VAL;
    std::vector<ebur128_state *> all;
    all.reserve(states_.size());
    for (const StatePtr &state : states_) all.push_back(state.get());
    double lufs = -HUGE_VAL;
    if (ebur128_loudness_global_multiple(all.data(), all.size(), &lufs) != EBUR128_SUCCESS) return -HUGE_VAL;
    return lufs;
}

double LoudnessMeasure::sample_peak() const {
    double peak = ended_peak_;
    if (measuring_) peak = std::max(peak, state_peak(states_.back().get()));
    return peak;
}

ReplayGainValues replaygain_values(const LoudnessMeasure &measure) {
    ReplayGainValues values;
    const double lufs = measure.integrated_lufs();
    values.gain_db = std::isfinite(lufs) ? kReplayGainReferenceLufs - lufs : 0.0;
    values.peak = measure.sample_peak();
    return values;
}

namespace {

// Fixed decimals whatever the process's locale (a window program runs in
// the user's, where the decimal separator may be a comma), and no "-0.00"
// for a value that rounds to zero.
std::string fixed(double value, int decimals, const char *suffix) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string out = error == std::errc() ? std::string(text, end) : std::string("0");
    if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out + suffix;
}

}  // namespace

std::string replaygain_gain_text(double gain_db) { return fixed(gain_db, 2, " dB"); }

std::string replaygain_peak_text(double peak) { return fixed(peak, 6, ""); }

double replaygain_text_value(const std::string &text) {
    double value = NAN;
    (void)std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
