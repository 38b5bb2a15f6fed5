// The conversion preferences and their dialog, and the settings kept
// between runs of the application.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/batch_settings.h"

namespace platform {

class Window;

// What the preferences dialog shows and changes: the batch's settings (all
// but the constant bit rate, which the window's quality sliders choose).
// The defaults are the plain output: title, artist and album; ID3v2.4;
// constant bit rate; one file per CPU; the outputs all in the output folder.
using Preferences = BatchSettings;

// What the dialog shows under the name pattern it holds: the name the first
// job of the list would get with those preferences, or why the pattern
// cannot be used (the dialog then refuses OK).
struct NamePreview {
    bool usable = true;
    std::string text;  // "Artist/Album/01 Title.mp3"; "" without a job; else the reason
};
using NamePreviewer = std::function<NamePreview(const Preferences &)>;

class PreferencesPanel {
public:
    virtual ~PreferencesPanel() = default;
    // Shows the preferences dialog over the window, filled in from current,
    // offering 1 to maxWorkers files at once besides automatic; returns at
    // once and later calls completion exactly once, on the main thread, with
    // the result (ModalResponseOK for OK) and the values chosen. preview
    // tells the dialog what the names come out as while they are chosen.
    virtual void beginPreferencesSheet(Window *window, const Preferences &current, int maxWorkers,
                                       std::function<void(int result, Preferences chosen)> completion,
                                       NamePreviewer preview) = 0;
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
