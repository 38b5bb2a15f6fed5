// The texts the window logic asks for by key (app/text_keys.h). The window
// logic never includes Qt, so its keys are listed here for lupdate: each
// entry's "//%" line is the English source text of the ID, its "//:" line the
// note translators see.
#include <QtGlobal>

namespace {

[[maybe_unused]] const char *const kAppTextIds[] = {
    //: Alert: a file that was added cannot be opened as media or has no known length.
    //% "This file cannot be converted: it is not a media file that mp3mill can read, or its length cannot be determined."
    QT_TRID_NOOP("wx"),
    //: Alert: convert was chosen while a file of the list has no output folder.
    //% "Please choose an output folder first."
    QT_TRID_NOOP("mlbcz"),
    //: Alert: the list is longer than one batch can hold.
    //% "A batch can hold at most 9999 files. Please convert the list in smaller parts."
    QT_TRID_NOOP("too_many_files"),
    //: Under the output-folder alert: heading of the list of files that have no output file yet.
    //% "These files have no output file yet:"
    QT_TRID_NOOP("alert.no_output_files"),
    //: Last line of a shortened list of files; %1 is how many were left out.
    //% "and %1 more"
    QT_TRID_NOOP("alert.more_files"),
    //: Alert after adding files or folders, when one file was refused; its name and reason follow under it.
    //% "This file cannot be converted:"
    QT_TRID_NOOP("refused_file"),
    //: Alert after adding files or folders, when several files were refused. %1 is their number; each
    //: name and reason follow under it.
    //% "%1 files cannot be converted:"
    QT_TRID_NOOP("refused_files"),
    //: Alert after adding files or folders beyond what one batch holds. %1 files were not added, %2 is the most one batch holds.
    //% "%1 files were left out: a batch holds at most %2 files."
    QT_TRID_NOOP("left_out_files"),
    //: Why a file was not added: it does not exist (any more).
    //% "no such file"
    QT_TRID_NOOP("refusal.no_such_file"),
    //: Why a file was not added.
    //% "not a media file"
    QT_TRID_NOOP("refusal.not_media"),
    //: Why a file was not added: it opens as media but has no sound (e.g. a video without sound).
    //% "no audio track"
    QT_TRID_NOOP("refusal.no_audio"),
    //: Why a file was not added.
    //% "its length cannot be determined"
    QT_TRID_NOOP("refusal.no_duration"),
    //: Why a file was not added.
    //% "its audio format is implausible"
    QT_TRID_NOOP("refusal.implausible_format"),
    //: Why a file was not added: its folders are nested deeper than the system can open.
    //% "its path is too long to open"
    QT_TRID_NOOP("refusal.path_too_long"),
    //: Why a file was not added: it is a pipe, a device or a socket.
    //% "not a regular file (a pipe or a device)"
    QT_TRID_NOOP("refusal.not_regular_file"),
    //: Why a file was not added.
    //% "the file is empty"
    QT_TRID_NOOP("refusal.empty_file"),
    //: Why a file was not added: the system has no file handle left.
    //% "too many open files"
    QT_TRID_NOOP("refusal.too_many_open_files"),
    //: Why a file was not added: the program ran out of memory while reading it (a memory limit).
    //% "out of memory"
    QT_TRID_NOOP("refusal.out_of_memory"),
    //: Why a file was not added: in an added folder, it is a link to another folder, which is not followed.
    //% "a link to a folder, which is not followed"
    QT_TRID_NOOP("refusal.linked_folder"),
    //: Why a file was not added.
    //% "its sample rate is implausible"
    QT_TRID_NOOP("refusal.implausible_sample_rate"),
    //: Question when the window is closed while a batch runs. %1 is the number of files not yet finished.
    //% "Converting %1 files. Stop and quit?"
    QT_TRID_NOOP("quit.question"),
    //: Question when the window is closed while a batch of one file (or its last file) runs.
    //% "Converting 1 file. Stop and quit?"
    QT_TRID_NOOP("quit.question_one"),
    //: Button of the question above: stop the batch and quit.
    //% "Stop and Quit"
    QT_TRID_NOOP("quit.stop"),
    //: Button of the question above: go on converting, the window stays.
    //% "Keep Converting"
    QT_TRID_NOOP("quit.keep_converting"),
    //: Why a cue sheet was not added: it cannot be read as one.
    //% "not a cue sheet that can be read"
    QT_TRID_NOOP("cue.unreadable"),
    //: Why a cue sheet was not added.
    //% "the cue sheet lists no track"
    QT_TRID_NOOP("cue.no_track"),
    //: Why a cue sheet was not added: a file it names is not there.
    //% "a file the cue sheet names is missing"
    QT_TRID_NOOP("cue.missing_file"),
    //: Why a cue sheet was not added: a file it names is no audio mp3mill can convert.
    //% "a file the cue sheet names is not audio that can be converted"
    QT_TRID_NOOP("cue.unusable_file"),
    //: Why a cue sheet was not added: a track starts after the end of its file.
    //% "the cue sheet's times go past the end of its file"
    QT_TRID_NOOP("cue.past_the_end"),
    //: Why a cue sheet was not added: its times go backwards.
    //% "the cue sheet's times are out of order"
    QT_TRID_NOOP("cue.out_of_order"),
    //: Red line in the panel under the window, shown for video files.
    //% "The quality of an exported MP3 from a Video file, may be not the same as the one selected"
    QT_TRID_NOOP("drawer.video_warning"),
    //: Progress view. %@ is the name of the file being converted.
    //% "File: %@"
    QT_TRID_NOOP("progress.file"),
    //: Progress view. %@ is the extension of the file being converted (e.g. flac).
    //% "Method: %@ - mp3"
    QT_TRID_NOOP("progress.method"),
    //: Progress view, while several files are converted at once. %@ is their names, separated by commas.
    //% "Files: %@"
    QT_TRID_NOOP("progress.files"),
    //: Progress view, under the bar: %1 files finished of %2 files, %3 the whole batch's percentage.
    //% "%1 of %2 files · %3 %"
    QT_TRID_NOOP("progress.overall"),
    //: Progress view, after the line above once it can be estimated: %1 is a time such as 0:12 or 1:02:03.
    //% "about %1 left"
    QT_TRID_NOOP("progress.time_left"),
    //: Alert at the end of a batch, above the list of files that did not convert cleanly.
    //% "Not every file was converted as it should be:"
    QT_TRID_NOOP("report.heading"),
    //: A line of the end-of-batch list: %1 the file, %2 the time it had reached (e.g. 0:56).
    //% "%1: stopped after %2, kept as a shorter file"
    QT_TRID_NOOP("report.stopped"),
    //: A line of the end-of-batch list: %1 the file, stopped before any of its audio was written.
    //% "%1: stopped before any audio was written, no file kept"
    QT_TRID_NOOP("report.stopped_empty"),
    //: A line of the end-of-batch list: %1 the file, %2 where it ended, %3 the length its container declares.
    //% "%1: ended at %2 of %3; the source seems cut short"
    QT_TRID_NOOP("report.cut_short"),
    //: Last line of the end-of-batch list after a cancel: %1 files were never started.
    //% "%1 files were not started"
    QT_TRID_NOOP("report.not_started"),
    //: Start view after a batch in which one file converted.
    //% "1 file converted"
    QT_TRID_NOOP("report.converted_one"),
    //: Start view after a batch; %1 is how many files converted.
    //% "%1 files converted"
    QT_TRID_NOOP("report.converted_many"),
    //: Start view after a batch in which no file converted.
    //% "No file converted"
    QT_TRID_NOOP("report.converted_none"),
    //: Title of the quality panel.
    //% "MP3 quality"
    QT_TRID_NOOP("quality.title"),
    //: Title of the quality panel while the preferences choose variable quality.
    //% "Variable quality"
    QT_TRID_NOOP("quality.title_vbr"),
    //: The bit rate in force; %1 is a number of kilobits per second.
    //% "%1 kbit/s"
    QT_TRID_NOOP("quality.current"),
    //: Title of the desktop notification at the end of a batch.
    //% "mp3mill"
    QT_TRID_NOOP("notify.title"),
    //: Desktop notification at the end of a batch in which not every file converted: %1 converted, %2 failed,
    //: %3 neither (stopped or not started).
    //% "%1 converted, %2 failed"
    QT_TRID_NOOP("notify.with_failures"),
    //: Button of the desktop notification: shows the folder of the converted files.
    //% "Open Folder"
    QT_TRID_NOOP("notify.open_folder"),
    //: Button of the end-of-batch alert: put the files that did not convert back in the list.
    //% "Keep in List"
    QT_TRID_NOOP("report.keep"),
    //: Button of the end-of-batch alert: the files that did not convert are not kept.
    //% "Discard"
    QT_TRID_NOOP("report.discard"),
    //: Start view after a batch that converted one file and found the others' MP3s up to date; %1 how many were.
    //% "1 file converted, %1 up to date"
    QT_TRID_NOOP("report.converted_one_up_to_date"),
    //: Start view after a batch: %1 files converted, %2 files whose MP3 was up to date.
    //% "%1 files converted, %2 up to date"
    QT_TRID_NOOP("report.converted_many_up_to_date"),
    //: Start view after a batch that converted one file and skipped %1 whose MP3 name existed.
    //% "1 file converted, %1 skipped"
    QT_TRID_NOOP("report.converted_one_skipped"),
    //: Start view after a batch: %1 files converted, %2 skipped because their MP3 name existed.
    //% "%1 files converted, %2 skipped"
    QT_TRID_NOOP("report.converted_many_skipped"),
    //: End-of-batch report: %1 the source, %2 the MP3 name that a file not made by mp3mill holds.
    //% "%1: skipped, %2 is a file mp3mill did not make"
    QT_TRID_NOOP("report.skipped_not_ours"),
    //: Why a file failed.
    //% "cannot be opened as media"
    QT_TRID_NOOP("failure.open_input"),
    //: Why a file failed.
    //% "has no audio"
    QT_TRID_NOOP("failure.no_audio"),
    //: Why a file failed.
    //% "its audio cannot be decoded"
    QT_TRID_NOOP("failure.no_decoder"),
    //: Why a file failed.
    //% "the MP3 encoder refused the settings"
    QT_TRID_NOOP("failure.encoder_settings"),
    //: Why a file failed.
    //% "the output file cannot be created"
    QT_TRID_NOOP("failure.create_output"),
    //: Why a file failed.
    //% "write error or disk full"
    QT_TRID_NOOP("failure.write"),
    //: Why a file failed.
    //% "read error in the middle of the file"
    QT_TRID_NOOP("failure.read"),
    //: Why a file failed.
    //% "no audio could be decoded"
    QT_TRID_NOOP("failure.no_audio_decoded"),
    //: Why a file failed.
    //% "its audio format is implausible"
    QT_TRID_NOOP("failure.implausible_format"),
    //: Why a file failed.
    //% "out of memory"
    QT_TRID_NOOP("failure.out_of_memory"),
    //: Why a file failed.
    //% "failed"
    QT_TRID_NOOP("failure.other"),
    //: Why a file failed.
    //% "path too long"
    QT_TRID_NOOP("failure.path_too_long"),
    //: Why a file failed.
    //% "disk full"
    QT_TRID_NOOP("failure.disk_full"),
    //: Why a file failed.
    //% "the output folder does not exist"
    QT_TRID_NOOP("failure.no_output_folder"),
    //: Why a file failed.
    //% "output name too long for the file system"
    QT_TRID_NOOP("failure.name_too_long"),
    //: Why a file failed.
    //% "too many open files"
    QT_TRID_NOOP("failure.too_many_open_files"),
    //: Why a file failed.
    //% "no permission to write to the output folder"
    QT_TRID_NOOP("failure.no_permission"),
    //: Why a file failed.
    //% "the output folder is read-only"
    QT_TRID_NOOP("failure.read_only"),
    //: Why a file failed.
    //% "the file no longer exists"
    QT_TRID_NOOP("failure.input_gone"),
    //: Why a file failed.
    //% "empty file"
    QT_TRID_NOOP("failure.input_empty"),
    //: Why a file failed.
    //% "not a regular file"
    QT_TRID_NOOP("failure.not_regular_file"),
};

}  // namespace
