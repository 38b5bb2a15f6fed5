// The preferences' "File names" in the real window: ready patterns, a typed
// one with the first job's name as it would come out, the refusal of an
// unknown field, and the list's column of final names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_file_names_box.h"
#include "platform/qt/qt_preferences_panel.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace {

using platform::qt::PreferencesDialog;

class FileNamesWindowTest : public guitest::WindowTest {
protected:
    // Looked up again on each call, because the dialog comes and goes: null means the window has
    // no such child, while a dialog that is merely hidden would still be found.
    PreferencesDialog *dialog() { return w().window->findChild<PreferencesDialog *>(); }
    fixtures::TempDir dir;
};

TEST_F(FileNamesWindowTest, PatternsPreviewRefuseAndName) {
    // The tags are picked to show in the previews: the title has a colon for the portable switch
    // to replace, the track has one digit to pad, and no album artist is set.
    ASSERT_TRUE(fixtures::makeTone(dir / "tone.flac", 0.3, 44100, 2,
                                   {"-metadata", "title=Night: Song", "-metadata", "artist=The Band", "-metadata",
                                    "album=Live", "-metadata", "track=7"}));
    start();
    guitest::dropFiles(w().dropArea, {dir / "tone.flac"});
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    w().preferencesButton->click();
    ASSERT_TRUE(guitest::waitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    platform::qt::FileNamesBox *names = dialog()->fileNames;
    QPushButton *ok = dialog()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(names->choice->currentIndex(), 0);
    EXPECT_FALSE(names->pattern->isEnabled());
    EXPECT_EQ(names->preview->text(), QStringLiteral("First file: tone.mp3"));

    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends it
    // by hand.
    names->choice->setCurrentIndex(2);
    emit names->choice->activated(2);
    EXPECT_EQ(names->pattern->text(), QStringLiteral("{albumartist}/{album}/{track:02} {title}"));
    // With no album artist tag, {albumartist} comes out as the artist, and {track:02} turns 7 into
    // 07. The colon stays while portable names are off.
    EXPECT_EQ(names->preview->text(), QStringLiteral("First file: The Band/Live/07 Night: Song.mp3"));
    names->portable->setChecked(true);
    EXPECT_EQ(names->preview->text(), QStringLiteral("First file: The Band/Live/07 Night_ Song.mp3"));

    // Typing: an unknown field is refused, OK waits for a pattern that works.
    names->pattern->selectAll();
    // The selected text is replaced by the first key, and the keys that follow pass through
    // unfinished patterns; only the end result is checked. Typing also moves the choice to its
    // last entry.
    QTest::keyClicks(names->pattern, QStringLiteral("{artist} - {titel}"));
    EXPECT_EQ(names->choice->currentIndex(), names->choice->count() - 1);
    EXPECT_EQ(names->preview->text(), QStringLiteral("Not usable: unknown field {titel} in the name pattern"));
    EXPECT_FALSE(ok->isEnabled());
    names->pattern->selectAll();
    QTest::keyClicks(names->pattern, QStringLiteral("{artist} - {title}"));
    // The portable switch is still on from before, hence the underscore in a pattern typed
    // afterwards.
    EXPECT_EQ(names->preview->text(), QStringLiteral("First file: The Band - Night_ Song.mp3"));
    ASSERT_TRUE(ok->isEnabled());
    ok->click();
    // Waits until the dialog is gone as a child of the window, not just closed, so the values
    // below come from the controller alone.
    ASSERT_TRUE(guitest::waitFor([&] { return dialog() == nullptr; }));
    EXPECT_EQ(controller().preferences().name_pattern, "{artist} - {title}");
    EXPECT_TRUE(controller().preferences().portable_names);
}

}  // namespace
