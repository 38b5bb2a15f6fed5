// The preferences dialog in the real window, the folder commands, and the
// settings file that carries the choices to the next run.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>

#include "engine/engine.h"
#include "platform/qt/qt_drop_area.h"
#include "platform/qt/qt_preferences_panel.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace {

using platform::qt::PreferencesDialog;

class PreferencesWindowTest : public guitest::WindowTest {
protected:
    PreferencesDialog *dialog() { return w().window->findChild<PreferencesDialog *>(); }
    void showList() {
        ASSERT_TRUE(fixtures::makeTone(dir / "tone.wav", 0.5));
        guitest::dropFiles(w().dropArea, {dir / "tone.wav"});
        ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    }
    void finish(PreferencesDialog *d, QDialogButtonBox::StandardButton which) {
        d->findChild<QDialogButtonBox *>()->button(which)->click();
        ASSERT_TRUE(guitest::waitFor([&] { return dialog() == nullptr; }));
    }
    fixtures::TempDir dir;
};

// The list view's button and Ctrl+, open the dialog with the values in
// force; OK applies what it shows, cancel nothing; the list view then reads
// "variable quality" where the bit rate stands, and keeps its size.
TEST_F(PreferencesWindowTest, ButtonAndShortcutOpenTheDialogAndOkApplies) {
    start();
    showList();
    const QSize listSize = w().window->size();
    w().preferencesButton->click();
    ASSERT_TRUE(guitest::waitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    PreferencesDialog *d = dialog();
    EXPECT_EQ(d->tags->currentIndex(), 0);
    EXPECT_EQ(d->id3Version->currentIndex(), 0);
    EXPECT_EQ(d->encoding->currentIndex(), 0);
    EXPECT_FALSE(d->vbrQuality->isEnabled());
    EXPECT_EQ(d->workers->count(), 1 + available_cpu_count());
    EXPECT_EQ(d->workers->currentIndex(), 0);
    EXPECT_FALSE(d->keepFolders->isChecked());
    EXPECT_FALSE(d->replayGain->isChecked());
    EXPECT_EQ(d->replayGain->text(), QStringLiteral("Loudness tags (ReplayGain)"));
    EXPECT_EQ(d->existingOutputs->currentIndex(), 0);
    EXPECT_EQ(d->existingOutputs->itemText(2), QStringLiteral("Update it when the source has changed"));
    EXPECT_FALSE(d->copyMp3->isChecked());

    d->tags->setCurrentIndex(1);
    d->id3Version->setCurrentIndex(1);
    d->encoding->setCurrentIndex(1);
    EXPECT_TRUE(d->vbrQuality->isEnabled());
    d->vbrQuality->setValue(2);
    EXPECT_EQ(d->vbrText->text(), QStringLiteral("V2 ≈ 190 kbit/s"));
    // Read by a screen reader: every control named, the level in words.
    for (QWidget *control : d->findChildren<QWidget *>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisible()) continue;
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(access, nullptr);
        EXPECT_FALSE(access->text(QAccessible::Name).trimmed().isEmpty()) << control->objectName().toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d->vbrQuality)->text(QAccessible::Description),
              QStringLiteral("V2 ≈ 190 kbit/s"));
    d->workers->setCurrentIndex(1);
    d->keepFolders->setChecked(true);
    d->replayGain->setChecked(true);
    d->existingOutputs->setCurrentIndex(2);
    d->copyMp3->setChecked(true);
    finish(d, QDialogButtonBox::Ok);

    platform::Preferences expected;
    expected.tag_mode = TagMode::AllTagsAndCover;
    expected.id3_version = Id3Version::V2_3;
    expected.rate_control = RateControl::VariableQuality;
    expected.vbr_quality = 2;
    expected.worker_count = 1;
    expected.keep_folder_structure = true;
    expected.replaygain = true;
    expected.existing_output = ExistingOutput::Update;
    expected.copy_mp3_sources = true;
    EXPECT_EQ(controller().preferences(), expected);
    EXPECT_EQ(w().qualityTitle1->text(), QStringLiteral("Variable quality"));
    EXPECT_EQ(w().rate1->text(), QStringLiteral("V2 ≈ 190 kbit/s"));
    EXPECT_FALSE(w().slider1->isEnabled());
    EXPECT_EQ(w().window->size(), listSize);

    w().window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w().window));
    QTest::keyClick(w().window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(guitest::waitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    EXPECT_EQ(dialog()->chosen(), expected);
    dialog()->encoding->setCurrentIndex(0);
    // Esc closes the dialog as Cancel does.
    QTest::keyClick(dialog(), Qt::Key_Escape);
    ASSERT_TRUE(guitest::waitFor([&] { return dialog() == nullptr; }));
    EXPECT_EQ(controller().preferences(), expected);

    controller().setPreferences(platform::Preferences{});
    EXPECT_EQ(w().qualityTitle1->text(), QStringLiteral("MP3 quality"));
    EXPECT_EQ(w().rate1->text(), QStringLiteral("320 kbit/s"));
    EXPECT_TRUE(w().slider1->isEnabled());
}

// "Add Folder…" in the first and in the list view opens the folder panel
// for folders to add.
TEST_F(PreferencesWindowTest, AddFolderButtonsOpenTheFolderPanel) {
    start();
    panels.answers.push_back({platform::ModalResponseCancel, {}});
    w().addFolderButton->click();
    showList();
    w().addMoreFolderButton->click();
    ASSERT_EQ(panels.requests.size(), 2u);
    for (const auto &request : panels.requests) {
        EXPECT_TRUE(request.options.canChooseDirectories);
        EXPECT_FALSE(request.options.canChooseFiles);
    }
}

// The bit rate, its view and the preferences come back in the next run
// from the settings file.
TEST_F(PreferencesWindowTest, ChoicesComeBackFromTheSettingsFile) {
    start();
    w().moreQualityButton->click();
    w().slider2->setValue(1);  // the second stop: 48 kbit/s
    platform::Preferences chosen;
    chosen.tag_mode = TagMode::AllTagsAndCover;
    chosen.vbr_quality = 5;
    controller().setPreferences(chosen);
    shell.reset();
    EXPECT_EQ(QSettings(settingsFile(), QSettings::IniFormat).value("quality/bitRate").toString(), "48000");

    start();
    EXPECT_EQ(controller().mSamplerate(), 48000u);
    EXPECT_FALSE(w().secondQualityView->isHidden());
    EXPECT_TRUE(w().firstQualityView->isHidden());
    EXPECT_EQ(w().slider2->value(), 1);
    EXPECT_EQ(w().rate2->text(), QStringLiteral("48 kbit/s"));
    EXPECT_EQ(controller().preferences(), chosen);
}

}  // namespace
