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
    //: Alert after adding files or folders, when more than three files were refused. %1 is their number,
    //: %2 the first names, each on a line of its own.
    //% "%1 files cannot be converted: they are not media files that mp3mill can read, or their length cannot be determined.%2"
    QT_TRID_NOOP("refused_files"),
    //: Red line in the panel under the window, shown for video files.
    //% "The quality of an exported MP3 from a Video file, may be not the same as the one selected"
    QT_TRID_NOOP("drawer.video_warning"),
    //: Progress view. %@ is the name of the file being converted.
    //% "File: %@"
    QT_TRID_NOOP("progress.file"),
    //: Progress view. %@ is the extension of the file being converted (e.g. flac).
    //% "Method: %@ - mp3"
    QT_TRID_NOOP("progress.method"),
    //: Progress view, under the bar: %1 files finished of %2 files, %3 the whole batch's percentage.
    //% "%1 of %2 files · %3 %"
    QT_TRID_NOOP("progress.overall"),
    //: Progress view, after the line above once it can be estimated: %1 is a time such as 0:12 or 1:02:03.
    //% "about %1 left"
    QT_TRID_NOOP("progress.time_left"),
};

}  // namespace
