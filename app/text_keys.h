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
// One alert for the refused files of an intake: %1 their number, %2 the
// first of their names, each on a line of its own.
inline constexpr const char kRefusedFiles[] = "refused_files";
// The red line in the video-quality warning drawer.
inline constexpr const char kVideoWarning[] = "drawer.video_warning";
// Format strings of the progress view; "%@" stands for the file name or its
// extension (see fillPlaceholder in app/format.h).
inline constexpr const char kProgressFile[] = "progress.file";
inline constexpr const char kProgressMethod[] = "progress.method";
// The whole batch's line under the bar: %1 files finished, %2 files in all,
// %3 the overall percentage; then, once known, the time left (%1).
inline constexpr const char kProgressOverall[] = "progress.overall";
inline constexpr const char kProgressTimeLeft[] = "progress.time_left";

inline constexpr std::array kAll = {kNotMedia,       kNoOutputFolder,  kTooManyFiles,    kRefusedFiles,
                                    kVideoWarning,   kProgressFile,    kProgressMethod,  kProgressOverall,
                                    kProgressTimeLeft};

}  // namespace app::text
