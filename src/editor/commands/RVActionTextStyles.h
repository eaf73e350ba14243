#pragma once

#include "editor/commands/RVActionColor.h"
#include "editor/commands/RVActions.h"
#include "platform/paint/Canvas.h"
#include "platform/richtext/StyleSheet.h"

#include <functional>

namespace office {

// The one text conversion every text formatting command runs: for each style met the change
// is made on a copy, and the text switches to an equal style of the sheet (the old one tried
// first) or to the copy appended to it. A protected style keeps its text.
using TextStyleChange = std::function<void(platform::TextStyle &copy, int styleNo)>;
void ConvertTextStyles(platform::RichEditor &editor,
                       QObject *sender,
                       int userData,
                       const TextStyleChange &change);

// Base of every command that converts text styles.
class TrvActionTextStyles : public TrvAction
{
    Q_OBJECT

public:
    explicit TrvActionTextStyles(QObject *owner = nullptr);

    void ExecuteTarget(QObject *target) override;
    void ApplyToEditor(platform::RichEditor &editor, int userData);
    virtual void ApplyConversion(platform::RichEditor &editor,
                                 platform::TextStyle &fontInfo,
                                 int styleNo,
                                 int userData);
};

// Base of the toggles: checked when the caret's style (or every text of a selected cell
// block) has the property; executing adds it, or removes it when checked.
class TrvActionTextToggle : public TrvActionTextStyles
{
    Q_OBJECT

public:
    explicit TrvActionTextToggle(QObject *owner = nullptr);

    void UpdateTarget(QObject *target) override;
    void ProcessItem(const platform::DocumentPart &part,
                     int itemNo,
                     platform::RichEditor &editor,
                     TrvIterationData &data) override;
    bool ContinueIteration(TrvIterationData &data) override;

protected:
    virtual bool HasProperty(const platform::TextStyle &style) const = 0;
};

class TrvActionFontStyle : public TrvActionTextToggle
{
    Q_OBJECT

public:
    explicit TrvActionFontStyle(QObject *owner = nullptr);
    int FontStyle = 0; // 0 bold, 1 italic, 2 underline, 3 strikeout
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;

protected:
    bool HasProperty(const platform::TextStyle &style) const override;
};

class TrvActionFontBold final : public TrvActionFontStyle
{
    Q_OBJECT
public:
    explicit TrvActionFontBold(QObject *owner = nullptr);
};
class TrvActionFontItalic final : public TrvActionFontStyle
{
    Q_OBJECT
public:
    explicit TrvActionFontItalic(QObject *owner = nullptr);
};
class TrvActionFontUnderline final : public TrvActionFontStyle
{
    Q_OBJECT
public:
    explicit TrvActionFontUnderline(QObject *owner = nullptr);
};
class TrvActionFontStrikeout final : public TrvActionFontStyle
{
    Q_OBJECT
public:
    explicit TrvActionFontStrikeout(QObject *owner = nullptr);
};

class TrvActionFontStyleEx : public TrvActionTextToggle
{
    Q_OBJECT

public:
    explicit TrvActionFontStyleEx(QObject *owner = nullptr);
    int StyleExFlag = 0; // 0 overline, 1 all capitals
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;

protected:
    bool HasProperty(const platform::TextStyle &style) const override;
};

class TrvActionFontAllCaps final : public TrvActionFontStyleEx
{
    Q_OBJECT
public:
    explicit TrvActionFontAllCaps(QObject *owner = nullptr);
};
class TrvActionFontOverline final : public TrvActionFontStyleEx
{
    Q_OBJECT
public:
    explicit TrvActionFontOverline(QObject *owner = nullptr);
};

class TrvActionTextBiDi : public TrvActionTextToggle
{
    Q_OBJECT

public:
    explicit TrvActionTextBiDi(QObject *owner = nullptr);
    platform::TextDirection BiDiMode = platform::TextDirection::LeftToRight;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;

protected:
    bool HasProperty(const platform::TextStyle &style) const override;
};

class TrvActionTextLTR final : public TrvActionTextBiDi
{
    Q_OBJECT
public:
    explicit TrvActionTextLTR(QObject *owner = nullptr);
};
class TrvActionTextRTL final : public TrvActionTextBiDi
{
    Q_OBJECT
public:
    explicit TrvActionTextRTL(QObject *owner = nullptr);
};

class TrvActionFontShrinkGrow : public TrvActionTextStyles
{
    Q_OBJECT
public:
    explicit TrvActionFontShrinkGrow(QObject *owner = nullptr);
    int Percent = 10;
};

class TrvActionFontGrow final : public TrvActionFontShrinkGrow
{
    Q_OBJECT
public:
    explicit TrvActionFontGrow(QObject *owner = nullptr);
    int MaxSize = 100;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;
};

class TrvActionFontShrink final : public TrvActionFontShrinkGrow
{
    Q_OBJECT
public:
    explicit TrvActionFontShrink(QObject *owner = nullptr);
    int MinSize = 1;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;
};

class TrvActionFontGrowOnePoint final : public TrvActionTextStyles
{
    Q_OBJECT
public:
    explicit TrvActionFontGrowOnePoint(QObject *owner = nullptr);
    int MaxSize = 100;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;
};

class TrvActionFontShrinkOnePoint final : public TrvActionTextStyles
{
    Q_OBJECT
public:
    explicit TrvActionFontShrinkOnePoint(QObject *owner = nullptr);
    int MinSize = 1;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;
};

// The new sizes of the grow and shrink commands (rounding half to even).
int GrowFontSize(int size, int percent, int maxSize);
int ShrinkFontSize(int size, int percent, int minSize);
int GrowFontSizeOnePoint(int size, int maxSize);
int ShrinkFontSizeOnePoint(int size, int minSize);

// The system font dialog, then the font goes to the text.
class TrvActionFonts : public TrvActionTextStyles
{
    Q_OBJECT
public:
    explicit TrvActionFonts(QObject *owner = nullptr);
    platform::Font Font;
    bool UserInterface = true;
    void ExecuteTarget(QObject *target) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;

protected:
    // The target's editor when the dialog is to be shown; without UserInterface the command's
    // font goes to the editor at once and the result is nullptr.
    platform::RichEditor *dialogEditor(QObject *target);
};

// The extended font dialog over a selection that may mix properties; only the properties
// with one value (or set in the dialog) are applied.
class TrvActionFontEx final : public TrvActionFonts
{
    Q_OBJECT
public:
    explicit TrvActionFontEx(QObject *owner = nullptr);
    unsigned ValidProperties = 0;
    int VShift = 0;
    int CharScale = 100;
    unsigned StyleEx = 0;
    int CharSpacing = 0;

    void ExecuteTarget(QObject *target) override;
    void ProcessItem(const platform::DocumentPart &part,
                     int itemNo,
                     platform::RichEditor &editor,
                     TrvIterationData &data) override;
    bool ContinueIteration(TrvIterationData &data) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;
    // What the dialog opens with: the selection's font properties and which of them have
    // one value over it.
    void CollectFromSelection(platform::RichEditor &editor);
};

// Base of the text colour commands.
class TrvActionFontCustomColor : public TrvActionCustomColor
{
    Q_OBJECT
public:
    explicit TrvActionFontCustomColor(QObject *owner = nullptr);
    void ApplyColor(platform::RichEditor &editor, int userData) override;
    virtual void ApplyConversion(platform::RichEditor &editor,
                                 platform::TextStyle &fontInfo,
                                 int styleNo,
                                 int userData)
        = 0;
};

class TrvActionFontColor final : public TrvActionFontCustomColor
{
    Q_OBJECT
public:
    explicit TrvActionFontColor(QObject *owner = nullptr);
    platform::TColor GetCurrentColor(platform::RichEditor &editor) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;
};

class TrvActionFontBackColor final : public TrvActionFontCustomColor
{
    Q_OBJECT
public:
    explicit TrvActionFontBackColor(QObject *owner = nullptr);
    platform::TColor GetCurrentColor(platform::RichEditor &editor) override;
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;
};

} // namespace office
