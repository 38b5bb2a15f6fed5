#include "platform/qt/qt_localization.h"

#include <QString>

namespace platform::qt {

QtLocalization::QtLocalization(const QLocale &locale) : locale_(locale) {}

std::string QtLocalization::localizedString(const std::string &key) {
    // qtTrId gives the ID back when no installed translator knows it.
    return qtTrId(key.c_str()).toStdString();
}

std::string QtLocalization::uppercaseWithCurrentLocale(const std::string &text) {
    return locale_.toUpper(QString::fromStdString(text)).toStdString();
}

std::string QtLocalization::languageCode() const {
    // The first of the user's languages that the window speaks, as the
    // translations are chosen; English for all others.
    for (const QString &language : locale_.uiLanguages()) {
        if (language.startsWith(QLatin1String("de"))) return "de";
        if (language.startsWith(QLatin1String("en"))) return "en";
    }
    return "en";
}

}  // namespace platform::qt
