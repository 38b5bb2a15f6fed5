// The keys under which the window logic asks the platform's Localization for
// the texts it shows: the alerts' messages, the warning drawer's line and the
// progress view's format strings. The Qt side keeps a text for each of them in
// its translations (platform/qt/app_texts.cpp).
#pragma once

#include <array>

namespace app::text {

// Alerts.
inline constexpr const char kNotMedia[] = "wx";
inline constexpr const char kNoOutputFolder[] = "mlbcz";
inline constexpr const char kTooManyFiles[] = "too_many_files";
// Under the "mlbcz" alert: the heading of the list of files without an output
// file, and the line that ends a cut-short list (%1: how many more).
inline constexpr const char kNoOutputFiles[] = "alert.no_output_files";
inline constexpr const char kMoreFiles[] = "alert.more_files";
// One alert for an intake: its message for one refused file, for several
// (%1 their number), or, when none was refused, for the files left out
// beyond a batch's capacity (%1 how many, %2 the capacity); under it each
// refused file with its reason.
inline constexpr const char kRefusedFile[] = "refused_file";
inline constexpr const char kRefusedFiles[] = "refused_files";
inline constexpr const char kLeftOutFiles[] = "left_out_files";
inline constexpr const char kRefusalNoSuchFile[] = "refusal.no_such_file";
inline constexpr const char kRefusalNotMedia[] = "refusal.not_media";
inline constexpr const char kRefusalNoAudio[] = "refusal.no_audio";
inline constexpr const char kRefusalNoDuration[] = "refusal.no_duration";
inline constexpr const char kRefusalImplausibleFormat[] = "refusal.implausible_format";
inline constexpr const char kRefusalPathTooLong[] = "refusal.path_too_long";
inline constexpr const char kRefusalNotRegularFile[] = "refusal.not_regular_file";
inline constexpr const char kRefusalEmptyFile[] = "refusal.empty_file";
inline constexpr const char kRefusalTooManyOpenFiles[] = "refusal.too_many_open_files";
inline constexpr const char kRefusalOutOfMemory[] = "refusal.out_of_memory";
inline constexpr const char kRefusalLinkedFolder[] = "refusal.linked_folder";
inline constexpr const char kRefusalImplausibleSampleRate[] = "refusal.implausible_sample_rate";
// The question when the window is closed during a batch (%1: the files not
// finished), and its two answers.
inline constexpr const char kQuitDuringBatch[] = "quit.question";
inline constexpr const char kQuitDuringBatchOne[] = "quit.question_one";
inline constexpr const char kStopAndQuit[] = "quit.stop";
inline constexpr const char kKeepConverting[] = "quit.keep_converting";
// Why a cue sheet was not added (under the intake's alert, after its name).
inline constexpr const char kCueUnreadable[] = "cue.unreadable";
inline constexpr const char kCueNoTrack[] = "cue.no_track";
inline constexpr const char kCueMissingFile[] = "cue.missing_file";
inline constexpr const char kCueUnusableFile[] = "cue.unusable_file";
inline constexpr const char kCuePastTheEnd[] = "cue.past_the_end";
inline constexpr const char kCueOutOfOrder[] = "cue.out_of_order";
// The red line in the video-quality warning drawer.
inline constexpr const char kVideoWarning[] = "drawer.video_warning";
// Format strings of the progress view; "%@" stands for the file name or its
// extension (see fillPlaceholder in app/format.h).
inline constexpr const char kProgressFile[] = "progress.file";
inline constexpr const char kProgressMethod[] = "progress.method";
// The same line naming several files at once (%@: their names).
inline constexpr const char kProgressFiles[] = "progress.files";
// The whole batch's line under the bar: %1 files finished, %2 files in all,
// %3 the overall percentage; then, once known, the time left (%1).
inline constexpr const char kProgressOverall[] = "progress.overall";
inline constexpr const char kProgressTimeLeft[] = "progress.time_left";

// The end-of-batch report: the alert's message, its lines (%1 the file's
// name), the reasons of failures, and the start view's line after a batch
// in which every file converted (%1 how many).
inline constexpr const char kReportHeading[] = "report.heading";
inline constexpr const char kReportStopped[] = "report.stopped";
inline constexpr const char kReportStoppedEmpty[] = "report.stopped_empty";
inline constexpr const char kReportCutShort[] = "report.cut_short";
inline constexpr const char kReportNotStarted[] = "report.not_started";
inline constexpr const char kConvertedOne[] = "report.converted_one";
inline constexpr const char kConvertedMany[] = "report.converted_many";
inline constexpr const char kConvertedNone[] = "report.converted_none";
// The quality panel: its title for a constant bit rate and for variable
// quality, the rate in force (%1 kbit/s), and a variable quality level (%1)
// with its typical rate (%2 kbit/s).
inline constexpr const char kQualityTitle[] = "quality.title";
inline constexpr const char kQualityTitleVbr[] = "quality.title_vbr";
inline constexpr const char kQualityRate[] = "quality.current";
inline constexpr const char kVbrLevel[] = "prefs.vbr_level";
// The desktop notification when a batch ends behind other windows: its
// title, its line when some files did not convert (%1 converted, %2 failed,
// %3 neither), and its button.
inline constexpr const char kNotifyTitle[] = "notify.title";
inline constexpr const char kNotifyWithFailures[] = "notify.with_failures";
inline constexpr const char kNotifyOpenFolder[] = "notify.open_folder";
// The report's answers: keep the files that did not convert in the list, or not.
inline constexpr const char kReportKeep[] = "report.keep";
inline constexpr const char kReportDiscard[] = "report.discard";
// The same when some files were left as they were: found up to date, or
// skipped because their name existed (%1 converted, %2 left; with one
// converted, %1 is how many were left).
inline constexpr const char kConvertedOneUpToDate[] = "report.converted_one_up_to_date";
inline constexpr const char kConvertedManyUpToDate[] = "report.converted_many_up_to_date";
inline constexpr const char kConvertedOneSkipped[] = "report.converted_one_skipped";
inline constexpr const char kConvertedManySkipped[] = "report.converted_many_skipped";
// A file skipped because a file that mp3mill did not make holds its name
// (%1 the source's name, %2 the name taken).
inline constexpr const char kReportSkippedNotOurs[] = "report.skipped_not_ours";
inline constexpr const char kFailureOpenInput[] = "failure.open_input";
inline constexpr const char kFailureNoAudio[] = "failure.no_audio";
inline constexpr const char kFailureNoDecoder[] = "failure.no_decoder";
inline constexpr const char kFailureEncoderSettings[] = "failure.encoder_settings";
inline constexpr const char kFailureCreateOutput[] = "failure.create_output";
inline constexpr const char kFailureWrite[] = "failure.write";
inline constexpr const char kFailureRead[] = "failure.read";
inline constexpr const char kFailureNoAudioDecoded[] = "failure.no_audio_decoded";
inline constexpr const char kFailureImplausibleFormat[] = "failure.implausible_format";
inline constexpr const char kFailureOutOfMemory[] = "failure.out_of_memory";
inline constexpr const char kFailureDiskFull[] = "failure.disk_full";
inline constexpr const char kFailureNoOutputFolder[] = "failure.no_output_folder";
inline constexpr const char kFailureNameTooLong[] = "failure.name_too_long";
inline constexpr const char kFailureTooManyOpenFiles[] = "failure.too_many_open_files";
inline constexpr const char kFailureNoPermission[] = "failure.no_permission";
inline constexpr const char kFailureReadOnly[] = "failure.read_only";
inline constexpr const char kFailureInputGone[] = "failure.input_gone";
inline constexpr const char kFailureInputEmpty[] = "failure.input_empty";
inline constexpr const char kFailureNotRegularFile[] = "failure.not_regular_file";
inline constexpr const char kFailurePathTooLong[] = "failure.path_too_long";
inline constexpr const char kFailureOther[] = "failure.other";

inline constexpr std::array kAll = {kNotMedia,      kNoOutputFolder, kTooManyFiles,    kNoOutputFiles,
                                    kMoreFiles,     kVideoWarning,   kProgressFile,    kProgressMethod,
                                    kProgressOverall, kProgressTimeLeft, kReportHeading,
                                    kReportStopped, kReportStoppedEmpty, kReportCutShort, kReportNotStarted,
                                    kConvertedOne, kConvertedMany, kFailureOpenInput, kFailureNoAudio,
                                    kFailureNoDecoder, kFailureEncoderSettings, kFailureCreateOutput,
                                    kFailureWrite, kFailureRead, kFailureNoAudioDecoded,
                                    kFailureImplausibleFormat, kFailureOutOfMemory, kFailureOther,
                                    kFailureDiskFull, kFailureNoOutputFolder, kFailureNameTooLong,
                                    kFailureTooManyOpenFiles, kFailureNoPermission, kFailureReadOnly,
                                    kFailureInputGone, kFailureInputEmpty, kFailureNotRegularFile,
                                    kRefusedFiles, kRefusedFile, kLeftOutFiles, kRefusalNoSuchFile,
                                    kRefusalNotMedia, kRefusalNoAudio, kRefusalNoDuration,
                                    kRefusalImplausibleFormat,
                                    kRefusalNotRegularFile, kRefusalEmptyFile, kRefusalTooManyOpenFiles,
                                    kRefusalOutOfMemory, kRefusalLinkedFolder, kRefusalImplausibleSampleRate, kRefusalPathTooLong, kFailurePathTooLong,
                                    kQuitDuringBatch, kQuitDuringBatchOne, kStopAndQuit,
                                    kKeepConverting, kProgressFiles, kConvertedNone, kReportKeep,
                                    kReportDiscard, kCueUnreadable, kCueNoTrack, kCueMissingFile, kCueUnusableFile,
                                    kCuePastTheEnd, kCueOutOfOrder, kConvertedOneUpToDate, kConvertedManyUpToDate,
                                    kConvertedOneSkipped, kConvertedManySkipped, kReportSkippedNotOurs, kNotifyWithFailures,
                                    kNotifyOpenFolder, kQualityTitle, kQualityTitleVbr};
// Not listed above: texts that read the same in every language the window
// speaks (the program's name, "%1 kbit/s", "V%1 ≈ %2 kbit/s"); their
// translations are checked like every other by the .ts test.


}  // namespace app::text
