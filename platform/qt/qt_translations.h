// The translations in force while an object of this class lives: the
// application's own (":/mp3mill/i18n/mp3mill_<language>.qm", built from
// resources/translations/*.ts; English when the locale has none) and Qt's
// (qtbase_<language>.qm from Qt's translations folder), so that the file
// dialogs and message-box buttons speak the same language as the window.
#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace platform::qt {

class QtTranslations {
public:
    explicit QtTranslations(const QLocale &locale = QLocale());
    ~QtTranslations();

    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // The language of the application's texts in use ("en", "de").
    QString language() const { return app_.language(); }
    // Whether Qt's own texts were found for the locale.
    bool hasQtTranslation() const { return qtInstalled_; }

    // Where the application's compiled translations live (in the resources).
    static QString directory();

private:
    QTranslator app_;
    QTranslator qt_;
    bool appInstalled_ = false;
    bool qtInstalled_ = false;
};

}  // namespace platform::qt
