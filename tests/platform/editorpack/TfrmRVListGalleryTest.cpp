/*
 * Checks which list the gallery dialog hands to the list command after OK, and what it preselects
 * from the caret's paragraph. The fixture gives the editor two list styles, one that matches no
 * preset and one that equals the first numbered preset apart from its name, and keeps their
 * numbers for comparison with ListNo(). Init() reads the editor before the dialog is shown, and
 * the results are read from the form after exec() returns. On both pages row 0 means no list, so
 * preset n sits in row n + 1.
 */
#include "platform/editorpack/TfrmRVListGallery.h"

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichLists.h"

#include "support/CaseNames.h"
#include "support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <optional>

namespace {

using namespace platform;

// An editor of two paragraphs that has the first numbered list among its list styles, under
// another name, after a list of its own; the caret stands in no list.
class TfrmRVListGalleryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ListStyle own = TfrmRVListGallery::BulletLists().front();
        // This change to the first level makes the style differ from the presets, so the gallery
        // cannot recognise it as one of them.
        own.Levels.front().FormatString = "+";
        ownList = editor.styles().addListStyle(own);
        ListStyle numbered = TfrmRVListGallery::NumberedLists().front();
        // Only the name differs from the preset. The gallery is expected to find this style all
        // the same, so its comparison must not depend on the name.
        numbered.StyleName = "Imported numbering";
        numberedList = editor.styles().addListStyle(numbered);
        ItemWriter w(editor.richDocument(), DocumentPart{});
        for (const char *text : {"eins", "zwei"})
            w.addText(QString::fromLatin1(text), 0, 0, true);
        // The tests apply lists to the paragraph with the caret and read the marker from there, so
        // its place has to be fixed.
        editor.caretToStart();
        editor.clearUndo();
    }

    RichEditor editor;
    // -1 is also what ListNo() gives when the editor has no matching list, so SetUp() has to
    // replace it before a comparison means anything.
    int ownList = -1;
    int numberedList = -1;
};

// What the list command reads on OK.
struct GalleryResult
{
    // Empty when no preset is chosen, either because row 0 is selected or because the caret's list
    // is not in the gallery.
    std::optional<ListStyle> list;
    int listNo;
    int startFrom;
    bool useStartFrom;
};

GalleryResult read(const TfrmRVListGallery &form)
{
    return {form.ChosenList(), form.ListNo(), form.StartFrom(), form.UseStartFrom()};
}

struct GalleryCase
{
    const char *name;
    std::function<void(TfrmRVListGallery &)> fill;
    // Points into the preset lists and owns nothing, so those lists have to outlive the test
    // cases.
    const ListStyle *expectedList;  // null: none
    // A flag rather than a number, because the number is known only once SetUp() has added the
    // style, long after the cases are built.
    bool expectEditorsNumberedList; // else -1
    bool useStartFrom;
    int startFrom; // checked when used
};

// Adds the parameter on top of the plain fixture, so the TEST_F tests below can use the same
// editor without one.
class TfrmRVListGalleryTest : public TfrmRVListGalleryFixture,
                              public ::testing::WithParamInterface<GalleryCase>
{
};

TEST_P(TfrmRVListGalleryTest, OkGivesTheCommandTheChosenList)
{
    const GalleryCase &c = GetParam();
    TfrmRVListGallery form;
    form.Init(editor);
    testsupport::whenShown<TfrmRVListGallery>([&c](TfrmRVListGallery &shown) {
        c.fill(shown);
        shown.accept();
    });
    ASSERT_EQ(form.exec(), QDialog::Accepted);
    const GalleryResult result = read(form);
    if (c.expectedList) {
        // ASSERT stops the test here, since dereferencing an empty optional on the next line would
        // be undefined.
        ASSERT_TRUE(result.list.has_value());
        EXPECT_EQ(*result.list, *c.expectedList);
    } else {
        EXPECT_FALSE(result.list.has_value());
    }
    EXPECT_EQ(result.listNo, c.expectEditorsNumberedList ? numberedList : -1);
    EXPECT_EQ(result.useStartFrom, c.useStartFrom);
    if (c.useStartFrom) {
        EXPECT_EQ(result.startFrom, c.startFrom);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    TfrmRVListGalleryTest,
    ::testing::Values(GalleryCase{"none",
                                  [](TfrmRVListGallery &f) {
                                      // Page 1 holds the numbered lists and page 0 the bullets.
                                      // Row 0 on either gives no list.
                                      f.pcGallery->setCurrentIndex(1);
                                      f.lstNumbering->setCurrentRow(0);
                                  },
                                  nullptr,
                                  false,
                                  false,
                                  0},
                      GalleryCase{"bullet list the editor lacks",
                                  [](TfrmRVListGallery &f) {
                                      f.pcGallery->setCurrentIndex(0);
                                      // Row 3 is preset 2, because row 0 is taken by "none". The
                                      // editor has no such style, so ListNo() stays -1 and the
                                      // command gets just the preset.
                                      f.lstBullets->setCurrentRow(3);
                                  },
                                  &TfrmRVListGallery::BulletLists()[2],
                                  false,
                                  false,
                                  0},
                      GalleryCase{"numbered list the editor has, starting at five",
                                  [](TfrmRVListGallery &f) {
                                      f.pcGallery->setCurrentIndex(1);
                                      // Row 1 is preset 0, the one SetUp() added under another
                                      // name. The result therefore carries both the preset and the
                                      // number of the editor's own style.
                                      f.lstNumbering->setCurrentRow(1);
                                      f.cbStart->setChecked(true);
                                      f.seStart->setValue(5);
                                  },
                                  &TfrmRVListGallery::NumberedLists()[0],
                                  true,
                                  true,
                                  5},
                      GalleryCase{"start value of a list left on the other page is not used",
                                  [](TfrmRVListGallery &f) {
                                      f.pcGallery->setCurrentIndex(1);
                                      f.lstNumbering->setCurrentRow(2);
                                      f.cbStart->setChecked(true);
                                      f.seStart->setValue(7);
                                      // Leaves row 2 and start value 7 set on the numbering page.
                                      // The page in front at OK decides, so the result is bullet
                                      // preset 0 with no start value.
                                      f.pcGallery->setCurrentIndex(0);
                                      f.lstBullets->setCurrentRow(1);
                                  },
                                  &TfrmRVListGallery::BulletLists()[0],
                                  false,
                                  false,
                                  0}),
    testsupport::namedBy(&GalleryCase::name));

TEST_F(TfrmRVListGalleryFixture, OpensOnTheCaretsListAndItsStartValue)
{
    // The 3 and the true must come back as StartFrom() and UseStartFrom() when the form is opened
    // on this paragraph.
    RichLists(editor).applyListStyle(numberedList, 0, 3, true, false);
    TfrmRVListGallery form;
    form.Init(editor);
    EXPECT_EQ(form.pcGallery->currentIndex(), 1);
    EXPECT_EQ(form.lstNumbering->currentRow(), 1);
    EXPECT_EQ(form.ListNo(), numberedList);
    EXPECT_TRUE(form.UseStartFrom());
    EXPECT_EQ(form.StartFrom(), 3);
}

TEST_F(TfrmRVListGalleryFixture, AListOfTheEditorsOwnIsNoPresetAndEscapeGivesNothing)
{
    RichLists(editor).applyListStyle(ownList, 0, 1, false, false);
    TfrmRVListGallery form;
    form.Init(editor);
    EXPECT_FALSE(form.ChosenList().has_value());
    // The paragraph does have a list, but since it matches no preset the form reports -1 rather
    // than ownList.
    EXPECT_EQ(form.ListNo(), -1);
    testsupport::whenShown<TfrmRVListGallery>([](TfrmRVListGallery &shown) {
        // Makes a choice first, so that Escape has something to discard.
        shown.lstBullets->setCurrentRow(2);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&shown, &escape);
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    // The paragraph must still carry its own list after the dialog has been cancelled.
    EXPECT_EQ(RichLists::marker(editor.textCursor().block()).ListNo, ownList);
}

} // namespace
