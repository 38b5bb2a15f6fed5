// The window logic's texts by key, from the application's Qt translations
// (see QtTranslations): each key is a translation ID.
#pragma once

#include <QLocale>
#include <string>

#include "platform/services.h"

namespace platform::qt {

class QtLocalization : public Localization {
public:
    explicit QtLocalization(const QLocale &locale = QLocale());

    // The installed translation of key, or the key itself when none has it.
    std::string localizedString(const std::string &key) override;
    std::string uppercaseWithCurrentLocale(const std::string &text) override;
    std::string languageCode() const override;

private:
    QLocale locale_;
};

}  // namespace platform::qt
