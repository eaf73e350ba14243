#pragma once

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichImport.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Editor option bits.
constexpr unsigned rvoAllowSelection = 0x0001;
constexpr unsigned rvoSingleClick = 0x0002;
constexpr unsigned rvoScrollToEnd = 0x0004;
constexpr unsigned rvoClientTextWidth = 0x0008;
constexpr unsigned rvoShowCheckpoints = 0x0010;
constexpr unsigned rvoShowPageBreaks = 0x0020;
constexpr unsigned rvoTagsArePChars = 0x0040;
constexpr unsigned rvoAutoCopyText = 0x0080;
constexpr unsigned rvoAutoCopyRVF = 0x0100;
constexpr unsigned rvoAutoCopyImage = 0x0200;
constexpr unsigned rvoAutoCopyRTF = 0x0400;
constexpr unsigned rvoFormatInvalidate = 0x0800;
constexpr unsigned rvoDblClickSelectsWord = 0x1000;
constexpr unsigned rvoRClickDeselects = 0x2000;
constexpr unsigned rvoShowSpecialCharacters = 0x4000;
constexpr unsigned rvoShowItemHints = 0x8000;

// RTF reading and writing option bits, kept for the code that passes them.
constexpr unsigned rvrtfSaveStyleSheet = 0x1;
constexpr unsigned rvrtfDuplicateUnicode = 0x2;
constexpr unsigned rvrtfSaveEMFAsWMF = 0x4;
constexpr unsigned rvrtfSaveJpegAsJpeg = 0x8;

// The formats a document is loaded from and saved to, as the hyperlink events report them.
constexpr int rvlfRVF = 0;
constexpr int rvlfRTF = 1;
constexpr int rvlfHTML = 2;
constexpr int rvlfText = 3;
constexpr int rvlfURL = 4;
constexpr int rvsfText = 0;
constexpr int rvsfHTML = 1;
constexpr int rvsfRTF = 2;
constexpr int rvsfRVF = 3;

// When live spelling starts: when asked to, or with the first change of the text.
enum class LiveSpellingMode : std::uint8_t { rvlspManualStart = 0, rvlspOnChange = 1 };

// The characters the component counts as word delimiters by default (Windows-1252): blank,
// punctuation, brackets, slashes, typographic quotes, "-+*=", the no-break space and the low
// double quote. The apostrophe is none.
inline constexpr std::string_view kDefaultDelimiters
    = " .;,:(){}\"/\\<>!?[]\x91\x92\x93\x94-+*=\xA0\x84";

// The clipboard and drag format of the native document format.
inline constexpr std::string_view NativeFormatName = "RichView Format";

class RichEditor;
namespace spell {
class TextAccess;
class TextEditAccess;
} // namespace spell

// What the class registered under kPictureResizerClass implements (besides QObject): it may
// replace a picture, typically by a smaller copy, before the picture enters a document.
class PictureResizer
{
public:
    virtual ~PictureResizer() = default;
    virtual void resizePicture(std::shared_ptr<const Graphic> &graphic) = 0;
};
inline constexpr const char *kPictureResizerClass = "TRVPictureResizer";
// Hands the graphic to a new instance of the registered resizer, if there is one, and frees it.
void applyPictureResizer(std::shared_ptr<const Graphic> &graphic);

// An editor of one part of a document: the editor widget itself (the whole document) or the
// in-place editor of a table cell, whose parent is the editor holding the table. Each link of
// the chain has its own conversion event slots, so a handler can be set down the chain and
// restored afterwards.
class RichEditorLink
{
public:
    // Called once per distinct style met: the style number, the caller's data and whether text
    // is converted (false: the typing style with no selection); sets the number to switch to.
    using StyleConversionHandler
        = std::function<void(int styleNo, int userData, bool appliedToText, int &newStyleNo)>;
    using ParaConversionHandler = std::function<void(int paraNo, int userData, int &newParaNo)>;

    virtual ~RichEditorLink() = default;

    // The editor holding the table of this cell; nullptr for the editor widget.
    virtual RichEditorLink *parentEditor() const = 0;
    // The editor widget at the root of the chain.
    virtual RichEditor &rootEditor() = 0;
    // The part this link edits.
    virtual DocumentPart part() const = 0;

    StyleConversionHandler OnStyleConversion;
    ParaConversionHandler OnParaStyleConversion;
};

// The in-place editor of the table cell being edited. Qt edits cells inline, so this is no
// widget of its own: the focus stays on the editor widget.
class CellEditor final : public RichEditorLink
{
public:
    CellEditor(RichEditor &root, RichEditorLink &parent, const DocumentPart &cell)
        : m_root(root)
        , m_parent(parent)
        , m_cell(cell)
    {}

    RichEditorLink *parentEditor() const override { return &m_parent; }
    RichEditor &rootEditor() override { return m_root; }
    DocumentPart part() const override { return m_cell; }

private:
    RichEditor &m_root;
    RichEditorLink &m_parent;
    DocumentPart m_cell;
};

// The editor widget: a rich document edited through QTextEdit, used for editors and for hidden
// views that import or convert. Text and paragraph formats always come from the style sheet.
class RichEditor final : public QTextEdit, public RichEditorLink
{
    Q_OBJECT

public:
    explicit RichEditor(QWidget *parent = nullptr);
    ~RichEditor() override;

    RichDocument &richDocument() { return *m_document; }
    StyleSheet &styles() { return m_document->styles(); }

    RichEditorLink *parentEditor() const override { return nullptr; }
    RichEditor &rootEditor() override { return *this; }
    DocumentPart part() const override { return {}; }

    // State.
    unsigned Options = rvoAllowSelection | rvoDblClickSelectsWord | rvoRClickDeselects
                       | rvoShowPageBreaks | rvoFormatInvalidate;
    unsigned RVFOptions = 0;
    unsigned RTFOptions = 0;
    void setOptions(unsigned options);
    RVRect margins() const { return m_document->margins(); }
    void setMargins(const RVRect &margins);
    // clNone: the style sheet's (the window colour).
    void setBackgroundColor(TColor color);
    // The document background: colour, picture and its placement (the style numbers documents
    // store: 0 none, 1 stretched, 2 tiled, 3 tiled and scrolled, 4 centred, 5 to 8 the
    // corners), as one undo step that marks the editor modified.
    void setDocumentBackground(TColor color, const GraphicRef &picture, int style);
    TColor backgroundColor() const { return m_document->Color; }
    bool modified() const;
    void setModified(bool modified);
    // While suspended the editor does not repaint; the count nests.
    void suspendRedraw();
    void resumeRedraw();
    // Lays the document out again after the style sheet changed in place.
    void reformat();
    // The width text has on the document's page, between the page's margins (A4 with 2 cm
    // margins when the document has no page setup), in the document's pixels: what a table as
    // wide as the text is on paper, whatever the window's width.
    int pageTextWidth() const;

    // Caret and selection.
    ItemPosition caretPosition() const;
    bool hasSelection() const { return textCursor().hasSelection(); }
    // The first and last selected place, in document order (the caret when nothing is).
    std::pair<ItemPosition, ItemPosition> selectionBounds() const;
    QString selectedText() const;
    void selectItem(const DocumentPart &part, int item);
    void selectEverything();
    void caretToStart();
    void caretToEnd();
    // The caret as a number of characters from the document start, and back.
    int caretCharCount() const { return textCursor().position(); }
    void setCaretCharCount(int count);
    // The item place of a document position, and back (-1 when the place does not exist).
    ItemPosition itemPositionAt(int position) const;
    int charCountAt(const ItemPosition &at) const;

    // The chain of cell editors down to the one holding the caret; the caret editor is this
    // editor when the caret is in no table cell.
    RichEditorLink &caretEditor();
    // A block of selected cells (rather than text in one cell).
    bool hasCellBlockSelection() const { return textCursor().hasComplexSelection(); }

    // The typing style and the current paragraph style.
    int currentTextStyle() const;
    int currentParaStyle() const;
    void setCurrentTextStyle(int styleNo);

    // Conversions over the selection (the typing style or the current paragraph without one),
    // each one undo step; a read-only editor changes nothing.
    void applyStyleConversion(int userData);
    void applyParaStyleConversion(int userData);

    // One undo step, from its making to its end: the changes made meanwhile undo as one, and
    // undoing them puts the caret back where it stood when the step began (redoing them where
    // it stood when they were undone), so what is typed next lands where the change was. A
    // step made while another one or an undo group is open is part of that one.
    class EditStep final
    {
    public:
        explicit EditStep(RichEditor &editor);
        ~EditStep();
        EditStep(const EditStep &) = delete;
        EditStep &operator=(const EditStep &) = delete;

    private:
        RichEditor &m_editor;
        QTextCursor m_block;
        int m_caret;
        int m_commands;
        bool m_outer;
    };

    // Undo groups: several operations undo as one while group mode is on. The kind says what
    // the group does (for the undo list's caption).
    void beginUndoGroup(int kind);
    void setUndoGroupMode(bool on);
    int undoGroupKind() const { return m_groupKind; }
    // Forgets every undo and redo step (after content was loaded or built).
    void clearUndo();
    bool canUndo() const;
    bool canRedo() const;
    // Undo and redo as the user asks for them (Ctrl+Z, the commands): the caret goes to where
    // the step was made.
    void undoStep();
    void redoStep();
    // Typed characters undo by words: a typing pause this long (in seconds, by the program's
    // clock) ends the step.
    static constexpr double TypingPause = 2.0;

    // Editing, each undoable and refused by a read-only editor (false).
    bool insertTextAsTyped(const QString &text);
    // Return: the paragraph is split at the caret (replacing the selection), and the new one
    // continues its format. A page break stays with the paragraph's own text. In an empty list
    // item it takes the paragraph out of its list instead.
    bool breakParagraph();
    // A picture (a hot one is a link to its tag) at the caret, after the resizer saw it.
    bool insertPicture(const std::string &name,
                       std::shared_ptr<const Graphic> graphic,
                       PictureVAlign valign,
                       bool hot = false,
                       const std::string &tag = {});
    // Raises OnImportPicture for a picture named in imported content and inserts what the
    // handler gave; false when it gave nothing or marked the picture invalid.
    bool importPicture(const QString &location, int width, int height);
    bool deleteSelection();
    // A horizontal line in a paragraph of its own.
    bool insertLine(int width, TColor color, LineStyle style = LineStyle::Line);
    // The paragraph at the caret is split and the second part begins a new page.
    bool insertPageBreak();
    // Sets the tag of an item of a part (the link target of a link or hot picture).
    bool setItemTag(const DocumentPart &part, int item, const std::string &tag);
    // A picture's display size (0: its own) and the empty room round it.
    bool setPictureSize(const DocumentPart &part, int item, int width, int height);
    bool setPictureSpacing(const DocumentPart &part, int item, int spacing);
    // A picture's vertical alignment in its line.
    bool setPictureVAlign(const DocumentPart &part, int item, PictureVAlign valign);
    // Makes a picture a hot picture (a link to its tag) or a plain picture again.
    bool setPictureHot(const DocumentPart &part, int item, bool hot);
    // A horizontal line's width (at least 1) and colour; its style stays.
    bool setLineProperties(const DocumentPart &part, int item, int width, TColor color);
    // A table's background picture, tiled over its colour (nullptr: none). False for a table
    // of another document.
    bool setTableBackground(QTextTable *table, std::shared_ptr<const Graphic> graphic);
    // The paragraph the item begins no longer begins a new page.
    bool removePageBreakBefore(const DocumentPart &part, int item);
    // Replaces the picture at the caret (of the caret editor) by another graphic with a name,
    // alignment and tag; its display size and spacing stay. False when the caret is at no
    // picture.
    bool replaceCurrentPicture(const std::string &name,
                               std::shared_ptr<const Graphic> graphic,
                               PictureVAlign valign,
                               const std::string &tag);
    // The item-modification bracket round a change made to one item in place (the table
    // commands): the end lays the item out again. A bracket left open is simply replaced by
    // the next one. False when there is no such item.
    bool beginItemModify(const DocumentPart &part, int item);
    bool endItemModify(const DocumentPart &part, int item);
    // Reports a change made through the document: the editor is modified and says so.
    void reportChange();
    // A table in a paragraph of its own at the caret.
    bool insertTable(int rows, int columns, const TableProperties &properties);
    // The same as an item with a name; the new table, nullptr when refused.
    QTextTable *insertTableItem(int rows,
                                int columns,
                                const TableProperties &properties,
                                const std::string &name);
    // Inserts a document in the native format at the caret; false when it cannot be read.
    bool insertNative(std::string_view bytes);

    // RTF in and out. Loading replaces the content (no undo step, not modified), inserting
    // replaces the selection as one undo step; both go through the document import (looks
    // become styles, as in LoadRtf and a paste), raise OnReadHyperlink for every link and pass
    // the pictures through the resizer. Saving raises OnWriteHyperlink for every link.
    bool loadRtf(std::string_view rtf);
    bool insertRtf(std::string_view rtf);
    std::string saveRtf(bool selectionOnly = false);

    // Live spelling: the words OnSpellingCheck calls misspelt get a wavy mark. Starting it
    // again re-asks every word; clearing removes the marks.
    LiveSpellingMode liveSpellingMode = LiveSpellingMode::rvlspManualStart;
    void startLiveSpelling();
    void clearLiveSpelling();
    bool liveSpellingActive() const { return m_liveSpelling; }
    // The editor's text as the spell checker reads and changes it (style numbers included);
    // a read-only editor refuses its changes.
    spell::TextAccess &textAccess();
    // The characters that end a word (auto-correction and the typed-key handling).
    std::string Delimiters{kDefaultDelimiters};

    // Search from the caret, selecting and showing the match.
    bool findText(const QString &text, bool down, bool matchCase, bool wholeWord);

    // Fills the graphic of a picture an import names; `invalid` is false on entry.
    using ImportPictureHandler = std::function<void(const QString &location,
                                                    int width,
                                                    int height,
                                                    std::shared_ptr<const Graphic> &graphic,
                                                    bool &invalid)>;
    ImportPictureHandler OnImportPicture;
    // How RTF and HTML pasted into the editor mark their text.
    UnicodeReadMode RTFReadUnicode = UnicodeReadMode::Mixed;
    // Before a paste: clearing doDefault keeps the editor from pasting.
    std::function<void(bool &doDefault)> OnPaste;
    // Before a drop: the data, whether the drag began in this document; clearing doDefault
    // keeps the editor from inserting it.
    std::function<void(const QMimeData &data, bool fromThisDocument, bool &doDefault)> OnDrop;
    // A key pressed in the editor; setting the key to 0 swallows it.
    std::function<void(int &key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // A click on a link: its target (the item's tag).
    std::function<void(const std::string &target)> OnJump;
    // A link met while loading or inserting a format other than the native one: its target
    // and extra field text, the format (rvlf*); the handler may set the style number of its
    // text (it starts as the number the text has), its tag (starts as the target) and the
    // name of a linked picture.
    std::function<void(const std::string &target,
                       const std::string &extras,
                       int docFormat,
                       int &styleNo,
                       std::string &itemTag,
                       std::string &itemName)>
        OnReadHyperlink;
    // A link being saved in a format other than the native one: the part and item, the format
    // (rvsf*); the target starts as the item's tag.
    std::function<void(const DocumentPart &part,
                       int item,
                       int saveFormat,
                       std::string &target,
                       std::string &extras)>
        OnWriteHyperlink;
    // The user changed the text of one text item: its former text; the handler may give the
    // item another tag or style (both start as the item's own).
    std::function<void(const QString &oldText,
                       const DocumentPart &part,
                       int item,
                       std::string &newTag,
                       int &newStyleNo)>
        OnItemTextEdit;
    // Asked for each word while live spelling is on: set misspelled to mark the word.
    std::function<void(const std::string &word, int styleNo, bool &misspelled)> OnSpellingCheck;

    // The pen of the grid lines drawn where table and cell borders are invisible, for every
    // editor of the program (Qt::NoPen hides them); setting it repaints every editor.
    static Qt::PenStyle gridLineStyle();
    static void setGridLineStyle(Qt::PenStyle style);

    // The link under the mouse, shown in its hover colours (empty: none).
    std::string hoveredLink() const { return m_hoveredLink; }

    // Where a pagination begins its pages (document positions), shown like page breaks until
    // the document changes.
    void setSoftPageBreaks(std::vector<int> positions);
    const std::vector<int> &softPageBreaks() const { return m_softPageBreaks; }

Q_SIGNALS:
    void changed();
    void currentTextStyleChanged();
    void currentParaStyleChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class BackgroundChange;
    friend class CaretPlace;
    // The widget's paper and caret colours from the document's background.
    void applyPaper();
    // The background picture over the visible area, as its placement says.
    void paintBackgroundPicture(QPainter &painter);
    void hover(const QPoint &at);
    void resizePicturesIn(int from, int to);
    // The text item at the caret, for telling whether typing changed its text.
    struct EditedItem
    {
        ItemPosition at;
        QString text;
        int paragraph = -1;
        int paragraphItems = 0;
    };
    EditedItem itemAtCaret() const;
    // Tab and Shift+Tab in a table cell go to the next and previous cell (Tab in the last cell
    // adds a row); Ctrl+Tab types a tab. False when the key is none of these here.
    bool tabInTable(const QKeyEvent &event);
    void reportItemTextEdit(const EditedItem &before);
    void contentsChanged(int position, int removed, int added);
    // Runs an edit as one undo step (or as part of the open group).
    template<typename Edit>
    void edit(Edit &&body)
    {
        const EditStep step(*this);
        body();
    }
    // What a key does to the undo steps: the characters of a word and the blanks and
    // punctuation after it make one step, a run of Backspace or of Delete one; any other key
    // that edits (a word deleted, a line break) is a step of its own. None edits nothing.
    enum class TypedKind : std::uint8_t { None, Character, Delimiter, Backspace, Delete, Single };
    TypedKind typedKind(const QKeyEvent &event) const;
    // Whether a key of the kind continues the typing step the last key left open: nothing else
    // changed the document or moved the caret since (a move ends the step, even one back to the
    // same place), the typing style is the same, no pause passed and no word begins after a
    // delimiter.
    bool continuesTyping(TypedKind kind) const;
    // Lets the text edit handle an editing key inside the undo step it belongs to.
    void typeKey(QKeyEvent *event, TypedKind kind);
    // After the key and what its handlers changed: the step it leaves open for the next.
    void typed(TypedKind kind);
    void undoOrRedo(bool undo);
    // Merges `format` into the one character of the item at `position`, as one edit.
    void mergeItemFormat(int position, const QTextCharFormat &format);
    void updateCurrentStyles();
    // The list markers, found once for a content: the numbering counts from the document's
    // start, and every blink of the caret repaints.
    const std::vector<std::pair<QTextBlock, QString>> &listMarkers();
    // Changes the picture data of a picture item; false when the item is none.
    template<typename Change>
    bool changePicture(const DocumentPart &part, int item, Change &&change);

    std::unique_ptr<RichDocument> m_document;
    std::vector<std::unique_ptr<CellEditor>> m_cellEditors;
    int m_suspended = 0;
    int m_groupKind = 0;
    // The typing step the last typed key left open, and how to tell that it still is.
    struct TypingStep
    {
        bool open = false;
        TypedKind kind = TypedKind::None;
        int caret = -1;
        int revision = -1;
        int commands = -1;
        int styleNo = -1;
        double at = 0;
    };
    TypingStep m_typing;
    // Set while a typed key is handled: the caret it moves ends no step.
    bool m_typingKey = false;
    // While an undo or redo runs: the caret when it began, and where the step undone or redone
    // puts it (-1: where the engine puts it).
    int m_caretAtUndo = -1;
    int m_caretAfterUndo = -1;
    int m_lastTextStyle = 0;
    int m_lastParaStyle = 0;
    std::string m_hoveredLink;
    std::vector<int> m_softPageBreaks;
    std::optional<std::vector<std::pair<QTextBlock, QString>>> m_listMarkers;
    std::vector<ListStyle> m_markedLists; // the list styles the markers were found with
    QPoint m_pressedAt;
    bool m_dropping = false;
    // The item inside the open modification bracket and the table holding its part.
    QPointer<QTextTable> m_modifiedTable;
    DocumentPart m_modifiedPart;
    int m_modifiedItem = -1;
    std::unique_ptr<spell::TextEditAccess> m_textAccess;
    bool m_liveSpelling = false;
    // The step of the open undo group; made after the document, so it ends before it goes.
    std::optional<EditStep> m_group;
};

} // namespace platform
