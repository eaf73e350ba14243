#pragma once

#include "controls/stringgrid/OrderL2Data.h"
#include "core/Variant.h"
#include "editor/commands/RVAControlPanel.h"
#include "editor/commands/RVActions.h"
#include "editor/longtext/DefaultLongTextEditor.h"
#include "platform/files/Stream.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/text/Cp1252.h"
#include "settings/QZHelperSetup.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/MessageBoxForm.h"
#include "ui/ModalResult.h"

#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace longtexttest {

// The caller of an editor as the suite's grids publish it.
class TestCaller final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Preview READ Preview WRITE setPreview)
    Q_PROPERTY(int CurrentDataGridTitleMode READ CurrentDataGridTitleMode WRITE
                   setCurrentDataGridTitleMode)
public:
    int Preview() const { return m_preview; }
    void setPreview(int value) { m_preview = value; }
    int CurrentDataGridTitleMode() const { return m_mode; }
    void setCurrentDataGridTitleMode(int value) { m_mode = value; }

private:
    int m_preview = 0;
    int m_mode = 0;
};

// A caller that publishes only the grid's title mode.
class TitleModeCaller final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int CurrentDataGridTitleMode READ CurrentDataGridTitleMode)
public:
    explicit TitleModeCaller(int mode)
        : m_mode(mode)
    {}
    int CurrentDataGridTitleMode() const { return m_mode; }

private:
    int m_mode;
};

// Answers the suite's message boxes in turn with the queued answers (mrOk is "Ja", mrCancel
// "Nein"; an empty queue answers "Nein") and records their texts.
class QuestionAnswers final
{
public:
    explicit QuestionAnswers(std::deque<int> answers)
        : m_answers(std::move(answers))
    {
        arm();
    }
    ~QuestionAnswers() { m_alive.reset(); }
    std::vector<std::string> texts;

private:
    void arm()
    {
        std::weak_ptr<int> alive = m_alive;
        QTimer::singleShot(5, qApp, [this, alive] {
            if (alive.expired())
                return;
            if (auto *box = qobject_cast<widgets::TFSB_BOX *>(QApplication::activeModalWidget())) {
                texts.push_back(platform::Cp1252::fromQString(box->messageHtml()));
                int answer = widgets::mrCancel;
                if (!m_answers.empty()) {
                    answer = m_answers.front();
                    m_answers.pop_front();
                }
                box->done(answer);
            }
            arm();
        });
    }
    std::deque<int> m_answers;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The stored form of a long text: the message block with the given values (none: no block)
// followed by the document's native bytes.
inline std::string storedText(const std::map<int, std::string> *values,
                              const platform::RichDocument &document)
{
    platform::MemoryStream stream;
    if (values) {
        auto message = widgets::NewAddMessage();
        for (const auto &[index, value] : *values)
            message->Values[static_cast<std::size_t>(index)] = core::Variant::ofText(value);
        widgets::WriteAddMessage(stream, message.get());
    }
    stream.seek(0, platform::SeekOrigin::End);
    stream.writeBuffer(platform::SaveNative(document));
    return stream.bytes();
}

// Every item of a part and, nested, of its table cells: kind, style and text.
inline void dumpItems(platform::RichDocument &document,
                      const platform::DocumentPart &part,
                      std::ostringstream &out)
{
    for (const platform::RichItem &item : document.items(part)) {
        out << item.StyleNo << '/' << item.ParaNo << (item.BeginsParagraph ? "+" : "") << ':'
            << item.Text.toStdString();
        if (item.isPicture() && item.Picture.Graphic.graphic)
            out << '[' << item.Picture.Graphic.graphic->size().width() << 'x'
                << item.Picture.Graphic.graphic->size().height() << ']';
        out << ';';
        if (item.StyleNo == platform::rvsTable && item.Table) {
            out << '{';
            for (int r = 0; r < item.Table->rows(); ++r)
                for (int c = 0; c < item.Table->columns(); ++c)
                    dumpItems(document, {item.Table, r, c}, out);
            out << '}';
        }
    }
}

inline std::string itemDump(platform::RichDocument &document)
{
    std::ostringstream out;
    dumpItems(document, {}, out);
    return out.str();
}

// A picture of the given size in pixels.
inline std::shared_ptr<const platform::Graphic> picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return platform::Graphic::fromImage(image);
}

// The command layer started, a program folder and a database folder of their own, and the
// editor's class registered; the commands the editor uses live in `module` under their
// shared names.
class LongTextTest : public ::testing::Test
{
protected:
    LongTextTest()
        : programDir("TARVO_PROGRAM_DIR", dir.path())
    {
        office::InitRVActions();
        office::RegisterDefaultLongTextEditor();
        office::SetLongTextActionsModule(&module);
        settings::QZHelperSetup().DatabasePath = dir.path() + "db";
    }
    ~LongTextTest() override
    {
        office::SetLongTextActionsModule(nullptr);
        settings::QZHelperSetup().DatabasePath.clear();
        office::DoneRVActions();
    }

    // A command of the base kind under a shared name, with a caption.
    office::TrvAction *command(const std::string &name, const std::string &caption)
    {
        auto *action = new office::TrvAction(&module);
        action->setObjectName(QString::fromStdString(name));
        action->setCaption(caption);
        return action;
    }

    // An editor made as a caller makes it, loaded with `stored`.
    std::unique_ptr<office::TDefaultLongTextEditor>
    openEditor(const std::string &stored, bool restricted = false, QObject *caller = nullptr)
    {
        std::unique_ptr<office::TCustomLongText2Editor> form = office::CreateLongTextEditor(
            office::DefaultLongTextEditorClass, nullptr, &data, caller);
        std::unique_ptr<office::TDefaultLongTextEditor> editor(
            dynamic_cast<office::TDefaultLongTextEditor *>(form.release()));
        platform::MemoryStream stream(stored);
        editor->LoadFromStream(stream);
        editor->LoadOptions(restricted);
        return editor;
    }

    // A document with one paragraph of text.
    static std::unique_ptr<platform::RichDocument> textDocument(const QString &text)
    {
        auto document = std::make_unique<platform::RichDocument>();
        platform::ItemWriter(*document, platform::DocumentPart{}).addText(text, 0, 0, true);
        return document;
    }

    std::string iniText() const { return testsupport::readFileBytes(dir.file("UserMode.INI")); }

    testsupport::TempDir dir;
    testsupport::EnvScope programDir;
    QObject module;
    widgets::TOrderL2Data data;
};

} // namespace longtexttest
