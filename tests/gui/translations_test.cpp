// The application's and Qt's translations: the locale chooses them, every
// key the window logic asks for has a text of its own in each language, and
// the window, its alerts and Qt's own buttons speak the chosen language.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <map>
#include <string>

#include "app/text_keys.h"
#include "platform/qt/qt_drop_area.h"
#include "platform/qt/qt_localization.h"
#include "platform/qt/qt_translations.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace {

using platform::qt::QtLocalization;
using platform::qt::QtTranslations;

const QLocale kGerman{QLocale::German, QLocale::Germany};
const QLocale kEnglish{QLocale::English, QLocale::UnitedStates};

// Another German-speaking territory gets the German texts, while a language without a translation
// and the plain C locale fall back to English.
TEST(Translations, TheLocaleChoosesTheLanguageAndEnglishServesTheRest) {
    struct Case {
        QLocale locale;
        const char *language;
        const char *noFolderText;
    };
    const Case cases[] = {
        {kGerman, "de", "Bitte wählen Sie zuerst einen Zielordner."},
        {QLocale(QLocale::German, QLocale::Austria), "de", "Bitte wählen Sie zuerst einen Zielordner."},
        {kEnglish, "en", "Please choose an output folder first."},
        {QLocale(QLocale::Japanese, QLocale::Japan), "en", "Please choose an output folder first."},
        {QLocale::c(), "en", "Please choose an output folder first."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The translations count only while this object lives, so it has to stand before the
        // lookups and last until the end of the pass.
        const QtTranslations translations(c.locale);
        // Compared as a prefix, which also accepts a language name with a territory after it.
        EXPECT_TRUE(translations.language().startsWith(QLatin1String(c.language))) << translations.language().toStdString();
        QtLocalization strings(c.locale);
        EXPECT_EQ(strings.localizedString(app::text::kNoOutputFolder), c.noFolderText);
        // A key without a text comes back unchanged, which is what lets the next test recognise
        // missing translations.
        EXPECT_EQ(strings.localizedString("no such key"), "no such key");
    }
    // With no translation installed, the ID itself comes back.
    EXPECT_EQ(QtLocalization(kEnglish).localizedString(app::text::kNoOutputFolder), app::text::kNoOutputFolder);
    EXPECT_EQ(QtLocalization(kGerman).uppercaseWithCurrentLocale("pcm_s16le"), "PCM_S16LE");
}

TEST(Translations, EveryKeyOfTheWindowLogicHasItsOwnTextInEachLanguage) {
    // The English texts are copied out inside a block of their own. Its end takes the English
    // translation away before the German one is installed, so the two cannot mix and can still be
    // compared afterwards.
    std::map<std::string, std::string> english;
    {
        const QtTranslations translations(kEnglish);
        QtLocalization strings(kEnglish);
        for (const char *key : app::text::kAll) english[key] = strings.localizedString(key);
    }
    const QtTranslations translations(kGerman);
    QtLocalization strings(kGerman);
    for (const char *key : app::text::kAll) {
        SCOPED_TRACE(key);
        const std::string german = strings.localizedString(key);
        // A missing text would come back as the key itself, hence the comparison with the key in
        // both languages. A German text equal to the English one counts as untranslated too, so a
        // word that is the same in both languages would fail here.
        EXPECT_NE(english[key], key);
        EXPECT_FALSE(english[key].empty());
        EXPECT_NE(german, key);
        EXPECT_NE(german, english[key]) << "left in English";
    }
    // These texts carry a %@ placeholder, which a translation has to keep.
    for (const char *key : {app::text::kProgressFile, app::text::kProgressMethod}) {
        EXPECT_NE(english[key].find("%@"), std::string::npos) << key;
        EXPECT_NE(strings.localizedString(key).find("%@"), std::string::npos) << key;
    }
    // The digits have to stand together: a grouped form such as 9,999 or 9.999 would not be found.
    EXPECT_NE(english[app::text::kTooManyFiles].find("9999"), std::string::npos);
    EXPECT_NE(strings.localizedString(app::text::kTooManyFiles).find("9999"), std::string::npos);
}

// Builds a new button box at each call, so that the text comes from the translations installed at
// that moment. The & that marks the keyboard shortcut is removed, since its place may differ
// between languages.
QString cancelButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
}

TEST(Translations, QtsOwnTextsFollowTheLocaleWhileInstalled) {
    {
        const QtTranslations translations(kGerman);
        // Qt's own texts come from a separate file, so its absence is reported by name here and
        // not as a puzzling mismatch of the button text.
        ASSERT_TRUE(translations.hasQtTranslation()) << "qtbase_de.qm missing (Debian: qt6-translations-l10n)";
        EXPECT_EQ(cancelButtonText(), QStringLiteral("Abbrechen"));
    }
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
}

class GermanWindowTest : public guitest::WindowTest {};

TEST_F(GermanWindowTest, TheWindowAndItsAlertsSpeakGerman) {
    // The locale has to be set before start(), which builds the window and its texts.
    locale = kGerman;
    start();
    EXPECT_EQ(w().window->windowTitle(), QStringLiteral("mp3mill"));
    EXPECT_EQ(w().addFilesButton->text(), QStringLiteral("Dateien hinzufügen…"));
    EXPECT_EQ(w().convertButton->text(), QStringLiteral("Umwandeln"));
    EXPECT_EQ(w().cancelButton->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(w().table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Datei"));
    EXPECT_EQ(w().rate1->text(), QStringLiteral("320 kbit/s"));

    fixtures::TempDir dir;
    const std::filesystem::path junk = dir.path() / "junk.mp3";
    // Random bytes under an .mp3 name get past any look at the extension but cannot be read as
    // audio, which brings up the alert.
    fixtures::writeRandomBytes(junk, 4096);
    guitest::dropFiles(w().dropArea, {junk});
    ASSERT_TRUE(guitest::waitFor([&] { return !panels.alerts.empty(); }));
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(panels.alerts[0].message.rfind("Diese Datei kann nicht umgewandelt werden", 0), 0u) << panels.alerts[0].message;
}

}  // namespace
