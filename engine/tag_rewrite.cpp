#include "engine/tag_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/pending_output.h"

namespace {

// Padding a grown tag gets, so that a tag editor run later need not move
// the audio either.
constexpr size_t kGrownPadding = 512;

bool read_fully(int fd, uint8_t *data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool write_fully(int fd, const uint8_t *data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// The whole ID3v2 tag at the start of the file; nothing when there is none.
std::optional<std::vector<uint8_t>> read_tag(int fd) {
    uint8_t header[id3v2::kHeaderSize];
    if (!read_fully(fd, header, sizeof header, 0)) return std::nullopt;
    const size_t size = id3v2::tag_size(header, sizeof header);
    if (size == 0) return std::nullopt;
    std::vector<uint8_t> tag(size);
    if (!read_fully(fd, tag.data(), size, 0)) return std::nullopt;
    return tag;
}

// Copies from..end of `in` to the end of `out`, the kernel doing the work
// where it can.
bool copy_rest(int in, off_t from, off_t end, int out, off_t to) {
    while (from < end) {
        off_t in_at = from, out_at = to;
        const ssize_t n = copy_file_range(in, &in_at, out, &out_at, static_cast<size_t>(end - from), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // not offered across these file systems: copy by hand
        from += n;
        to += n;
    }
    std::vector<uint8_t> buffer(256 * 1024);
    while (from < end) {
        const size_t chunk = static_cast<size_t>(std::min<off_t>(end - from, static_cast<off_t>(buffer.size())));
        if (!read_fully(in, buffer.data(), chunk, from) || !write_fully(out, buffer.data(), chunk, to)) return false;
        from += static_cast<off_t>(chunk);
        to += static_cast<off_t>(chunk);
    }
    return true;
}

// The engine's hidden temporary beside the file, so that a leftover of a
// killed run is known for one and removed by the next batch there.
std::string hidden_template(const std::filesystem::path &path) {
    const std::filesystem::path parent = path.parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    return folder + "/" +
           PendingOutput::hidden_temporary_template(path.filename().string(), pathconf(folder.c_str(), _PC_NAME_MAX));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now, reporting whether the close went well.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

bool write_user_texts_in_place(int fd, const std::vector<id3v2::UserText> &texts) {
    const std::optional<std::vector<uint8_t>> tag = read_tag(fd);
    if (!tag) return false;
    const std::optional<std::vector<uint8_t>> rewritten = id3v2::with_user_texts(*tag, texts, tag->size());
    if (!rewritten || rewritten->size() != tag->size()) return false;
    return write_fully(fd, rewritten->data(), rewritten->size(), 0);
}

bool replace_user_texts(const std::string &path, const std::vector<id3v2::UserText> &texts) {
    Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat original {};
    if (in.get() < 0 || fstat(in.get(), &original) != 0 || !S_ISREG(original.st_mode)) return false;
    const std::optional<std::vector<uint8_t>> tag = read_tag(in.get());
    if (!tag) return false;
    std::optional<std::vector<uint8_t>> rewritten = id3v2::with_user_texts(*tag, texts, tag->size());
    if (rewritten && rewritten->size() > tag->size())
        rewritten = id3v2::with_user_texts(*tag, texts, rewritten->size() + kGrownPadding);
    if (!rewritten) return false;

    std::string temp = hidden_template(path);
    Descriptor out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) return false;
    // Held while written, as every hidden temporary of ours: the clean-up of
    // another batch in the folder leaves a locked one alone.
    (void)flock(out.get(), LOCK_EX | LOCK_NB);
    const auto give_up = [&] {
        out.close();
        (void)unlink(temp.c_str());
        return false;
    };
    if (fchmod(out.get(), original.st_mode & 07777) != 0) return give_up();
    if (!write_fully(out.get(), rewritten->data(), rewritten->size(), 0)) return give_up();
    if (!copy_rest(in.get(), static_cast<off_t>(tag->size()), original.st_size, out.get(),
                   static_cast<off_t>(rewritten->size())))
        return give_up();
    // On disk before it takes the name, so that a power cut cannot leave the
    // name without its data.
    if (fdatasync(out.get()) != 0 || !out.close()) return give_up();

    // The name must still lead to the file read: another program may have
    // put a file of its own there meanwhile, which is not ours to replace.
    struct stat now {};
    if (lstat(path.c_str(), &now) != 0 || now.st_dev != original.st_dev || now.st_ino != original.st_ino ||
        now.st_size != original.st_size)
        return give_up();
    if (rename(temp.c_str(), path.c_str()) != 0) return give_up();
    return true;
}
