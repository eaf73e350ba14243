#pragma once

#include "editor/commands/RVActions.h"

#include <string>

namespace office {

// Properties of the current picture, horizontal line or table through the pack's form.
class TrvActionItemProperties : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionItemProperties(QObject *owner = nullptr);

    std::string GraphicFilter;
    std::string BackgroundGraphicFilter;

    // Enabled on a picture, line or table at the caret that is not part of a larger selection.
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

// The document background colour and picture through the pack's form.
class TrvActionBackground : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionBackground(QObject *owner = nullptr);

    void ExecuteTarget(QObject *target) override;
};

// A page break before the current paragraph; not inside a table cell.
class TrvActionInsertPageBreak : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionInsertPageBreak(QObject *owner = nullptr);

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

// Removes the page break before the caret editor's current item.
class TrvActionRemovePageBreak : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionRemovePageBreak(QObject *owner = nullptr);

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

// Shows or hides paragraph marks, tabs and spaces; checked while they are shown.
class TrvActionShowSpecialCharacters : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionShowSpecialCharacters(QObject *owner = nullptr);

    // A way of showing the document, also a read-only one.
    bool ChangesDocument() const override { return false; }
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

// The spelling check of the document with the spelling form, word by word.
class TrvActionAddictSpell3 : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionAddictSpell3(QObject *owner = nullptr);

    // Enabled with a spell component and no block of table cells selected; the check exists
    // to correct the text, which a read-only editor refuses, so there it is disabled.
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
};

} // namespace office
