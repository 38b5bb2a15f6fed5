#include "engine/pending_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kBufferSize = 64 * 1024;

// What tells our hidden temporaries from every other hidden file: a leading
// dot, the output's name, this marker and mkostemp's six characters.
constexpr char kTemporaryMarker[] = ".mp3mill-";
constexpr size_t kRandomLength = 6;

// Read once, at start-up, before any batch can have written a temporary.
const std::time_t g_process_start = std::time(nullptr);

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
// Without /proc, the usual mask.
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

std::string name_of(const std::string &path) { return std::filesystem::path(path).filename().string(); }

// An unnamed file is named through its /proc/self/fd entry; without /proc
// there is no way to, so such a file must not be made.
bool can_name_unnamed_files() { return access("/proc/self/fd", X_OK) == 0; }

// The longest prefix of text within max_bytes that does not cut a UTF-8
// sequence (a byte 10xxxxxx continues the character before it).
std::string cut_at_character(const std::string &text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool is_temporary_name(const char *name) {
    const size_t length = strlen(name);
    const size_t marker = sizeof kTemporaryMarker - 1;
    if (name[0] != '.' || length < 1 + marker + kRandomLength) return false;
    const char *tail = name + length - kRandomLength;
    if (strncmp(tail - marker, kTemporaryMarker, marker) != 0) return false;
    for (size_t i = 0; i < kRandomLength; ++i) {
        const char c = tail[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// errno values after which another placement method may work where this
// one does not: the file system lacks the operation.
bool unsupported(int error_number) {
    return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP ||
           error_number == EPERM;
}

}  // namespace

PendingOutput::~PendingOutput() { discard(); }

int PendingOutput::fail_with(int error_number) {
    error_ = error_number;
    errno = error_number;
    return -1;
}

std::string PendingOutput::hidden_temporary_template(const std::string &name, long name_max) {
    const size_t limit = name_max > 0 && name_max < 255 ? static_cast<size_t>(name_max) : 255;
    const size_t fixed = 1 + (sizeof kTemporaryMarker - 1) + kRandomLength;
    return "." + cut_at_character(name, limit > fixed ? limit - fixed : 0) + kTemporaryMarker + "XXXXXX";
}

bool PendingOutput::create(const std::string &final_path) {
    folder_ = folder_of(final_path);
    error_ = 0;
    if (unnamed_allowed_ && can_name_unnamed_files()) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        unnamed_ = fd_ >= 0;
        // A folder that is missing or not writable fails here for either kind.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail_with(errno) == 0;
    }
    if (fd_ < 0) {
        // Hidden, and named after the output so that a leftover says what it was.
        const long name_max = pathconf(folder_.c_str(), _PC_NAME_MAX);
        std::string name = folder_ + "/" + hidden_temporary_template(name_of(final_path), name_max);
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) return fail_with(errno) == 0;
        // Held while it is written: a batch in another process that finds
        // it does not take it for a leftover.
        (void)flock(fd_, LOCK_EX | LOCK_NB);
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
        return fail_with(ENOMEM) == 0;
    }
    return true;
}

bool PendingOutput::flush() {
    if (io_ == nullptr || fd_ < 0) return fail_with(EBADF) == 0;
    avio_flush(io_);
    if (io_->error < 0) return fail_with(AVUNERROR(io_->error)) == 0;
    // On disk before it has a name, so that a power cut cannot leave a
    // named file without its data.
    if (fdatasync(fd_) != 0 && errno != EINVAL) return fail_with(errno) == 0;
    return true;
}

int PendingOutput::place(const std::string &name) {
    const int placed = unnamed_ ? place_unnamed(name) : place_hidden(name);
    if (placed != 0) return placed;
    temp_path_.clear();
    close_file();
    sync_folder();
    return 0;
}

int PendingOutput::place_unnamed(const std::string &name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno == EEXIST ? 1 : fail_with(errno);
}

int PendingOutput::place_hidden(const std::string &name) {
    const char *temp = temp_path_.c_str();
    if (placement_ == Placement::RenameNoReplace) {
        if (renameat2(AT_FDCWD, temp, AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (!unsupported(errno)) return errno == EEXIST ? 1 : fail_with(errno);
        placement_ = Placement::HardLink;
    }
    if (placement_ == Placement::HardLink) {
        // A hard link never replaces either.
        if (link(temp, name.c_str()) == 0) {
            (void)unlink(temp);
            return 0;
        }
        if (!unsupported(errno) && errno != EMLINK) return errno == EEXIST ? 1 : fail_with(errno);
        placement_ = Placement::Placeholder;
    }
    // Neither (FAT, exFAT): the name is claimed by creating it exclusively,
    // then the temporary is renamed over that placeholder of ours.
    const int placeholder = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (placeholder < 0) return errno == EEXIST ? 1 : fail_with(errno);
    close(placeholder);
    if (rename(temp, name.c_str()) == 0) return 0;
    const int error_number = errno;
    (void)unlink(name.c_str());
    return fail_with(error_number);
}

// The new name itself survives a power cut only once the folder is on disk.
void PendingOutput::sync_folder() const {
    const int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    (void)fsync(folder);  // some file systems cannot sync a folder; the name is in place all the same
    close(folder);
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

std::time_t PendingOutput::process_start_time() { return g_process_start; }

int PendingOutput::remove_stale_temporaries(const std::string &folder, std::time_t written_before) {
    DIR *listing = opendir(folder.c_str());
    if (listing == nullptr) return 0;
    const int folder_fd = dirfd(listing);
    int removed = 0;
    while (const dirent *entry = readdir(listing)) {
        if (!is_temporary_name(entry->d_name)) continue;
        struct stat st {};
        if (fstatat(folder_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_mtime >= written_before)
            continue;
        // A writer holds its temporary locked; one that can be locked has
        // none. Where locks are not kept (some network file systems) the age
        // alone decides.
        const int file = openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0) continue;
        const bool in_use = flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!in_use && unlinkat(folder_fd, entry->d_name, 0) == 0) ++removed;
        close(file);
    }
    closedir(listing);
    return removed;
}

FailureReason PendingOutput::failure_reason(FailureReason otherwise) const {
    // Missing while the folder is still there: the temporary itself went.
    struct stat st {};
    if ((error_ == ENOENT || error_ == ENOTDIR) && stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return otherwise;
    return output_failure_reason(error_, otherwise);
}

FailureReason output_failure_reason(int error_number, FailureReason otherwise) {
    switch (error_number) {
    case ENOSPC:
    case EDQUOT: return FAILURE_DISK_FULL;
    case ENOENT:
    case ENOTDIR: return FAILURE_NO_OUTPUT_FOLDER;
    case ENAMETOOLONG: return FAILURE_NAME_TOO_LONG;
    case EMFILE:
    case ENFILE: return FAILURE_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM: return FAILURE_NO_PERMISSION;
    case EROFS: return FAILURE_READ_ONLY;
    case ENOMEM: return FAILURE_OUT_OF_MEMORY;
    default: return otherwise;
    }
}
