// Every control of the spell forms that the user operates can be found by its name.
#include "SpellDialogFixture.h"
#include "WidgetEvents.h"
#include "controls/spell/CustomDictionariesDialog.h"
#include "controls/spell/CustomDictionaryEditDialog.h"
#include "controls/spell/NewCustomDictionary.h"
#include "controls/spell/SpellCheckConfigDialog.h"
#include "controls/spell/SpellingForm.h"
#include "support/CaseNames.h"

#include <QAccessible>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace widgets;
using namespace spelldialogtest;

namespace {

// Each case brings a factory instead of a finished form, because a form has to be built against
// the suite that the running test creates.
struct FormCase
{
    const char *name;
    std::function<std::unique_ptr<QDialog>(SpellSuite &)> make;
};

// Serves any form that can be default-constructed and needs no more than the checker. The
// dictionary editor also needs a dictionary and therefore has its own lambda.
template<class Form>
std::unique_ptr<QDialog> connected(SpellSuite &s)
{
    auto form = std::make_unique<Form>();
    form->DialogControl.connect(s.spell);
    return form;
}

struct AccessibleNamesTest : ::testing::TestWithParam<FormCase>
{
};

} // namespace

TEST_P(AccessibleNamesTest, EveryControlTheUserOperatesHasAName)
{
    // Declared before the form, so the form is destroyed first.
    SpellSuite s;
    // The dictionary editor case opens this very file.
    s.spell.createCustomDictionary("Kunden");
    std::unique_ptr<QDialog> form = GetParam().make(s);
    ASSERT_TRUE(testsupport::showActive(form.get()));
    int checked = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Skips what cannot take the focus and what would stay hidden even with the form shown,
        // such as the controls on a tab page that is not current.
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(form.get()))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        // Fatal, because the pointer is dereferenced next.
        ASSERT_TRUE(a) << w->objectName().toStdString();
        // Trimmed, so a name made only of blanks counts as missing.
        EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
        ++checked;
    }
    // Without a minimum, a form in which the loop skipped everything would pass.
    EXPECT_GE(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Forms,
    AccessibleNamesTest,
    ::testing::Values(FormCase{"settings", connected<TFSpellCheckConfigDialog>},
                      FormCase{"custom dictionaries", connected<TFCustomDictionariesDialog>},
                      FormCase{"new dictionary", connected<TFNewCustomDictionary>},
                      FormCase{"dictionary editor",
                               [](SpellSuite &s) {
                                   auto form = std::make_unique<TFCustomDictionaryEditDialog>();
                                   form->DialogControl.connect(s.spell);
                                   form->DialogControl.setCustomDictionary(
                                       s.spell.openCustomDictionary(s.dic() + "Kunden.adu"));
                                   // Converted here so that the lambda returns the pointer type
                                   // FormCase expects.
                                   return std::unique_ptr<QDialog>(std::move(form));
                               }},
                      FormCase{"spelling form", connected<TSpellingForm>}),
    testsupport::namedBy(&FormCase::name));
