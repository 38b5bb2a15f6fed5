// The settings kept between runs, in QSettings: the desktop's usual
// configuration file for the application (its organization and application
// names are set in main), or a file of its own (the tests').
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "platform/preferences.h"

namespace platform::qt {

class QtSettingsStore : public SettingsStore {
public:
    // file empty: the application's usual settings.
    explicit QtSettingsStore(const QString &file = QString());

    std::optional<std::string> value(const std::string &key) const override;
    void setValue(const std::string &key, const std::string &value) override;
    // Writes what was set to the file now (QSettings also does so by itself).
    void sync() { settings_->sync(); }

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace platform::qt
