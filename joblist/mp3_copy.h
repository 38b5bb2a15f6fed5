// Whether an MP3 source is copied as it is rather than converted: with the
// copy asked for, an MP3 source at or below the rate asked for keeps its
// frames (a second encode only loses); one above it is converted, since the
// user asked for a smaller file.
#pragma once

#include "engine/batch_settings.h"
#include <cstdint>

namespace joblist {

// The rate asked for is the constant bit rate, or the variable quality's
// typical rate. A source whose rate is not known is converted.
// codecId and bitRate: the source's audio (AVCodecID, bit/s).
bool copiesMp3Source(const BatchSettings &settings, int32_t codecId, int64_t bitRate);

}  // namespace joblist
