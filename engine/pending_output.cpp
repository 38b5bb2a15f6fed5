#include "engine/pending_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kBufferSize = 64 * 1024;

int write_all(void *opaque, uint8_t *data, int size) {  // FFmpeg 5.1 passes a non-const buffer
    const int fd = *static_cast<int *>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        done += static_cast<int>(n);
    }
    return size;
}

int64_t seek_file(void *opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int *>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// The process's file mode mask, read without changing it: umask(2) would set
// it for every thread at once, and other entries create files meanwhile.
mode_t process_umask() {
    FILE *status = fopen("/proc/self/status", "re");
    mode_t mask = 022;
    if (status == nullptr) return mask;
    char line[256];
    while (fgets(line, sizeof line, status) != nullptr) {
        unsigned value = 0;
        if (sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    fclose(status);
    return mask;
}

std::string folder_of(const std::string &path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

PendingOutput::~PendingOutput() { discard(); }

bool PendingOutput::create(const std::string &final_path) {
    folder_ = folder_of(final_path);
    if (unnamed_allowed_) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        unnamed_ = fd_ >= 0;
        // A folder that is missing or not writable fails here for either kind.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    if (fd_ < 0) {
        // Hidden, and named after the output so that a leftover says what it was.
        std::string name = folder_ + "/." + std::filesystem::path(final_path).filename().string() + ".XXXXXX";
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return false;
        // mkostemp creates 0600; an output gets the usual permissions.
        (void)fchmod(fd_, 0666 & ~process_umask());
        temp_path_ = name;
    }
    auto *buffer = static_cast<uint8_t *>(av_malloc(kBufferSize));
    if (buffer != nullptr)
        io_ = avio_alloc_context(buffer, kBufferSize, 1, &fd_, nullptr, write_all, seek_file);
    if (io_ == nullptr) {
        av_free(buffer);
        discard();
        errno = ENOMEM;
        return false;
    }
    return true;
}

bool PendingOutput::flush() {
    if (io_ == nullptr || fd_ < 0) return false;
    avio_flush(io_);
    if (io_->error < 0) {
        errno = AVUNERROR(io_->error);
        return false;
    }
    // On disk before it has a name, so that a power cut cannot leave a
    // named file without its data.
    return fdatasync(fd_) == 0;
}

int PendingOutput::place(const std::string &name) {
    if (unnamed_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            close_file();
            return 0;
        }
    } else {
        if (renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            temp_path_.clear();
            close_file();
            return 0;
        }
        // File systems without the flag: a hard link never replaces either.
        if (errno == EINVAL || errno == ENOSYS) {
            if (link(temp_path_.c_str(), name.c_str()) == 0) {
                (void)unlink(temp_path_.c_str());
                temp_path_.clear();
                close_file();
                return 0;
            }
        }
    }
    return errno == EEXIST ? 1 : -1;
}

void PendingOutput::close_file() {
    if (io_ != nullptr) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void PendingOutput::discard() {
    close_file();  // an unnamed file goes with its last descriptor
    if (!temp_path_.empty()) {
        (void)unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}
