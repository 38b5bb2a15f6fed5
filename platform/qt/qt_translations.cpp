/*
 * Loads two translators, one for the application's texts and one for Qt's, and keeps them
 * installed until the object is destroyed. The two loads are independent, so either may succeed
 * without the other.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace platform::qt {

namespace {
constexpr const char *kFallbackLanguage = "en";
}

QString QtTranslations::directory() { return QStringLiteral(":/mp3mill/i18n"); }

QtTranslations::QtTranslations(const QLocale &locale) {
    // QTranslator::load(locale, ...) tries each of the locale's UI languages
    // ("de-AT", then "de", ...).
    const bool found = app_.load(locale, QStringLiteral("mp3mill"), QStringLiteral("_"), directory()) ||
                       app_.load(QStringLiteral("mp3mill_%1").arg(QLatin1String(kFallbackLanguage)), directory());
    if (found) appInstalled_ = QCoreApplication::installTranslator(&app_);
    // Installed second, so Qt searches it first. It needs no English fallback, because Qt's source
    // texts are English.
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtInstalled_ = QCoreApplication::installTranslator(&qt_);
}

QtTranslations::~QtTranslations() {
    // Only translators that were installed are removed, in reverse order.
    if (qtInstalled_) QCoreApplication::removeTranslator(&qt_);
    if (appInstalled_) QCoreApplication::removeTranslator(&app_);
}

}  // namespace platform::qt
