// The conversion options: the two quality views and the delete-source flag.
#include <array>
#include <optional>
#include <utility>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "app/preferences.h"
#include "app/text_keys.h"
#include "engine/batch_settings.h"

namespace app {

namespace {

using Stop = std::pair<long, uint64_t>;  // slider position, bit rate (bit/s)

// The last N of the offered bit rates, spread evenly over the slider's
// 0..100 (positions truncated): the second view offers them all, the first
// the four highest.
template <std::size_t N>
constexpr std::array<Stop, N> stopsOfHighest() {
    // At least two stops are needed because N - 1 is a divisor below, and N may not exceed the
    // table, or the start index size() - N would wrap round.
    static_assert(N >= 2 && N <= kBitRatesKbps.size());
    std::array<Stop, N> stops{};
    // For N = 4 the positions are 0, 33, 66 and 100. The multiplication comes before the division,
    // as i / (N - 1) alone would give 0 for every stop but the last.
    for (std::size_t i = 0; i < N; ++i)
        stops[i] = {static_cast<long>(i * 100 / (N - 1)),
                    static_cast<uint64_t>(kBitRatesKbps[kBitRatesKbps.size() - N + i]) * 1000};
    return stops;
}

constexpr std::array<Stop, 4> kFirstViewStops = stopsOfHighest<4>();
constexpr std::array<Stop, kBitRatesKbps.size()> kSecondViewStops = stopsOfHighest<kBitRatesKbps.size()>();
// Checked at compile time because positions are later compared for equality: 100 / 3 must truncate
// to 33 and 100 / 8 to 12.
static_assert(kFirstViewStops[1] == Stop{33, 192000} && kSecondViewStops[1] == Stop{12, 48000});

// A position off the table keeps the current bit rate.
template <std::size_t N>
uint64_t bitRateAt(const std::array<Stop, N> &stops, long position, uint64_t current) {
    // Only an exact match counts: in the first view 33 gives 192000, while 34 matches no stop and
    // returns current.
    for (const auto &[stop, rate] : stops)
        if (stop == position) return rate;
    return current;
}

template <std::size_t N>
std::optional<long> positionOf(const std::array<Stop, N> &stops, uint64_t rate) {
    // The reverse lookup, used when restoring. A rate the view does not offer gives no position,
    // as 48000 does in the first view.
    for (const auto &[stop, stopRate] : stops)
        if (stopRate == rate) return stop;
    return std::nullopt;
}

}  // namespace

// Called by restoreSettings once awakeFromNib has put the first quality view in place and set the
// default rate. Any view number but 2 counts as the first, which needs no swap. A rate without a
// stop in the chosen view changes nothing, so view, slider and rate never disagree.
void MainWindowController::restoreQuality(int32_t view, uint64_t bitRate) {
    if (view == 2) {
        if (const std::optional<long> position = positionOf(kSecondViewStops, bitRate)) {
            outlets.mCurQualityView->replaceSubview(outlets.mFirstQualityView, outlets.mSecondQualityView);
            secondQualityShown_ = true;
            outlets.mSlider2->setIntegerValue(*position);
            mSamplerate_ = bitRate;
        }
    } else if (const std::optional<long> position = positionOf(kFirstViewStops, bitRate)) {
        outlets.mSlider1->setIntegerValue(*position);
        mSamplerate_ = bitRate;
    }
}

void MainWindowController::action_quality_slider1(platform::Slider *slider) {
    const long position = slider->integerValue();
    // The current rate goes in as the fallback, so the value logged and kept is a valid one even
    // when the position matches no stop.
    mSamplerate_ = bitRateAt(kFirstViewStops, position, mSamplerate_);
    log(format("quality 1:%ld samplerate:%lu", position, static_cast<unsigned long>(mSamplerate_)));
    keepQuality();
}

void MainWindowController::action_quality_slider(platform::Slider *slider) {
    const long position = slider->integerValue();
    mSamplerate_ = bitRateAt(kSecondViewStops, position, mSamplerate_);
    log(format("quality 2:%ld samplerate:%lu", position, static_cast<unsigned long>(mSamplerate_)));
    keepQuality();
}

void MainWindowController::action_red_click() {
    outlets.mSlider2->setIntegerValue(100);
    mSamplerate_ = kDefaultBitRate;
    outlets.mCurQualityView->replaceSubview(outlets.mFirstQualityView, outlets.mSecondQualityView);
    // Must be set before keepQuality, which derives the stored view number from this flag.
    secondQualityShown_ = true;
    keepQuality();
}

void MainWindowController::action_green_click() {
    outlets.mSlider1->setIntegerValue(100);
    mSamplerate_ = kDefaultBitRate;
    outlets.mCurQualityView->replaceSubview(outlets.mSecondQualityView, outlets.mFirstQualityView);
    // Cleared before keepQuality for the same reason: the stored view becomes "1", and the next
    // start stays on the first view.
    secondQualityShown_ = false;
    keepQuality();
}

void MainWindowController::action_trash_files(platform::CheckBox *checkBox) {
    // Any state other than on counts as off. Neither keepQuality nor keepPreferences stores this
    // choice.
    needTrash_ = checkBox->state() == platform::CheckStateOn ? 1 : 0;
}

QualityPanelText MainWindowController::qualityPanelText() const {
    QualityPanelText text;
    // While the preferences choose variable quality, its level stands in
    // place of the bit rate, and the sliders rest.
    if (preferences_.rate_control == RateControl::VariableQuality) {
        text.title = localizedText(text::kQualityTitleVbr);
        // The order of the values matters: the level fills %1 and its typical kbit/s fills %2.
        text.rate = fillPlaceholders(localizedText(text::kVbrLevel),
                                     {std::to_string(preferences_.vbr_quality),
                                      std::to_string(typicalVbrKbps(preferences_.vbr_quality))});
        text.slidersEnabled = false;
        return text;
    }
    text.title = localizedText(text::kQualityTitle);
    // The rate is held in bit/s and shown in kbit/s, so 192000 reads as 192. Variable quality
    // leaves mSamplerate_ untouched, so the same rate shows again after switching back.
    text.rate = fillPlaceholders(localizedText(text::kQualityRate), {std::to_string(mSamplerate_ / 1000)});
    return text;
}

}  // namespace app
