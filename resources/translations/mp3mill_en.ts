<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="wx">
        <source>This file cannot be converted: it is not a media file that mp3mill can read, or its length cannot be determined.</source>
        <extracomment>Alert: a file that was added cannot be opened as media or has no known length.</extracomment>
        <translation>This file cannot be converted: it is not a media file that mp3mill can read, or its length cannot be determined.</translation>
    </message>
    <message id="mlbcz">
        <source>Please choose an output folder first.</source>
        <extracomment>Alert: convert was chosen while a file of the list has no output folder.</extracomment>
        <translation>Please choose an output folder first.</translation>
    </message>
    <message id="too_many_files">
        <source>A batch can hold at most 9999 files. Please convert the list in smaller parts.</source>
        <extracomment>Alert: the list is longer than one batch can hold.</extracomment>
        <translation>A batch can hold at most 9999 files. Please convert the list in smaller parts.</translation>
    </message>
    <message id="drawer.video_warning">
        <source>The quality of an exported MP3 from a Video file, may be not the same as the one selected</source>
        <extracomment>Red line in the panel under the window, shown for video files.</extracomment>
        <translation>The quality of an exported MP3 from a Video file, may be not the same as the one selected</translation>
    </message>
    <message id="progress.file">
        <source>File: %@</source>
        <extracomment>Progress view. %@ is the name of the file being converted.</extracomment>
        <translation>File: %@</translation>
    </message>
    <message id="progress.method">
        <source>Method: %@ - mp3</source>
        <extracomment>Progress view. %@ is the extension of the file being converted (e.g. flac).</extracomment>
        <translation>Method: %@ - mp3</translation>
    </message>
    <message id="window.title">
        <source>mp3mill</source>
        <translation>mp3mill</translation>
    </message>
    <message id="column.file">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="column.duration">
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message id="column.output">
        <source>Output Folder</source>
        <translation>Output Folder</translation>
    </message>
    <message id="common.help">
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message id="first.drop_hint">
        <source>Drop audio or video files here</source>
        <translation>Drop audio or video files here</translation>
    </message>
    <message id="first.add_files">
        <source>Add Files…</source>
        <translation>Add Files…</translation>
    </message>
    <message id="quality.title">
        <source>MP3 quality</source>
        <translation>MP3 quality</translation>
    </message>
    <message id="quality.high">
        <source>320 kbit/s</source>
        <translation>320 kbit/s</translation>
    </message>
    <message id="second.add">
        <source>Add…</source>
        <translation>Add…</translation>
    </message>
    <message id="second.delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="second.folder">
        <source>Output Folder…</source>
        <translation>Output Folder…</translation>
    </message>
    <message id="quality.low1">
        <source>160 kbit/s</source>
        <translation>160 kbit/s</translation>
    </message>
    <message id="quality.more">
        <source>More Choices</source>
        <translation>More Choices</translation>
    </message>
    <message id="quality.low2">
        <source>32 kbit/s</source>
        <translation>32 kbit/s</translation>
    </message>
    <message id="quality.fewer">
        <source>Fewer Choices</source>
        <translation>Fewer Choices</translation>
    </message>
    <message id="second.trash">
        <source>Delete the source files after converting</source>
        <translation>Delete the source files after converting</translation>
    </message>
    <message id="second.reset">
        <source>Start Over</source>
        <translation>Start Over</translation>
    </message>
    <message id="second.convert">
        <source>Convert</source>
        <translation>Convert</translation>
    </message>
    <message id="third.title">
        <source>Converting…</source>
        <translation>Converting…</translation>
    </message>
    <message id="third.file">
        <source>File:</source>
        <translation>File:</translation>
    </message>
    <message id="third.method">
        <source>Method:</source>
        <translation>Method:</translation>
    </message>
    <message id="third.remaining">
        <source>Files waiting:</source>
        <translation>Files waiting:</translation>
    </message>
    <message id="third.cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="quality.current">
        <source>%1 kbit/s</source>
        <extracomment>The bit rate in force; %1 is a number of kilobits per second.</extracomment>
        <translation>%1 kbit/s</translation>
    </message>
    <message id="panel.choose_files">
        <source>Choose Files</source>
        <translation>Choose Files</translation>
    </message>
    <message id="panel.choose_folder">
        <source>Choose Output Folder</source>
        <translation>Choose Output Folder</translation>
    </message>
    <message id="progress.overall">
        <source>%1 of %2 files · %3 %</source>
        <extracomment>Progress view, under the bar: %1 files finished of %2 files, %3 the whole batch&apos;s percentage.</extracomment>
        <translation>%1 of %2 files · %3 %</translation>
    </message>
    <message id="progress.time_left">
        <source>about %1 left</source>
        <extracomment>Progress view, after the line above once it can be estimated: %1 is a time such as 0:12 or 1:02:03.</extracomment>
        <translation>about %1 left</translation>
    </message>
    <message id="busy.reading_files">
        <source>Reading files…</source>
        <translation>Reading files…</translation>
    </message>
    <message id="refused_files">
        <source>%1 files cannot be converted: they are not media files that mp3mill can read, or their length cannot be determined.%2</source>
        <extracomment>Alert after adding files or folders, when more than three files were refused. %1 is their number, %2 the first names, each on a line of its own.</extracomment>
        <translation>%1 files cannot be converted: they are not media files that mp3mill can read, or their length cannot be determined.%2</translation>
    </message>
    <message id="common.add_folder">
        <source>Add Folder…</source>
        <translation>Add Folder…</translation>
    </message>
    <message id="second.preferences">
        <source>Preferences…</source>
        <translation>Preferences…</translation>
    </message>
    <message id="prefs.title">
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message id="prefs.tags.basic">
        <source>Title, artist and album</source>
        <translation>Title, artist and album</translation>
    </message>
    <message id="prefs.tags.all">
        <source>All tags and cover art</source>
        <translation>All tags and cover art</translation>
    </message>
    <message id="prefs.tags">
        <source>Tags:</source>
        <translation>Tags:</translation>
    </message>
    <message id="prefs.id3">
        <source>ID3 version:</source>
        <translation>ID3 version:</translation>
    </message>
    <message id="prefs.encoding.cbr">
        <source>Constant bit rate</source>
        <translation>Constant bit rate</translation>
    </message>
    <message id="prefs.encoding.vbr">
        <source>Variable quality</source>
        <translation>Variable quality</translation>
    </message>
    <message id="prefs.encoding">
        <source>Encoding:</source>
        <translation>Encoding:</translation>
    </message>
    <message id="prefs.vbr_quality">
        <source>Quality:</source>
        <translation>Quality:</translation>
    </message>
    <message id="prefs.workers.auto">
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message id="prefs.workers">
        <source>Files at once:</source>
        <translation>Files at once:</translation>
    </message>
    <message id="prefs.keep_folders">
        <source>Keep the folder structure of added folders</source>
        <translation>Keep the folder structure of added folders</translation>
    </message>
    <message id="prefs.vbr_level">
        <source>V%1 ≈ %2 kbit/s</source>
        <extracomment>A variable quality level and its typical bit rate: %1 the level (0 best .. 9), %2 kilobits per second. Also shown in the window in place of the bit rate.</extracomment>
        <translation>V%1 ≈ %2 kbit/s</translation>
    </message>
    <message id="panel.add_folder">
        <source>Choose a Folder to Add</source>
        <translation>Choose a Folder to Add</translation>
    </message>
    <message id="quality.title_vbr">
        <source>Variable quality</source>
        <extracomment>Title of the quality panel while the preferences choose variable quality.</extracomment>
        <translation>Variable quality</translation>
    </message>
</context>
</TS>
