/*
 * Compares two rates in bit/s: the source's own and the one asked for.
 */
#include "joblist/mp3_copy.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace joblist {

bool copiesMp3Source(const BatchSettings &settings, int32_t codecId, int64_t bitRate) {
    if (!settings.copy_mp3_sources || codecId != AV_CODEC_ID_MP3 || bitRate <= 0) return false;
    // The typical rate is in kbit/s, so 190 becomes 190000 before the comparison; an equal rate is
    // copied.
    const int64_t asked = settings.rate_control == RateControl::VariableQuality
                              ? int64_t{typicalVbrKbps(settings.vbr_quality)} * 1000
                              : settings.bit_rate;
    return bitRate <= asked;
}

}  // namespace joblist
