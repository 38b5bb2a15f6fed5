#include "joblist/mp3_copy.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace joblist {

bool copiesMp3Source(const BatchSettings &settings, const ProbedFile &source) {
    if (!settings.copy_mp3_sources || source.codecId != AV_CODEC_ID_MP3 || source.bitRate <= 0) return false;
    const int64_t asked = settings.rate_control == RateControl::VariableQuality
                              ? int64_t{typicalVbrKbps(settings.vbr_quality)} * 1000
                              : settings.bit_rate;
    return source.bitRate <= asked;
}

}  // namespace joblist
