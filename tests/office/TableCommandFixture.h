#pragma once

#include "editor/commands/RVAControlPanel.h"
#include "platform/richtext/RichEditor.h"

#include "support/EnvScope.h"
#include "support/TempDir.h"
#include "support/WidgetEvents.h"

#include <QTextTable>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace editortest {

// An editor in a shown window, the command layer started and a program folder of its own
// (the user-mode settings file lives there).
class TableCommandTest : public ::testing::Test
{
protected:
    TableCommandTest()
        : programDir("TARVO_PROGRAM_DIR", dir.path())
    {
        office::InitRVActions();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        window.resize(700, 400);
        testsupport::showActive(&window);
        editor->setFocus();
    }
    ~TableCommandTest() override { office::DoneRVActions(); }

    // The user-mode settings file's text (empty when it does not exist).
    std::string iniText() const
    {
        std::ifstream in(dir.file("UserMode.INI"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The tables of the document, in order.
    std::vector<QTextTable *> tables()
    {
        std::vector<QTextTable *> found;
        for (const platform::RichItem &item : editor->richDocument().items())
            if (item.StyleNo == platform::rvsTable)
                found.push_back(item.Table);
        return found;
    }

    testsupport::TempDir dir;
    testsupport::EnvScope programDir;
    QWidget window;
    platform::RichEditor *editor = new platform::RichEditor(&window);
    office::TRVAControlPanel panel;
};

} // namespace editortest
