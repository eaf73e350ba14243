#pragma once

#include "editor/commands/RVAControlPanel.h"
#include "editor/longtext/RVController.h"
#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"
#include "platform/text/Cp1252.h"
#include "ui/menus/MenuRouting.h"

#include "support/EnvScope.h"
#include "support/SpellDictionary.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editortest {

// The program's controller over a program folder of its own, its spell component reading the
// fixture dictionary (Haus, Brief, gehen, ...), and a shown form to put editors on.
class ControllerTest : public ::testing::Test
{
protected:
    ControllerTest()
        : programDir("TARVO_PROGRAM_DIR", dir.path())
    {
        office::InitRVActions();
        testsupport::writeSpellDictionary(dir.path(), "de_XX", false);
    }
    void SetUp() override
    {
        controller = office::GetRVController();
        ASSERT_NE(controller, nullptr);
        // the controller lives for the process; tests before this one may have released the
        // spell component it was given, so it gets the current one
        controller->RVAddictSpell31 = &platform::spell::SpellChecker::instance();
        controller->RVAControlPanel->setRVAddictSpell3(controller->RVAddictSpell31);
        platform::spell::SpellChecker &spell = *controller->RVAddictSpell31;
        spell.config().folders = {dir.path()};
        spell.config().activeMainDictionaries = {"de_XX.dic"};
        spell.config().options.set(platform::spell::SpellOption::LiveSpelling, true);
        spell.reloadDictionaries();
        form.resize(800, 500);
        formLayout = new QVBoxLayout(&form);
    }
    ~ControllerTest() override
    {
        while (!office::RVEditorList().empty())
            office::UnregisterRVEditor(office::RVEditorList().front()->Editor);
        office::ReleaseRVController();
        platform::spell::SpellChecker::release();
        office::DoneRVActions();
    }

    // A new editor on the form holding the text (Windows-1252).
    platform::RichEditor *addEditor(const std::string &text = {})
    {
        auto *editor = new platform::RichEditor(&form);
        formLayout->addWidget(editor);
        if (!text.empty())
            editor->insertTextAsTyped(platform::Cp1252::toQString(text));
        editor->clearUndo();
        return editor;
    }
    // Registers one editor with its flags and no toolbar.
    static void registerEditor(platform::RichEditor *editor, std::uint16_t flags)
    {
        office::RegisterRVEditor({editor}, {}, {flags}, {}, {}, nullptr, nullptr, {}, nullptr);
    }
    // The words of the first paragraph with a live-spelling mark.
    static std::vector<std::string> marked(platform::RichEditor &editor)
    {
        QCoreApplication::processEvents();
        std::vector<std::string> out;
        const QTextBlock b = editor.richDocument().textDocument().begin();
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out.push_back(platform::Cp1252::fromQString(b.text().mid(r.start, r.length)));
        return out;
    }

    testsupport::TempDir dir;
    testsupport::EnvScope programDir;
    office::TFRVController *controller = nullptr;
    QWidget form;
    QVBoxLayout *formLayout = nullptr;
};

} // namespace editortest
