#pragma once

#include "editor/commands/RVActions.h"
#include "platform/richtext/StyleSheet.h"

#include <vector>

namespace office {

using TRVListLevelCollection = std::vector<platform::ListLevel>;

// The bullets and numbering gallery: applies or removes the chosen list and lets the two list
// switches of the same owner apply that kind of list from then on.
class TrvActionParaList final : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionParaList(QObject *owner = nullptr);

    void ExecuteTarget(QObject *target) override;
    // Every bullets (numbering) switch of the owner takes the levels of list style listNo.
    void UpdateBulletsCommands(const platform::StyleSheet &styles, int listNo);
    void UpdateNumberingCommands(const platform::StyleSheet &styles, int listNo);
};

// A switch that turns the selected paragraphs into a list of its own levels, or back into plain
// paragraphs when they all are in one list with these levels already (checked).
class TrvActionCustomParaListSwitcher : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionCustomParaListSwitcher(QObject *owner = nullptr);

    TRVListLevelCollection ListLevels;
    // Clears the levels and fills them with the kind's nine default levels.
    virtual void InitListLevels(TRVListLevelCollection &levels) const = 0;
    void UpdateTarget(QObject *target) override;

protected:
    // The list style a new list of these levels uses when none is continued: an equal one
    // (unused only when asked), the host's, or a new one named "2".
    int listStyleFor(platform::RichEditor &editor, bool unusedOnly);
    // The target's editor when the switch applies its list there; nullptr without one, when it
    // is read-only, or when the switch was checked and took the lists away instead.
    platform::RichEditor *editorToApply(QObject *target);
    void apply(platform::RichEditor &editor, int listNo);
};

class TrvActionParaBullets final : public TrvActionCustomParaListSwitcher
{
    Q_OBJECT
public:
    explicit TrvActionParaBullets(QObject *owner = nullptr);
    void ExecuteTarget(QObject *target) override;
    void InitListLevels(TRVListLevelCollection &levels) const override;
};

class TrvActionParaNumbering final : public TrvActionCustomParaListSwitcher
{
    Q_OBJECT
public:
    explicit TrvActionParaNumbering(QObject *owner = nullptr);
    void ExecuteTarget(QObject *target) override;
    void InitListLevels(TRVListLevelCollection &levels) const override;
};

} // namespace office
