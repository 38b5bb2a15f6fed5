// An MP3 source copied frame for frame into the output instead of being
// decoded and encoded again: no second generation of loss. The output gets
// its tags and its record like any other. Private to the engine.
#pragma once

#include <functional>

#include "engine/conversion_entry.h"

// The output's audio stream with the source's MP3 parameters; no encoder.
bool open_stream_copy(ConversionEntry &entry);

// Copies every audio packet of the input to the output until the input ends,
// fails to read or a stop is requested, reporting the percentage on the way,
// then finalises the output.
void copy_entry_packets(ConversionEntry &entry, const std::function<void(int32_t percent)> &report);
