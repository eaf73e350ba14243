#pragma once

#include "editor/commands/RVActionColor.h"
#include "editor/commands/RVActions.h"
#include "platform/richtext/StyleSheet.h"

#include <functional>
#include <vector>

namespace office {

// The one paragraph conversion every paragraph command runs: for each paragraph style met the
// change is made on a copy, and the paragraph switches to an equal style of the sheet (the old
// one tried first) or to the copy appended to it. A protected style keeps its paragraphs.
using ParaStyleChange = std::function<void(platform::ParaStyle &copy, int styleNo)>;
void ConvertParaStyles(platform::RichEditor &editor,
                       QObject *sender,
                       int userData,
                       const ParaStyleChange &change);

// Base of every command that converts paragraph styles.
class TrvActionParaStyles : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionParaStyles(QObject *owner = nullptr);

    void ExecuteTarget(QObject *target) override;
    void ApplyToEditor(platform::RichEditor &editor, int userData);
    virtual void ApplyConversion(platform::RichEditor &editor,
                                 platform::ParaStyle &paraInfo,
                                 int styleNo,
                                 int userData);
};

// The paragraph dialog over a selection that may mix properties; only the properties with one
// value (or set in the dialog) are applied.
class TrvActionParagraph final : public TrvActionParaStyles
{
    Q_OBJECT

public:
    explicit TrvActionParagraph(QObject *owner = nullptr);

    platform::ParaAlignment Alignment = platform::ParaAlignment::Left;
    int LineSpacing = 100;
    unsigned ValidProperties = 0; // TRVParaProperty bits
    int SpaceBefore = 0;
    int LeftIndent = 0;
    int FirstIndent = 0;
    int RightIndent = 0;
    int SpaceAfter = 0;
    bool UserInterface = true;
    bool KeepWithNext = false;
    bool KeepLinesTogether = false;
    bool DeleteAllTabs = false;
    std::vector<int> DeleteTabs;
    std::vector<platform::RVTabInfo> Tabs;

    void ExecuteTarget(QObject *target) override;
    void ProcessItem(const platform::DocumentPart &part,
                     int itemNo,
                     platform::RichEditor &editor,
                     TrvIterationData &data) override;
    bool ContinueIteration(TrvIterationData &data) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;

private:
    void CollectFromSelection(platform::RichEditor &editor);
};

// Base of the paragraph colour commands.
class TrvActionParaCustomColor : public TrvActionCustomColor
{
    Q_OBJECT
public:
    explicit TrvActionParaCustomColor(QObject *owner = nullptr);
    void ApplyColor(platform::RichEditor &editor, int userData) override;
    virtual void ApplyConversion(platform::RichEditor &editor,
                                 platform::ParaStyle &paraInfo,
                                 int styleNo,
                                 int userData)
        = 0;
};

class TrvActionParaColor : public TrvActionParaCustomColor
{
    Q_OBJECT
public:
    explicit TrvActionParaColor(QObject *owner = nullptr);
    platform::TColor GetCurrentColor(platform::RichEditor &editor) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;
};

// The background colour and, on the sides the mask names, the padding of the background.
class TrvActionParaColorAndPadding final : public TrvActionParaColor
{
    Q_OBJECT
public:
    explicit TrvActionParaColorAndPadding(QObject *owner = nullptr);
    void SetPadding(const platform::RVRect &padding) { m_padding = padding; }
    void SetPaddingSides(const platform::RVBooleanRect &sides) { m_sides = sides; }
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;

private:
    platform::RVBooleanRect m_sides; // all True
    platform::RVRect m_padding;
};

// Base of the paragraph toggles: checked from the caret's paragraph, or from every paragraph
// of a selected cell block.
class TrvActionParaToggle : public TrvActionParaStyles
{
    Q_OBJECT
public:
    explicit TrvActionParaToggle(QObject *owner = nullptr);
    void UpdateTarget(QObject *target) override;
    void ProcessItem(const platform::DocumentPart &part,
                     int itemNo,
                     platform::RichEditor &editor,
                     TrvIterationData &data) override;
    bool ContinueIteration(TrvIterationData &data) override;

protected:
    virtual bool HasProperty(const platform::ParaStyle &style) const = 0;
    // Word wrap is checked when some paragraph lacks the property (no-wrap).
    virtual bool CheckedWhenAllHaveIt() const { return true; }
};

class TrvActionWordWrap final : public TrvActionParaToggle
{
    Q_OBJECT
public:
    explicit TrvActionWordWrap(QObject *owner = nullptr);
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;

protected:
    bool HasProperty(const platform::ParaStyle &style) const override;
    bool CheckedWhenAllHaveIt() const override { return false; }
};

class TrvActionAlignment : public TrvActionParaToggle
{
    Q_OBJECT
public:
    explicit TrvActionAlignment(QObject *owner = nullptr);
    platform::ParaAlignment Alignment = platform::ParaAlignment::Left;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;

protected:
    bool HasProperty(const platform::ParaStyle &style) const override;
};

class TrvActionAlignLeft final : public TrvActionAlignment
{
    Q_OBJECT
public:
    explicit TrvActionAlignLeft(QObject *owner = nullptr);
};
class TrvActionAlignRight final : public TrvActionAlignment
{
    Q_OBJECT
public:
    explicit TrvActionAlignRight(QObject *owner = nullptr);
};
class TrvActionAlignCenter final : public TrvActionAlignment
{
    Q_OBJECT
public:
    explicit TrvActionAlignCenter(QObject *owner = nullptr);
};
class TrvActionAlignJustify final : public TrvActionAlignment
{
    Q_OBJECT
public:
    explicit TrvActionAlignJustify(QObject *owner = nullptr);
};

class TrvActionParaBiDi : public TrvActionParaToggle
{
    Q_OBJECT
public:
    explicit TrvActionParaBiDi(QObject *owner = nullptr);
    platform::TextDirection BiDiMode = platform::TextDirection::LeftToRight;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;

protected:
    bool HasProperty(const platform::ParaStyle &style) const override;
};

class TrvActionParaLTR final : public TrvActionParaBiDi
{
    Q_OBJECT
public:
    explicit TrvActionParaLTR(QObject *owner = nullptr);
};
class TrvActionParaRTL final : public TrvActionParaBiDi
{
    Q_OBJECT
public:
    explicit TrvActionParaRTL(QObject *owner = nullptr);
};

class TrvActionLineSpacing : public TrvActionParaToggle
{
    Q_OBJECT
public:
    explicit TrvActionLineSpacing(QObject *owner = nullptr);
    int LineSpacing = 100; // percent
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;

protected:
    bool HasProperty(const platform::ParaStyle &style) const override;
};

class TrvActionLineSpacing100 final : public TrvActionLineSpacing
{
    Q_OBJECT
public:
    explicit TrvActionLineSpacing100(QObject *owner = nullptr);
};
class TrvActionLineSpacing150 final : public TrvActionLineSpacing
{
    Q_OBJECT
public:
    explicit TrvActionLineSpacing150(QObject *owner = nullptr);
};
class TrvActionLineSpacing200 final : public TrvActionLineSpacing
{
    Q_OBJECT
public:
    explicit TrvActionLineSpacing200(QObject *owner = nullptr);
};

// Indent changes go with a list level change of the selected list paragraphs, as one undo
// step.
class TrvActionIndent : public TrvActionParaStyles
{
    Q_OBJECT
public:
    explicit TrvActionIndent(QObject *owner = nullptr);
    int IndentStep = 24;

protected:
    void ChangeIndent(QObject *target, int listLevelDelta);
    // The indent on the side the paragraph's text starts: the right one for right to left.
    static int &StartIndent(platform::ParaStyle &paraInfo);
};

class TrvActionIndentInc final : public TrvActionIndent
{
    Q_OBJECT
public:
    explicit TrvActionIndentInc(QObject *owner = nullptr);
    int IndentMax = 200;
    void ExecuteTarget(QObject *target) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;
};

class TrvActionIndentDec final : public TrvActionIndent
{
    Q_OBJECT
public:
    explicit TrvActionIndentDec(QObject *owner = nullptr);
    void ExecuteTarget(QObject *target) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::ParaStyle &paraInfo,
                         int styleNo,
                         int userData) override;
};

// Offered by no menu or toolbar: executing it changes nothing.
class TrvActionParaBorder final : public TrvActionParaStyles
{
    Q_OBJECT
public:
    explicit TrvActionParaBorder(QObject *owner = nullptr);
    bool UserInterface = true;
    platform::RVBorder Border;
    unsigned ValidProperties = 0;
    platform::RVBackgroundRect Background;
    void ExecuteTarget(QObject *target) override;
};

} // namespace office
