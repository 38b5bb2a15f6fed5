// Localized strings from the string tables in the resources
// (":/mp3mill/strings/<language>.strings", lines "key = text"), the table
// chosen from the locale's languages, English when none matches.
#pragma once

#include <QLocale>
#include <QString>
#include <string>
#include <unordered_map>

#include "platform/services.h"

namespace platform::qt {

class QtLocalization : public Localization {
public:
    explicit QtLocalization(const QLocale &locale = QLocale::system());

    std::string localizedString(const std::string &key) override;
    std::string uppercaseWithCurrentLocale(const std::string &text) override;

    // The same for the window's own texts.
    QString text(const std::string &key);
    // The language whose table is in use ("en", "de").
    const QString &language() const { return language_; }

    // The table of one language; empty when there is none.
    static std::unordered_map<std::string, std::string> loadTable(const QString &language);
    static bool hasTable(const QString &language);

private:
    QLocale locale_;
    QString language_;
    std::unordered_map<std::string, std::string> table_;
};

}  // namespace platform::qt
