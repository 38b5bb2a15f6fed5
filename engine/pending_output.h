// An output file that nobody sees until it is complete. It is written as an
// unnamed file in the destination folder (O_TMPFILE), or, where the file
// system refuses those (FAT and exFAT through FUSE, some network file
// systems) or /proc is not there to name one, as a hidden temporary there,
// and is put in place at the end under the first free name: an existing file
// is never replaced. A kill or a crash leaves nothing under a real name; a
// hidden temporary it leaves is removed by the next batch writing to that
// folder (remove_stale_temporaries). Private to the engine.
#pragma once

#include <ctime>
#include <string>

extern "C" {
#include <libavformat/avio.h>
}

#include "engine/engine.h"

class PendingOutput {
public:
    // unnamed_allowed false forces the hidden named temporary (for tests of
    // file systems without O_TMPFILE).
    explicit PendingOutput(bool unnamed_allowed = true) : unnamed_allowed_(unnamed_allowed) {}
    ~PendingOutput();
    PendingOutput(const PendingOutput &) = delete;
    PendingOutput &operator=(const PendingOutput &) = delete;

    // Creates the file in the folder of final_path. False (error() set)
    // when the folder does not take it.
    bool create(const std::string &final_path);

    // The seekable writer over the file; owned here.
    AVIOContext *io() const { return io_; }

    // Flushes the writer and the file to disk and gives the file the first
    // free name of: preferred, then numbered(0), numbered(1) ... (all in the
    // folder given to create). Returns the name, or "" (error() set) when the
    // file could not be written or placed.
    template <typename Numbered>
    std::string publish(const std::string &preferred, Numbered numbered) {
        if (!flush()) return {};
        for (long n = -1; n < kMaxNumber; ++n) {
            const std::string name = n < 0 ? preferred : numbered(n);
            const int placed = place(name);
            if (placed == 0) return name;
            if (placed < 0) return {};
        }
        error_ = EEXIST;
        return {};
    }

    // Flushes the file and puts it in place of `existing` (a file of our own
    // in the same folder) in one step: a reader sees the old file or the new
    // one, never neither and never half of one. False (error() set) when the
    // file could not be written or moved; `existing` is then untouched.
    bool replace(const std::string &existing);

    // Throws the file away: its space is given back, no name is left.
    void discard();

    bool unnamed() const { return unnamed_; }

    // The errno of the last failure of create, publish or replace.
    int error() const { return error_; }

    // The reason of that failure for the user (output_failure_reason, a
    // missing folder told from a missing temporary).
    FailureReason failure_reason(FailureReason otherwise) const;

    // The hidden temporary's name for an output named `name`, with the six
    // characters that mkostemp fills in still "XXXXXX": ".NAME.mp3mill-XXXXXX",
    // NAME shortened at a character boundary where the whole would not fit
    // in name_max bytes.
    static std::string hidden_temporary_template(const std::string &name, long name_max);

    // Removes the hidden temporaries of our naming in `folder` that no one
    // is writing and that were last written before `written_before`: the
    // leftovers of a run that was killed. Other files are never touched.
    // Returns how many were removed.
    static int remove_stale_temporaries(const std::string &folder, std::time_t written_before);

    // When this process started (wall clock): what a batch passes as
    // written_before, so that only earlier runs' leftovers qualify.
    static std::time_t process_start_time();
    // The file itself (read and write), for a last change to what io()
    // wrote before the file is put in place; -1 when there is none.
    int descriptor() const { return fd_; }

private:
    static constexpr long kMaxNumber = 100000;

    // How a hidden temporary is given its final name; each one is tried
    // until the file system takes one, and the one it took is kept.
    enum class Placement { RenameNoReplace, HardLink, Placeholder };

    bool flush();
    // 0 placed under name; 1 the name is taken; -1 another error.
    int place(const std::string &name);
    int place_unnamed(const std::string &name);
    int place_hidden(const std::string &name);
    void sync_folder() const;
    void close_file();
    int fail_with(int error_number);

    bool unnamed_allowed_;
    bool unnamed_ = false;
    int fd_ = -1;
    int error_ = 0;
    Placement placement_ = Placement::RenameNoReplace;
    std::string folder_;
    std::string temp_path_;  // the hidden temporary's path; "" for an unnamed file
    AVIOContext *io_ = nullptr;
};

// The reason for an output that failed with errno error_number, where a
// specific one is known (a full disk, a folder gone, a name too long for the
// file system ...); `otherwise` for the rest.
FailureReason output_failure_reason(int error_number, FailureReason otherwise);
