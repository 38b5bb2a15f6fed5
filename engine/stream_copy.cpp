/*
 * Passes MP3 packets from input to output unchanged except for stream index, timestamps and file
 * position. open_stream_copy sets up the output stream, and copy_entry_packets then moves the
 * packets and finishes the output on every path, including failure and stop.
 */
#include "engine/stream_copy.h"

extern "C" {
#include <libavutil/mathematics.h>
}

bool open_stream_copy(ConversionEntry &entry) {
    const AVStream *source = entry.input_context->streams[entry.audio_stream_index];
    if (source->codecpar->codec_id != AV_CODEC_ID_MP3) return false;
    AVStream *stream = entry.output_stream;
    if (avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0) return false;
    // A tag belongs to the source's container; zero lets the output's muxer choose its own.
    stream->codecpar->codec_tag = 0;
    // Only a request: the muxer may settle on another time base when the header is written, hence
    // the rescaling of each packet later.
    stream->time_base = source->time_base;
    return true;
}

void copy_entry_packets(ConversionEntry &entry, const std::function<void(int32_t)> &report) {
    entry.input_packet.reset(av_packet_alloc());
    if (entry.input_packet == nullptr) {
        entry.fail(FAILURE_OUT_OF_MEMORY);
        finish_entry_output(entry);
        return;
    }
    AVFormatContext *input = entry.input_context.get();
    AVFormatContext *output = entry.output_context.get();
    const AVRational from = input->streams[entry.audio_stream_index]->time_base;
    AVPacket *packet = entry.input_packet.get();
    bool stopped = false;
    int read = av_read_frame(input, packet);
    for (; read >= 0; read = av_read_frame(input, packet)) {
        if (entry.stopping()) {
            stopped = true;
            break;
        }
        // Uses the position of the last packet copied, so the report trails by one packet.
        report(progress_from_position(entry.position_seconds, entry.duration_us));
        if (packet->stream_index != entry.audio_stream_index) {
            av_packet_unref(packet);
            continue;
        }
        packet->stream_index = entry.output_stream->index;
        av_packet_rescale_ts(packet, from, entry.output_stream->time_base);
        packet->pos = -1;
        if (packet->pts != AV_NOPTS_VALUE)
            entry.position_seconds = static_cast<double>(packet->pts) * av_q2d(entry.output_stream->time_base);
        // The interleaver takes the packet's reference.
        if (av_interleaved_write_frame(output, packet) < 0) {
            entry.fail(FAILURE_WRITE);
            break;
        }
        ++entry.audio_packets_written;
    }
    // After a stop the packet read last still holds its data.
    av_packet_unref(packet);
    // The loop also ends on a stop or a failed write, both with read >= 0; only a real read error
    // is recorded here.
    if (!stopped && !entry.failed && read < 0 && read != AVERROR_EOF) entry.fail(FAILURE_READ);
    finish_entry_output(entry);
}
