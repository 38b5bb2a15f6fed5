// The conversion preferences and their dialog, and the settings kept
// between runs of the application.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class Window;

// What the preferences dialog shows and changes. Zero everywhere is the
// plain output: title, artist and album; ID3v2.4; constant bit rate.
struct Preferences {
    int32_t tagMode = 0;       // 0: title, artist and album; 1: all tags and the cover
    int32_t id3Version = 0;    // 0 or 4: ID3v2.4; 3: ID3v2.3
    int32_t rateControl = 0;   // 0: constant bit rate (the quality sliders); 1: variable quality
    int32_t vbrQuality = 0;    // 0 (best) .. 9
    int32_t workerCount = 0;   // files converted at once; 0: automatic
    bool keepFolderStructure = false;  // a dropped folder's subfolders are kept under the output folder
    bool replayGain = false;           // loudness tags (ReplayGain 2.0 track and album values)
    bool operator==(const Preferences &) const = default;
};

class PreferencesPanel {
public:
    virtual ~PreferencesPanel() = default;
    // Shows the preferences dialog over the window, filled in from current,
    // offering 1 to maxWorkers files at once besides automatic; returns at
    // once and later calls completion exactly once, on the main thread, with
    // the result (ModalResponseOK for OK) and the values chosen.
    virtual void beginPreferencesSheet(Window *window, const Preferences &current, int maxWorkers,
                                       std::function<void(int result, Preferences chosen)> completion) = 0;
};

// Texts stored under keys, kept between runs (the desktop's usual place for
// an application's settings).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The text stored under key; nothing when none is.
    virtual std::optional<std::string> value(const std::string &key) const = 0;
    virtual void setValue(const std::string &key, const std::string &value) = 0;
};

}  // namespace platform
