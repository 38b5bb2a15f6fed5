// An output file that nobody sees until it is complete. It is written as an
// unnamed file in the destination folder (O_TMPFILE), or, where the file
// system refuses those, as a hidden temporary there, and is put in place at
// the end under the first free name: an existing file is never replaced. A
// kill or a crash leaves nothing under a real name. Private to the engine.
#pragma once

#include <string>

extern "C" {
#include <libavformat/avio.h>
}

class PendingOutput {
public:
    // unnamed_allowed false forces the hidden named temporary (for tests of
    // file systems without O_TMPFILE).
    explicit PendingOutput(bool unnamed_allowed = true) : unnamed_allowed_(unnamed_allowed) {}
    ~PendingOutput();
    PendingOutput(const PendingOutput &) = delete;
    PendingOutput &operator=(const PendingOutput &) = delete;

    // Creates the file in the folder of final_path. False (errno set) when
    // the folder does not take it.
    bool create(const std::string &final_path);

    // The seekable writer over the file; owned here.
    AVIOContext *io() const { return io_; }

    // Flushes the writer and the file to disk and gives the file the first
    // free name of: preferred, then numbered(0), numbered(1) ... Returns the
    // name, or "" (errno set) when the file could not be written or placed.
    template <typename Numbered>
    std::string publish(const std::string &preferred, Numbered numbered) {
        if (!flush()) return {};
        for (long n = -1; n < kMaxNumber; ++n) {
            const std::string name = n < 0 ? preferred : numbered(n);
            const int placed = place(name);
            if (placed == 0) return name;
            if (placed < 0) return {};
        }
        return {};
    }

    // Throws the file away: its space is given back, no name is left.
    void discard();

    bool unnamed() const { return unnamed_; }

    // The file itself (read and write), for a last change to what io()
    // wrote before the file is put in place; -1 when there is none.
    int descriptor() const { return fd_; }

private:
    static constexpr long kMaxNumber = 100000;

    bool flush();
    // 0 placed under name; 1 the name is taken; -1 another error.
    int place(const std::string &name);
    void close_file();

    bool unnamed_allowed_;
    bool unnamed_ = false;
    int fd_ = -1;
    std::string folder_;
    std::string temp_path_;  // the hidden temporary's path; "" for an unnamed file
    AVIOContext *io_ = nullptr;
};
