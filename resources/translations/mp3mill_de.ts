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
        <extracomment>Title of the quality panel.</extracomment>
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
    <message id="alert.no_output_files">
        <source>These files have no output file yet:</source>
        <extracomment>Under the output-folder alert: heading of the list of files that have no output file yet.</extracomment>
        <translation>Diese Dateien haben noch keine Zieldatei:</translation>
    </message>
    <message id="alert.more_files">
        <source>and %1 more</source>
        <extracomment>Last line of a shortened list of files; %1 is how many were left out.</extracomment>
        <translation>und %1 weitere</translation>
    </message>
    <message id="report.heading">
        <source>Not every file was converted as it should be:</source>
        <extracomment>Alert at the end of a batch, above the list of files that did not convert cleanly.</extracomment>
        <translation>Nicht jede Datei wurde wie vorgesehen umgewandelt:</translation>
    </message>
    <message id="report.stopped">
        <source>%1: stopped after %2, kept as a shorter file</source>
        <extracomment>A line of the end-of-batch list: %1 the file, %2 the time it had reached (e.g. 0:56).</extracomment>
        <translation>%1: nach %2 angehalten, als kürzere Datei behalten</translation>
    </message>
    <message id="report.stopped_empty">
        <source>%1: stopped before any audio was written, no file kept</source>
        <extracomment>A line of the end-of-batch list: %1 the file, stopped before any of its audio was written.</extracomment>
        <translation>%1: angehalten, bevor Audio geschrieben wurde; keine Datei behalten</translation>
    </message>
    <message id="report.cut_short">
        <source>%1: ended at %2 of %3; the source seems cut short</source>
        <extracomment>A line of the end-of-batch list: %1 the file, %2 where it ended, %3 the length its container declares.</extracomment>
        <translation>%1: endet bei %2 von %3; die Quelle scheint abgeschnitten</translation>
    </message>
    <message id="report.not_started">
        <source>%1 files were not started</source>
        <extracomment>Last line of the end-of-batch list after a cancel: %1 files were never started.</extracomment>
        <translation>%1 Dateien wurden nicht begonnen</translation>
    </message>
    <message id="report.converted_one">
        <source>1 file converted</source>
        <extracomment>Start view after a batch in which one file converted.</extracomment>
        <translation>1 Datei umgewandelt</translation>
    </message>
    <message id="report.converted_many">
        <source>%1 files converted</source>
        <extracomment>Start view after a batch; %1 is how many files converted.</extracomment>
        <translation>%1 Dateien umgewandelt</translation>
    </message>
    <message id="failure.open_input">
        <source>cannot be opened as media</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>lässt sich nicht als Mediendatei öffnen</translation>
    </message>
    <message id="failure.no_audio">
        <source>has no audio</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>enthält kein Audio</translation>
    </message>
    <message id="failure.no_decoder">
        <source>its audio cannot be decoded</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>das Audio lässt sich nicht dekodieren</translation>
    </message>
    <message id="failure.encoder_settings">
        <source>the MP3 encoder refused the settings</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>der MP3-Encoder lehnt die Einstellungen ab</translation>
    </message>
    <message id="failure.create_output">
        <source>the output file cannot be created</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>die Zieldatei lässt sich nicht anlegen</translation>
    </message>
    <message id="failure.write">
        <source>write error or disk full</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>Schreibfehler oder Datenträger voll</translation>
    </message>
    <message id="failure.read">
        <source>read error in the middle of the file</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>Lesefehler mitten in der Datei</translation>
    </message>
    <message id="failure.no_audio_decoded">
        <source>no audio could be decoded</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>es ließ sich kein Audio dekodieren</translation>
    </message>
    <message id="failure.implausible_format">
        <source>its audio format is implausible</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>das Audioformat ist unplausibel</translation>
    </message>
    <message id="failure.out_of_memory">
        <source>out of memory</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>nicht genug Arbeitsspeicher</translation>
    </message>
    <message id="failure.other">
        <source>failed</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>fehlgeschlagen</translation>
    </message>
    <message id="failure.path_too_long">
        <source>path too long</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>Pfad zu lang</translation>
    </message>
    <message id="failure.disk_full">
        <source>disk full</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>Datenträger voll</translation>
    </message>
    <message id="failure.no_output_folder">
        <source>the output folder does not exist</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>den Zielordner gibt es nicht</translation>
    </message>
    <message id="failure.name_too_long">
        <source>output name too long for the file system</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>Zielname zu lang für das Dateisystem</translation>
    </message>
    <message id="failure.too_many_open_files">
        <source>too many open files</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>zu viele offene Dateien</translation>
    </message>
    <message id="failure.no_permission">
        <source>no permission to write to the output folder</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>keine Schreibberechtigung für den Zielordner</translation>
    </message>
    <message id="failure.read_only">
        <source>the output folder is read-only</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>der Zielordner ist schreibgeschützt</translation>
    </message>
    <message id="failure.input_gone">
        <source>the file no longer exists</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>die Datei existiert nicht mehr</translation>
    </message>
    <message id="failure.input_empty">
        <source>empty file</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>leere Datei</translation>
    </message>
    <message id="failure.not_regular_file">
        <source>not a regular file</source>
        <extracomment>Why a file failed.</extracomment>
        <translation>keine reguläre Datei</translation>
    </message>
    <message id="first.open_folder">
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message id="refused_files">
        <source>%1 files cannot be converted:</source>
        <extracomment>Alert after adding files or folders, when several files were refused. %1 is their number; each name and reason follow under it.</extracomment>
        <translation>%1 Dateien können nicht umgewandelt werden:</translation>
    </message>
    <message id="common.add_folder">
        <source>Add Folder…</source>
        <translation>Ordner hinzufügen…</translation>
    </message>
    <message id="second.preferences">
        <source>Preferences…</source>
        <translation>Einstellungen…</translation>
    </message>
    <message id="prefs.vbr_level">
        <source>V%1 ≈ %2 kbit/s</source>
        <extracomment>A variable quality level and its typical bit rate: %1 the level (0 best .. 9), %2 kilobits per second. Also shown in the window in place of the bit rate.</extracomment>
        <translation>V%1 ≈ %2 kbit/s</translation>
    </message>
    <message id="quality.title_vbr">
        <source>Variable quality</source>
        <extracomment>Title of the quality panel while the preferences choose variable quality.</extracomment>
        <translation>Variable Qualität</translation>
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
    <message id="panel.add_folder">
        <source>Choose a Folder to Add</source>
        <translation>Ordner zum Hinzufügen wählen</translation>
    </message>
    <message id="refused_file">
        <source>This file cannot be converted:</source>
        <extracomment>Alert after adding files or folders, when one file was refused; its name and reason follow under it.</extracomment>
        <translation>Diese Datei kann nicht umgewandelt werden:</translation>
    </message>
    <message id="left_out_files">
        <source>%1 files were left out: a batch holds at most %2 files.</source>
        <extracomment>Alert after adding files or folders beyond what one batch holds. %1 files were not added, %2 is the most one batch holds.</extracomment>
        <translation>%1 Dateien wurden nicht aufgenommen: Ein Stapel fasst höchstens %2 Dateien.</translation>
    </message>
    <message id="refusal.no_such_file">
        <source>no such file</source>
        <extracomment>Why a file was not added: it does not exist (any more).</extracomment>
        <translation>Datei nicht vorhanden</translation>
    </message>
    <message id="refusal.not_media">
        <source>not a media file</source>
        <extracomment>Why a file was not added.</extracomment>
        <translation>keine Mediendatei</translation>
    </message>
    <message id="refusal.no_audio">
        <source>no audio track</source>
        <extracomment>Why a file was not added: it opens as media but has no sound (e.g. a video without sound).</extracomment>
        <translation>keine Tonspur</translation>
    </message>
    <message id="refusal.no_duration">
        <source>its length cannot be determined</source>
        <extracomment>Why a file was not added.</extracomment>
        <translation>ihre Länge lässt sich nicht bestimmen</translation>
    </message>
    <message id="refusal.implausible_format">
        <source>its audio format is implausible</source>
        <extracomment>Why a file was not added.</extracomment>
        <translation>ihr Audioformat ist unplausibel</translation>
    </message>
    <message id="refusal.path_too_long">
        <source>its path is too long to open</source>
        <extracomment>Why a file was not added: its folders are nested deeper than the system can open.</extracomment>
        <translation>ihr Pfad ist zu lang zum Öffnen</translation>
    </message>
    <message id="refusal.not_regular_file">
        <source>not a regular file (a pipe or a device)</source>
        <extracomment>Why a file was not added: it is a pipe, a device or a socket.</extracomment>
        <translation>keine reguläre Datei (eine Pipe oder ein Gerät)</translation>
    </message>
    <message id="refusal.empty_file">
        <source>the file is empty</source>
        <extracomment>Why a file was not added.</extracomment>
        <translation>die Datei ist leer</translation>
    </message>
    <message id="refusal.too_many_open_files">
        <source>too many open files</source>
        <extracomment>Why a file was not added: the system has no file handle left.</extracomment>
        <translation>zu viele offene Dateien</translation>
    </message>
    <message id="refusal.out_of_memory">
        <source>out of memory</source>
        <extracomment>Why a file was not added: the program ran out of memory while reading it (a memory limit).</extracomment>
        <translation>nicht genug Arbeitsspeicher</translation>
    </message>
    <message id="refusal.linked_folder">
        <source>a link to a folder, which is not followed</source>
        <extracomment>Why a file was not added: in an added folder, it is a link to another folder, which is not followed.</extracomment>
        <translation>ein Verweis auf einen Ordner, dem nicht gefolgt wird</translation>
    </message>
    <message id="refusal.implausible_sample_rate">
        <source>its sample rate is implausible</source>
        <extracomment>Why a file was not added.</extracomment>
        <translation>ihre Abtastrate ist unplausibel</translation>
    </message>
    <message id="quit.question">
        <source>Converting %1 files. Stop and quit?</source>
        <extracomment>Question when the window is closed while a batch runs. %1 is the number of files not yet finished.</extracomment>
        <translation>%1 Dateien werden umgewandelt. Anhalten und beenden?</translation>
    </message>
    <message id="quit.stop">
        <source>Stop and Quit</source>
        <extracomment>Button of the question above: stop the batch and quit.</extracomment>
        <translation>Anhalten und beenden</translation>
    </message>
    <message id="quit.keep_converting">
        <source>Keep Converting</source>
        <extracomment>Button of the question above: go on converting, the window stays.</extracomment>
        <translation>Weiter umwandeln</translation>
    </message>
    <message id="progress.files">
        <source>Files: %@</source>
        <extracomment>Progress view, while several files are converted at once. %@ is their names, separated by commas.</extracomment>
        <translation>Dateien: %@</translation>
    </message>
    <message id="report.converted_none">
        <source>No file converted</source>
        <extracomment>Start view after a batch in which no file converted.</extracomment>
        <translation>Keine Datei umgewandelt</translation>
    </message>
    <message id="report.keep">
        <source>Keep in List</source>
        <extracomment>Button of the end-of-batch alert: put the files that did not convert back in the list.</extracomment>
        <translation>In der Liste behalten</translation>
    </message>
    <message id="report.discard">
        <source>Discard</source>
        <extracomment>Button of the end-of-batch alert: the files that did not convert are not kept.</extracomment>
        <translation>Verwerfen</translation>
    </message>
    <message id="access.drop_area">
        <source>Drop area: drop audio or video files here</source>
        <translation>Ablagefläche: Audio- oder Videodateien hier ablegen</translation>
    </message>
    <message id="access.table">
        <source>Files to convert</source>
        <translation>Umzuwandelnde Dateien</translation>
    </message>
    <message id="access.progress">
        <source>Progress of the whole batch</source>
        <translation>Fortschritt des ganzen Stapels</translation>
    </message>
    <message id="access.percent">
        <source>Percent of the whole batch</source>
        <translation>Prozent des ganzen Stapels</translation>
    </message>
    <message id="access.slider1">
        <source>MP3 quality, four choices</source>
        <translation>MP3-Qualität, vier Stufen</translation>
    </message>
    <message id="access.slider2">
        <source>MP3 quality, nine choices</source>
        <translation>MP3-Qualität, neun Stufen</translation>
    </message>
    <message id="access.more_choices">
        <source>Show the nine choices of quality</source>
        <translation>Die neun Qualitätsstufen zeigen</translation>
    </message>
    <message id="access.fewer_choices">
        <source>Show the four choices of quality</source>
        <translation>Die vier Qualitätsstufen zeigen</translation>
    </message>
    <message id="quit.question_one">
        <source>Converting 1 file. Stop and quit?</source>
        <extracomment>Question when the window is closed while a batch of one file (or its last file) runs.</extracomment>
        <translation>1 Datei wird umgewandelt. Anhalten und beenden?</translation>
    </message>
    <message id="report.converted_one_up_to_date">
        <source>1 file converted, %1 up to date</source>
        <extracomment>Start view after a batch that converted one file and found the others&apos; MP3s up to date; %1 how many were.</extracomment>
        <translation>1 Datei umgewandelt, %1 aktuell</translation>
    </message>
    <message id="report.converted_many_up_to_date">
        <source>%1 files converted, %2 up to date</source>
        <extracomment>Start view after a batch: %1 files converted, %2 files whose MP3 was up to date.</extracomment>
        <translation>%1 Dateien umgewandelt, %2 aktuell</translation>
    </message>
    <message id="report.converted_one_skipped">
        <source>1 file converted, %1 skipped</source>
        <extracomment>Start view after a batch that converted one file and skipped %1 whose MP3 name existed.</extracomment>
        <translation>1 Datei umgewandelt, %1 übersprungen</translation>
    </message>
    <message id="report.converted_many_skipped">
        <source>%1 files converted, %2 skipped</source>
        <extracomment>Start view after a batch: %1 files converted, %2 skipped because their MP3 name existed.</extracomment>
        <translation>%1 Dateien umgewandelt, %2 übersprungen</translation>
    </message>
    <message id="report.skipped_not_ours">
        <source>%1: skipped, %2 is a file mp3mill did not make</source>
        <extracomment>End-of-batch report: %1 the source, %2 the MP3 name that a file not made by mp3mill holds.</extracomment>
        <translation>%1: übersprungen, %2 wurde nicht von mp3mill erstellt</translation>
    </message>
    <message id="prefs.existing.new">
        <source>Give the new file a new name</source>
        <translation>Der neuen Datei einen neuen Namen geben</translation>
    </message>
    <message id="prefs.existing.skip">
        <source>Skip the file</source>
        <translation>Die Datei überspringen</translation>
    </message>
    <message id="prefs.existing.update">
        <source>Update it when the source has changed</source>
        <translation>Aktualisieren, wenn sich die Quelle geändert hat</translation>
    </message>
    <message id="prefs.existing">
        <source>When an MP3 of that name exists:</source>
        <translation>Wenn schon eine MP3 dieses Namens existiert:</translation>
    </message>
    <message id="prefs.copy_mp3">
        <source>Copy MP3 sources instead of converting them</source>
        <translation>MP3-Quellen kopieren statt sie umzuwandeln</translation>
    </message>
    <message id="prefs.copy_mp3.tip">
        <source>An MP3 above the chosen bit rate is still converted to the smaller size.</source>
        <extracomment>Under the check box: when an MP3 source is converted all the same.</extracomment>
        <translation>Eine MP3 über der gewählten Bitrate wird trotzdem in die kleinere Größe umgewandelt.</translation>
    </message>
    <message id="column.output_name">
        <source>Output Name</source>
        <translation>Ausgabename</translation>
    </message>
    <message id="prefs.names">
        <source>File names</source>
        <translation>Dateinamen</translation>
    </message>
    <message id="prefs.names.source">
        <source>Like the source file</source>
        <translation>Wie die Quelldatei</translation>
    </message>
    <message id="prefs.names.own">
        <source>A pattern of my own</source>
        <translation>Ein eigenes Muster</translation>
    </message>
    <message id="prefs.names.choice">
        <source>Names:</source>
        <translation>Namen:</translation>
    </message>
    <message id="prefs.names.fields">
        <source>Fields: {title} {artist} {albumartist} {album} {track} {track:02} {disc} {year} {genre} {stem} {folder}; / makes folders</source>
        <extracomment>The fields a name pattern may use; kept as they are in every language.</extracomment>
        <translation>Felder: {title} {artist} {albumartist} {album} {track} {track:02} {disc} {year} {genre} {stem} {folder}; / legt Ordner an</translation>
    </message>
    <message id="prefs.names.pattern">
        <source>Pattern:</source>
        <translation>Muster:</translation>
    </message>
    <message id="prefs.names.portable">
        <source>Names safe for USB sticks and players</source>
        <translation>Namen, die USB-Sticks und Player vertragen</translation>
    </message>
    <message id="prefs.names.portable_tip">
        <source>No \ : * ? &quot; &lt; &gt; | in names and no trailing dots, as FAT and exFAT want them (always so on those)</source>
        <translation>Kein \ : * ? &quot; &lt; &gt; | in Namen und keine Punkte am Ende, wie FAT und exFAT es verlangen (dort immer)</translation>
    </message>
    <message id="prefs.names.empty">
        <source>Type a pattern, such as {artist} - {title}</source>
        <translation>Geben Sie ein Muster ein, etwa {artist} - {title}</translation>
    </message>
    <message id="prefs.names.refused">
        <source>Not usable: %1</source>
        <extracomment>The name pattern typed cannot be used; %1 says why (which field is unknown).</extracomment>
        <translation>Nicht verwendbar: %1</translation>
    </message>
    <message id="prefs.names.preview">
        <source>First file: %1</source>
        <extracomment>The output name the first file of the list gets with the choices shown.</extracomment>
        <translation>Erste Datei: %1</translation>
    </message>
    <message id="cue.unreadable">
        <source>not a cue sheet that can be read</source>
        <extracomment>Why a cue sheet was not added: it cannot be read as one.</extracomment>
        <translation>keine lesbare Cue-Datei</translation>
    </message>
    <message id="cue.no_track">
        <source>the cue sheet lists no track</source>
        <extracomment>Why a cue sheet was not added.</extracomment>
        <translation>die Cue-Datei enthält keinen Titel</translation>
    </message>
    <message id="cue.missing_file">
        <source>a file the cue sheet names is missing</source>
        <extracomment>Why a cue sheet was not added: a file it names is not there.</extracomment>
        <translation>eine Datei, die die Cue-Datei nennt, fehlt</translation>
    </message>
    <message id="cue.unusable_file">
        <source>a file the cue sheet names is not audio that can be converted</source>
        <extracomment>Why a cue sheet was not added: a file it names is no audio mp3mill can convert.</extracomment>
        <translation>eine Datei, die die Cue-Datei nennt, ist kein umwandelbares Audio</translation>
    </message>
    <message id="cue.past_the_end">
        <source>the cue sheet&apos;s times go past the end of its file</source>
        <extracomment>Why a cue sheet was not added: a track starts after the end of its file.</extracomment>
        <translation>die Zeiten der Cue-Datei reichen über das Ende ihrer Datei hinaus</translation>
    </message>
    <message id="cue.out_of_order">
        <source>the cue sheet&apos;s times are out of order</source>
        <extracomment>Why a cue sheet was not added: its times go backwards.</extracomment>
        <translation>die Zeiten der Cue-Datei sind nicht in der richtigen Reihenfolge</translation>
    </message>
    <message id="prefs.replaygain">
        <source>Loudness tags (ReplayGain)</source>
        <translation>Lautheits-Tags (ReplayGain)</translation>
    </message>
    <message id="notify.title">
        <source>mp3mill</source>
        <extracomment>Title of the desktop notification at the end of a batch.</extracomment>
        <translation>mp3mill</translation>
    </message>
    <message id="notify.with_failures">
        <source>%1 converted, %2 failed</source>
        <extracomment>Desktop notification at the end of a batch in which not every file converted: %1 converted, %2 failed, %3 neither (stopped or not started).</extracomment>
        <translation>%1 umgewandelt, %2 gescheitert</translation>
    </message>
    <message id="notify.open_folder">
        <source>Open Folder</source>
        <extracomment>Button of the desktop notification: shows the folder of the converted files.</extracomment>
        <translation>Ordner öffnen</translation>
    </message>
    <message id="access.vbr_slider">
        <source>Variable quality level</source>
        <translation>Stufe der variablen Qualität</translation>
    </message>
</context>
</TS>
