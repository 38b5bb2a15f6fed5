<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="wx">
        <source>This file cannot be converted: it is not a media file that mp3mill can read, or its length cannot be determined.</source>
        <extracomment>Alert: a file that was added cannot be opened as media or has no known length.</extracomment>
        <translation>Diese Datei kann nicht umgewandelt werden: Sie ist keine Mediendatei, die mp3mill lesen kann, oder ihre Länge lässt sich nicht bestimmen.</translation>
    </message>
    <message id="mlbcz">
        <source>Please choose an output folder first.</source>
        <extracomment>Alert: convert was chosen while a file of the list has no output folder.</extracomment>
        <translation>Bitte wählen Sie zuerst einen Zielordner.</translation>
    </message>
    <message id="too_many_files">
        <source>A batch can hold at most 9999 files. Please convert the list in smaller parts.</source>
        <extracomment>Alert: the list is longer than one batch can hold.</extracomment>
        <translation>Ein Auftrag kann höchstens 9999 Dateien enthalten. Bitte wandeln Sie die Liste in kleineren Teilen um.</translation>
    </message>
    <message id="drawer.video_warning">
        <source>The quality of an exported MP3 from a Video file, may be not the same as the one selected</source>
        <extracomment>Red line in the panel under the window, shown for video files.</extracomment>
        <translation>Die Qualität einer aus einer Videodatei erzeugten MP3 kann von der gewählten abweichen.</translation>
    </message>
    <message id="progress.file">
        <source>File: %@</source>
        <extracomment>Progress view. %@ is the name of the file being converted.</extracomment>
        <translation>Datei: %@</translation>
    </message>
    <message id="progress.method">
        <source>Method: %@ - mp3</source>
        <extracomment>Progress view. %@ is the extension of the file being converted (e.g. flac).</extracomment>
        <translation>Verfahren: %@ → mp3</translation>
    </message>
    <message id="window.title">
        <source>mp3mill</source>
        <translation>mp3mill</translation>
    </message>
    <message id="column.file">
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message id="column.duration">
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message id="column.output">
        <source>Output Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message id="common.help">
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message id="first.drop_hint">
        <source>Drop audio or video files here</source>
        <translation>Audio- oder Videodateien hierher ziehen</translation>
    </message>
    <message id="first.add_files">
        <source>Add Files…</source>
        <translation>Dateien hinzufügen…</translation>
    </message>
    <message id="quality.title">
        <source>MP3 quality</source>
        <translation>MP3-Qualität</translation>
    </message>
    <message id="quality.high">
        <source>320 kbit/s</source>
        <translation>320 kbit/s</translation>
    </message>
    <message id="second.add">
        <source>Add…</source>
        <translation>Hinzufügen…</translation>
    </message>
    <message id="second.delete">
        <source>Delete</source>
        <translation>Entfernen</translation>
    </message>
    <message id="second.folder">
        <source>Output Folder…</source>
        <translation>Zielordner…</translation>
    </message>
    <message id="quality.low1">
        <source>160 kbit/s</source>
        <translation>160 kbit/s</translation>
    </message>
    <message id="quality.more">
        <source>More Choices</source>
        <translation>Mehr Stufen</translation>
    </message>
    <message id="quality.low2">
        <source>32 kbit/s</source>
        <translation>32 kbit/s</translation>
    </message>
    <message id="quality.fewer">
        <source>Fewer Choices</source>
        <translation>Weniger Stufen</translation>
    </message>
    <message id="second.trash">
        <source>Delete the source files after converting</source>
        <translation>Quelldateien nach dem Umwandeln löschen</translation>
    </message>
    <message id="second.reset">
        <source>Start Over</source>
        <translation>Neu beginnen</translation>
    </message>
    <message id="second.convert">
        <source>Convert</source>
        <translation>Umwandeln</translation>
    </message>
    <message id="third.title">
        <source>Converting…</source>
        <translation>Umwandlung läuft…</translation>
    </message>
    <message id="third.file">
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message id="third.method">
        <source>Method:</source>
        <translation>Verfahren:</translation>
    </message>
    <message id="third.remaining">
        <source>Files waiting:</source>
        <translation>Wartende Dateien:</translation>
    </message>
    <message id="third.cancel">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="quality.current">
        <source>%1 kbit/s</source>
        <extracomment>The bit rate in force; %1 is a number of kilobits per second.</extracomment>
        <translation>%1 kbit/s</translation>
    </message>
    <message id="panel.choose_files">
        <source>Choose Files</source>
        <translation>Dateien auswählen</translation>
    </message>
    <message id="panel.choose_folder">
        <source>Choose Output Folder</source>
        <translation>Zielordner auswählen</translation>
    </message>
    <message id="progress.overall">
        <source>%1 of %2 files · %3 %</source>
        <extracomment>Progress view, under the bar: %1 files finished of %2 files, %3 the whole batch&apos;s percentage.</extracomment>
        <translation>%1 von %2 Dateien · %3 %</translation>
    </message>
    <message id="progress.time_left">
        <source>about %1 left</source>
        <extracomment>Progress view, after the line above once it can be estimated: %1 is a time such as 0:12 or 1:02:03.</extracomment>
        <translation>noch etwa %1</translation>
    </message>
    <message id="busy.reading_files">
        <source>Reading files…</source>
        <translation>Dateien werden gelesen…</translation>
    </message>
    <message id="refused_files">
        <source>%1 files cannot be converted: they are not media files that mp3mill can read, or their length cannot be determined.%2</source>
        <extracomment>Alert after adding files or folders, when more than three files were refused. %1 is their number, %2 the first names, each on a line of its own.</extracomment>
        <translation>%1 Dateien können nicht umgewandelt werden: Sie sind keine Mediendateien, die mp3mill lesen kann, oder ihre Länge lässt sich nicht bestimmen.%2</translation>
    </message>
    <message id="common.add_folder">
        <source>Add Folder…</source>
        <translation>Ordner hinzufügen…</translation>
    </message>
    <message id="second.preferences">
        <source>Preferences…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message id="prefs.title">
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="prefs.tags.basic">
        <source>Title, artist and album</source>
        <translation>Titel, Interpret und Album</translation>
    </message>
    <message id="prefs.tags.all">
        <source>All tags and cover art</source>
        <translation>Alle Tags und Cover</translation>
    </message>
    <message id="prefs.tags">
        <source>Tags:</source>
        <translation>Tags:</translation>
    </message>
    <message id="prefs.id3">
        <source>ID3 version:</source>
        <translation>ID3-Version:</translation>
    </message>
    <message id="prefs.encoding.cbr">
        <source>Constant bit rate</source>
        <translation>Konstante Bitrate</translation>
    </message>
    <message id="prefs.encoding.vbr">
        <source>Variable quality</source>
        <translation>Variable Qualität</translation>
    </message>
    <message id="prefs.encoding">
        <source>Encoding:</source>
        <translation>Kodierung:</translation>
    </message>
    <message id="prefs.vbr_quality">
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message id="prefs.workers.auto">
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message id="prefs.workers">
        <source>Files at once:</source>
        <translation>Dateien gleichzeitig:</translation>
    </message>
    <message id="prefs.keep_folders">
        <source>Keep the folder structure of added folders</source>
        <translation>Ordnerstruktur hinzugefügter Ordner beibehalten</translation>
    </message>
    <message id="prefs.vbr_level">
        <source>V%1 ≈ %2 kbit/s</source>
        <extracomment>A variable quality level and its typical bit rate: %1 the level (0 best .. 9), %2 kilobits per second. Also shown in the window in place of the bit rate.</extracomment>
        <translation>V%1 ≈ %2 kbit/s</translation>
    </message>
    <message id="panel.add_folder">
        <source>Choose a Folder to Add</source>
        <translation>Ordner zum Hinzufügen wählen</translation>
    </message>
    <message id="quality.title_vbr">
        <source>Variable quality</source>
        <extracomment>Title of the quality panel while the preferences choose variable quality.</extracomment>
        <translation>Variable Qualität</translation>
    </message>
</context>
</TS>
