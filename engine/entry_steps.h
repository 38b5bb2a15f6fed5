// Set-up steps of an entry that the encoding of a segment of one reuses.
// Private to the engine.
#pragma once

#include "engine/conversion_entry.h"

// Opens the encoder for the entry's output settings, its parameters taken
// from the open decoder; copies them to output_stream when there is one.
bool open_encoder(ConversionEntry &entry);

// FAILURE_NONE once the resampler (if one is needed) and the queues exist.
FailureReason open_resampler_and_queues(ConversionEntry &entry);
