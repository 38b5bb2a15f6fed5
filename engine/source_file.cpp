#include "engine/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kBufferSize = 32 * 1024;  // the size FFmpeg's own file reader uses

int fd_of(void *opaque) { return static_cast<int>(reinterpret_cast<intptr_t>(opaque)); }

int read_source(void *opaque, uint8_t *buffer, int size) {
    for (;;) {
        const ssize_t n = ::read(fd_of(opaque), buffer, static_cast<size_t>(size));
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t seek_source(void *opaque, int64_t offset, int whence) {
    const int fd = fd_of(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// A demuxer that wants a second file (a playlist's entries, a reference in
// a movie) does not get it: a source is the one file named.
int refuse_other_files(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) {
    return AVERROR(EPERM);
}

FailureReason reason_of_open(int error_number) {
    switch (error_number) {
    case ENOENT:
    case ENOTDIR: return FAILURE_INPUT_GONE;
    case EMFILE:
    case ENFILE: return FAILURE_TOO_MANY_OPEN_FILES;
    case ENOMEM: return FAILURE_OUT_OF_MEMORY;
    case ENAMETOOLONG: return FAILURE_PATH_TOO_LONG;
    default: return FAILURE_OPEN_INPUT;
    }
}

// What the file at st is not, for a source; FAILURE_NONE for a regular
// file with content.
FailureReason unusable(const struct stat &st) {
    if (!S_ISREG(st.st_mode)) return FAILURE_NOT_REGULAR_FILE;
    if (st.st_size == 0) return FAILURE_INPUT_EMPTY;
    return FAILURE_NONE;
}

void free_reader(AVIOContext **reader) {
    if (*reader == nullptr) return;
    ::close(fd_of((*reader)->opaque));
    av_freep(&(*reader)->buffer);
    avio_context_free(reader);
}

}  // namespace

FailureReason open_source_file(AVFormatContext **input, const char *path, const AVInputFormat *format,
                               AVDictionary **options) {
    *input = nullptr;
    // Looked at before it is opened: opening a pipe waits for a writer, and
    // opening some devices does something.
    struct stat st {};
    if (stat(path, &st) != 0) return reason_of_open(errno);
    if (const FailureReason why = unusable(st); why != FAILURE_NONE) return why;
    // Non-blocking, and looked at again, should the name have been given to
    // a pipe meanwhile; a regular file reads the same either way.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return reason_of_open(errno);
    if (fstat(fd, &st) != 0 || unusable(st) != FAILURE_NONE) {
        const FailureReason why = unusable(st) != FAILURE_NONE ? unusable(st) : FAILURE_OPEN_INPUT;
        ::close(fd);
        return why;
    }

    auto *buffer = static_cast<uint8_t *>(av_malloc(kBufferSize));
    AVIOContext *reader = buffer != nullptr ? avio_alloc_context(buffer, kBufferSize, 0,
                                                                 reinterpret_cast<void *>(static_cast<intptr_t>(fd)),
                                                                 read_source, nullptr, seek_source)
                                            : nullptr;
    AVFormatContext *opened = reader != nullptr ? avformat_alloc_context() : nullptr;
    if (opened == nullptr) {
        if (reader == nullptr) {
            av_free(buffer);
            ::close(fd);
        }
        free_reader(&reader);
        return FAILURE_OUT_OF_MEMORY;
    }
    opened->pb = reader;
    opened->io_open = refuse_other_files;
    opened->protocol_whitelist = av_strdup("file");
    if (opened->protocol_whitelist == nullptr) {
        avformat_free_context(opened);
        free_reader(&reader);
        return FAILURE_OUT_OF_MEMORY;
    }
    // avformat_open_input frees the context on failure (not a reader of ours).
    if (const int error = avformat_open_input(&opened, path, format, options); error != 0) {
        free_reader(&reader);
        return error == AVERROR(ENOMEM) ? FAILURE_OUT_OF_MEMORY : FAILURE_OPEN_INPUT;
    }
    *input = opened;
    return FAILURE_NONE;
}

void close_source_file(AVFormatContext **input) {
    if (*input == nullptr) return;
    AVIOContext *reader = (*input)->pb;
    const bool ours = reader != nullptr && reader->read_packet == read_source;
    avformat_close_input(input);  // leaves a reader of ours alone (custom I/O)
    if (ours) free_reader(&reader);
}
