#pragma once

#include "editor/commands/RVActionTextStyles.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

namespace office {

// The properties of a link style that the insert-hyperlink command writes, as bit numbers of
// TrvActionInsertHyperlink::ValidProperties.
enum TRVHyperlinkProperty {
    rvhlBold = 0,
    rvhlItalic = 1,
    rvhlUnderline = 2,
    rvhlStrikeout = 3,
    rvhlColor = 4,
    rvhlBackColor = 5,
    rvhlHoverColor = 6,
    rvhlHoverBackColor = 7,
    rvhlCursor = 8,
    rvhlJump = 9,
};

// "Hyper&link...": turns the selection into a link, changes or removes the selection's link,
// or inserts a new link text, through the link dialog found by class name. A link is text (or a
// hot picture) in a style with Jump set and the target as the item's tag; link styles come
// from the current style by the text style conversion and lead back to it by NextStyleNo.
// The editor's key handling calls DetectURLBeforeCaret and then EndHyperlinkAtCaret when a
// blank, Tab, Return, "," or ";" is typed, before the key is inserted.
class TrvActionInsertHyperlink final : public TrvActionTextStyles
{
    Q_OBJECT

public:
    explicit TrvActionInsertHyperlink(QObject *owner = nullptr);

    platform::TColor Color = platform::clBlue;
    platform::TColor HoverColor = platform::clBlue;
    platform::TColor BackColor = platform::clNone;
    platform::TColor HoverBackColor = platform::clNone;
    unsigned Style = platform::rvfsUnderlineBit;
    int Cursor = platform::crJump;
    // Bits by TRVHyperlinkProperty: underline, colour, back colour, hover colours, cursor, jump.
    unsigned ValidProperties = 0x3F4;
    bool SetToPictures = true;
    // Replaces the blanks of targets unless it holds a blank itself.
    std::string SpaceFiller = " ";
    // For items that are neither text nor pictures.
    std::function<void(QObject *sender,
                       platform::RichEditor &editor,
                       const platform::DocumentPart &part,
                       int itemNo,
                       const std::string &target)>
        OnApplyHyperlinkToItem;
    std::function<void(QObject *sender,
                       platform::RichEditor &editor,
                       const platform::DocumentPart &part,
                       int itemNo,
                       std::string &target)>
        OnGetHyperlinkTargetFromItem;

    // On a read-only editor the dialog only shows the link.
    bool ChangesDocument() const override { return false; }
    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;
    // userData is the mode: 1 makes fontInfo a link style, 0 a plain style.
    void ApplyConversion(platform::RichEditor &editor,
                         platform::TextStyle &fontInfo,
                         int styleNo,
                         int userData) override;

    // The link style of text style styleNo (-1: the editor's current one), found or added.
    int GetHyperlinkStyleNo(platform::RichEditor &editor, int styleNo = -1);
    // The plain style of link style styleNo (-1: the current one), found or added.
    int GetNormalStyleNo(platform::RichEditor &editor, int styleNo = -1);
    // Line breaks removed; blanks replaced by SpaceFiller when it holds no blank.
    std::string EncodeTarget(const std::string &target) const;
    // Selects the link at the caret when nothing is selected; target := the selected items'
    // common target (empty when they differ). True when something is selected.
    bool GetSelectionTarget(platform::RichEditor &editor, std::string &target);
    // Makes the selection a link to target (an empty target removes the link), one undo step.
    void SetHyperlinkToSelection(platform::RichEditor &editor, const std::string &target);
    // The link dialog; false when it is not registered or was cancelled.
    bool ShowHyperlinkDialog(bool newLink, std::string &text, std::string &target);
    // A web or mail address typed just before the caret becomes a link.
    void DetectURLBeforeCaret(platform::RichEditor &editor);
    // At the end of a link the typing style becomes the plain one.
    void EndHyperlinkAtCaret(platform::RichEditor &editor);

private:
    bool ValidProperty(TRVHyperlinkProperty property) const
    {
        return (ValidProperties & (1U << property)) != 0;
    }
    // The control panel's choice, else an equal style, else the copy appended with
    // nextStyleNo.
    int FindOrAddStyle(platform::RichEditor &editor,
                       platform::TextStyle &copy,
                       int styleNo,
                       int nextStyleNo);

    // The style a conversion that removes links takes its values from (text style 0).
    std::optional<platform::TextStyle> m_referenceStyle;
    // The editor the command is run on, for the dialog's read-only mode.
    QPointer<platform::RichEditor> m_executingEditor;
};

// Whether a word is a mail address (an "@" before the last ".") or starts with a known web
// address prefix ("http://", "https://", "ftp://", "file://", "mailto:", "news:", "www.",
// "ftp.").
bool IsMailAddress(const std::string &word);
bool IsWebAddress(const std::string &word);

} // namespace office
