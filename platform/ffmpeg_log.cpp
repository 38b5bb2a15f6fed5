#include "platform/ffmpeg_log.h"

#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace platform {

namespace {

std::atomic<FfmpegLogSink> sink_{nullptr};

void toSystemLog(const char *line) { syslog(LOG_ERR, "%s", line); }

void forward(void *context, int level, const char *format, va_list args) {
    // Lower levels are the more severe ones.
    if (level > AV_LOG_ERROR) return;
    // FFmpeg may build one line from several calls; each thread keeps the
    // part it has not ended yet, and whether the next part starts a line
    // (which gets the "[name @ address]" prefix).
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    const int length = av_log_format_line2(context, level, format, args, piece, sizeof piece, &printPrefix);
    if (length < 0) return;
    pending += piece;
    // A piece cut at the buffer's end ends its line there.
    if (length >= static_cast<int>(sizeof piece)) {
        pending += '\n';
        printPrefix = 1;
    }
    const FfmpegLogSink sink = sink_.load();
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line.find_first_not_of(" \t\r") != std::string::npos) sink(line.c_str());
    }
}

}  // namespace

void routeFfmpegLog(FfmpegLogSink sink) {
    sink_.store(sink != nullptr ? sink : toSystemLog);
    // Messages below errors are not even formatted.
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(forward);
}

}  // namespace platform
