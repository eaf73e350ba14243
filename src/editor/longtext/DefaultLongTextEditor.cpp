/*
 * Implements the dialog that edits a long text: it builds its widgets in code, loads text and
 * options, and writes them back. LoadFromStream stops the editor's redrawing and LoadOptions
 * starts it again, so the options have to be loaded after the text. Closing runs through done,
 * which asks FormCloseQuery; saving sets Saved first so that the query lets the form go. The
 * command module, the picture resizer and the download event are shared beyond this form, so
 * FormDestroy has to undo what FormCreate changed in them.
 */
#include "editor/longtext/DefaultLongTextEditor.h"

#include "controls/edits/ChoiceEdit.h"
#include "core/FormPlacement.h"
#include "core/TextUtils.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "editor/commands/RVAPopupMenu.h"
#include "editor/commands/RVActionInsertTable.h"
#include "editor/commands/RVActions.h"
#include "editor/import/RVOleDrop.h"
#include "editor/longtext/RVController.h"
#include "editor/pictures/RVPictureResizer.h"
#include "editor/print/CreatePDF.h"
#include "platform/ClassRegistry.h"
#include "platform/files/Stream.h"
#include "platform/paint/Canvas.h"
#include "platform/richtext/NativeFormat.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/RichRuler.h"
#include "platform/richtext/RichTextFiles.h"
#include "platform/text/Cp1252.h"
#include "sending/Logging.h"
#include "settings/QZHelperSetup.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/MessageBox.h"
#include "ui/ModalResult.h"
#include "ui/SizeGrip.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace office {

namespace {

// A guarded pointer: when the module is destroyed it turns null, and LongTextActionsModule goes
// back to the controller's module.
QPointer<QObject> g_actionsModule;

// What a window frame (borders and title bar) takes at most beside the form.
constexpr QSize kFrameAllowance(16, 40);
// The form's designed minimum size.
constexpr QSize kDesignedMinimum(670, 300);

// The commands marked disabled in restricted mode, for every editor.
constexpr const char *kRestrictedCommands[] = {"rvActionInsertPageBreak1",
                                               "rvActionRemovePageBreak1",
                                               "rvActionItemProperties1",
                                               "rvActionReplace1",
                                               "rvActionCharCase1",
                                               "rvActionInsertFile1",
                                               "rvActionInsertPicture1",
                                               "rvActionInsertHLine1",
                                               "rvActionPasteSpecial1",
                                               "rvActionNew1",
                                               "rvActionOpen1"};

// Loads a whole document into the editor with the busy cursor on. The engine lays nothing
// out without a page size, so the load lays the document out once, when the page size comes
// back: as a new document, the first lines at once and the rest in steps from the event loop.
// A load is no edit of the user's, so it leaves no undo step.
class WholeDocumentLoad final
{
public:
    // The initialisers run in the order the members are declared, and the page size and undo state
    // are read through m_document, so m_document must stay declared before them.
    explicit WholeDocumentLoad(platform::RichEditor &editor)
        : m_document(editor.richDocument().textDocument())
        , m_pageSize(m_document.pageSize())
        , m_undo(m_document.isUndoRedoEnabled())
    {
        // Switching undo off also clears the document's undo stack, so steps from before the load
        // are gone as well.
        m_document.setUndoRedoEnabled(false);
        m_document.setPageSize(QSizeF(0, 0));
    }
    ~WholeDocumentLoad()
    {
        // The page size comes back while undo is still off, so the layout it sets off cannot be
        // recorded as a step.
        m_document.setPageSize(m_pageSize);
        m_document.setUndoRedoEnabled(m_undo);
    }
    // A copy would put the page size and undo state back a second time, at a moment when they may
    // have changed.
    WholeDocumentLoad(const WholeDocumentLoad &) = delete;
    WholeDocumentLoad &operator=(const WholeDocumentLoad &) = delete;

private:
    // Declared first and therefore destroyed last: the busy cursor is still on while the
    // destructor body gives the page size back and the layout runs.
    core::BusyCursorScope m_busy;
    QTextDocument &m_document;
    QSizeF m_pageSize;
    bool m_undo;
};

QFrame *panel(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// A small picture of a page with a text block as wide as the mode lays the text out.
QIcon colSpanIcon(int blockWidth)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawRect(0, 1, 15, 13);
    // The block is centred in the 16 pixels. Width 13 starts at (16 - 13) / 2 = 1 and stays inside
    // the page outline, width 9 starts at 3 and width 5 at 5.
    p.fillRect(QRect((16 - blockWidth) / 2, 4, blockWidth, 8), QColor(0x30, 0x50, 0xA0));
    return QIcon(pixmap);
}

QToolButton *colSpanButton(QWidget *parent, const char *name, const char *hint, int blockWidth)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(platform::Cp1252::toQString(hint));
    button->setAccessibleName(platform::Cp1252::toQString(hint));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setIcon(colSpanIcon(blockWidth));
    button->setFixedSize(24, 24);
    return button;
}

// Screen pixels of a length in whole centimetres.
int centimetresToPixels(int centimetres)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dots per inch are assumed. A limit of 20 cm then gives 20 * 96 / 2.54 =
    // 755.9, rounded to 756 pixels.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return static_cast<int>(std::lround(centimetres * dpi / 2.54));
}

// Calls `visit` for every picture item of a part and, nested, of its table cells.
void forEachPicture(platform::RichDocument &document,
                    const platform::DocumentPart &part,
                    const std::function<bool(const platform::RichItem &)> &visit)
{
    for (const platform::RichItem &item : document.items(part)) {
        if (item.isPicture() && !visit(item))
            return;
        // A table is an item of its part, and its cells are parts of their own, so the function
        // calls itself for each main cell and reaches tables nested to any depth.
        if (item.StyleNo == platform::rvsTable && item.Table) {
            for (int row = 0; row < item.Table->rows(); ++row)
                for (int column = 0; column < item.Table->columns(); ++column)
                    if (document.isMainCell(item.Table, row, column))
                        forEachPicture(document, {item.Table, row, column}, visit);
        }
    }
}

int pictureHeight(const platform::RichItem &item)
{
    // A height set on the item wins over the graphic's own, as it is the height the text shows.
    // With neither the result is 0, which does not exceed a limit of zero or more.
    if (item.Picture.Height != 0)
        return item.Picture.Height;
    return item.Picture.Graphic.graphic ? item.Picture.Graphic.graphic->size().height() : 0;
}

} // namespace

QObject *LongTextActionsModule()
{
    // A module set by SetLongTextActionsModule comes before the controller's. The result can be
    // null, so callers have to test it before looking for commands.
    if (g_actionsModule)
        return g_actionsModule;
    TFRVController *controller = GetRVController();
    return controller ? controller->ActionsModule : nullptr;
}

void SetLongTextActionsModule(QObject *module)
{
    g_actionsModule = module;
}

TDefaultLongTextEditor::TDefaultLongTextEditor()
{
    BuildComponents();
}

TDefaultLongTextEditor::~TDefaultLongTextEditor()
{
    // Called in this destructor because virtual calls reach this class's overrides only as long as
    // its part of the object exists.
    DestroyForm();
}

void TDefaultLongTextEditor::BuildComponents()
{
    setObjectName(QStringLiteral("DefaultLongTextEditor"));
    setWindowTitle(QStringLiteral("Text bearbeiten"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    QFont formFont(QString::fromLatin1(platform::DefaultFontName));
    formFont.setPixelSize(11);
    setFont(formFont);
    setMinimumSize(kDesignedMinimum);
    resize(670, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The form has three rows: the toolbar panel of 80 pixels, the client area that takes the
    // remaining height, and the button bar of 35 pixels. Only Panel3 has a stretch factor, so only
    // it grows with the window.
    PT = panel(this, "PT");
    PT->setFixedHeight(80);
    new QVBoxLayout(PT);
    PT->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PT);

    Panel3 = panel(this, "Panel3");
    auto *client = new QGridLayout(Panel3);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    Panel5 = panel(Panel3, "Panel5");
    auto *top = new QHBoxLayout(Panel5);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    PLEFTTOP = panel(Panel5, "PLEFTTOP");
    // As wide as Panel7 below, so that the horizontal ruler begins exactly at the left edge of the
    // editor. The two widths have to be changed together.
    PLEFTTOP->setFixedWidth(20);
    RV = new platform::RichEditor(Panel3);
    RV->setObjectName(QStringLiteral("RV"));
    RVRulerHorz = new platform::RichRuler(Qt::Horizontal, Panel5);
    RVRulerHorz->setObjectName(QStringLiteral("RVRulerHorz"));
    top->addWidget(PLEFTTOP);
    top->addWidget(RVRulerHorz, 1);
    Panel7 = panel(Panel3, "Panel7");
    Panel7->setFixedWidth(20);
    auto *left = new QVBoxLayout(Panel7);
    left->setContentsMargins(0, 0, 0, 0);
    RVRulerVert = new platform::RichRuler(Qt::Vertical, Panel7);
    RVRulerVert->setObjectName(QStringLiteral("RVRulerVert"));
    left->addWidget(RVRulerVert);
    client->addWidget(Panel5, 0, 0, 1, 2);
    client->addWidget(Panel7, 1, 0);
    client->addWidget(RV, 1, 1);
    layout->addWidget(Panel3, 1);

    Panel1 = panel(this, "Panel1");
    Panel1->setFixedHeight(35);
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 0, 0, 0);
    Panel2 = panel(Panel1, "Panel2");
    auto *options = new QHBoxLayout(Panel2);
    options->setContentsMargins(0, 0, 0, 0);
    SC_PRINT = new widgets::TsCheckBox(Panel2);
    SC_PRINT->setObjectName(QStringLiteral("SC_PRINT"));
    SC_PRINT->setCaption("Diesen Text drucken");
    LabelWidth = new QLabel(QStringLiteral("Breite:"), Panel2);
    LabelWidth->setObjectName(QStringLiteral("LabelWidth"));
    F_FullColSpan = colSpanButton(Panel2, "F_FullColSpan", "Maximal", 13);
    F_LowColSpan = colSpanButton(Panel2, "F_LowColSpan", "Elegant", 9);
    F_NoColSpan = colSpanButton(Panel2, "F_NoColSpan", "Wie Langtext", 5);
    m_colSpanGroup = new QButtonGroup(this);
    m_colSpanGroup->setExclusive(true);
    for (QToolButton *button : {F_FullColSpan, F_LowColSpan, F_NoColSpan})
        m_colSpanGroup->addButton(button);
    // An exclusive group starts with nothing checked, so one button is checked here. From then on
    // a click can only move the check to another button.
    F_NoColSpan->setChecked(true);
    SC_SAVESPAN = new widgets::TsCheckBox(Panel2);
    SC_SAVESPAN->setObjectName(QStringLiteral("SC_SAVESPAN"));
    SC_SAVESPAN->setCaption("Merken");
    // Wide enough for the caption in the form's font at any scale: a label is never cut.
    for (widgets::TsCheckBox *box : {SC_PRINT, SC_SAVESPAN})
        box->setMinimumSize(
            box->fontMetrics().horizontalAdvance(platform::Cp1252::toQString(box->Caption())) + 32,
            20);
    options->addWidget(SC_PRINT);
    options->addSpacing(12);
    options->addWidget(LabelWidth);
    options->addWidget(F_FullColSpan);
    options->addWidget(F_LowColSpan);
    options->addWidget(F_NoColSpan);
    options->addSpacing(6);
    options->addWidget(SC_SAVESPAN);
    bottom->addWidget(Panel2);
    bottom->addStretch(1);
    Panel4 = panel(Panel1, "Panel4");
    auto *buttons = new QHBoxLayout(Panel4);
    // Room for the size grip painted in the panel's corner.
    buttons->setContentsMargins(0, 0, 16, 0);
    FPREVIEW = widgets::MakeFlatButton(Panel4, "FPREVIEW", "&Vorschau", "Vorschau erzeugen");
    FOK = widgets::MakeFlatButton(Panel4, "FOK", " &Speichern", "Speichert \xC4nderungen");
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the "e" of "en" would become part of the character code. The same holds for the
    // split literals further down.
    FCLOSE = widgets::MakeFlatButton(Panel4,
                                     "FCLOSE",
                                     "Schlie\xDF"
                                     "en",
                                     "Schlie\xDF"
                                     "en");
    for (widgets::TFlatButton *button : {FPREVIEW, FOK, FCLOSE}) {
        button->setMinimumWidth(90);
        button->setFixedHeight(25);
        buttons->addWidget(button, 0, Qt::AlignVCenter);
    }
    bottom->addWidget(Panel4);
    layout->addWidget(Panel1);

    // The click handlers run inside RunGuarded, so an exception from saving or previewing is dealt
    // with there and does not travel into Qt's event handling.
    FOK->OnClick = [this](widgets::TFlatButton *) { platform::RunGuarded([this] { FOKClick(); }); };
    FPREVIEW->OnClick
        = [this](widgets::TFlatButton *) { platform::RunGuarded([this] { FPREVIEWClick(); }); };
    FCLOSE->OnClick = [this](widgets::TFlatButton *) { close(); };
    // An edited text item makes the text modified.
    RV->OnItemTextEdit
        = [this](const QString &, const platform::DocumentPart &, int, std::string &, int &) {
              RV->setModified(true);
          };
}

void TDefaultLongTextEditor::FormCreate()
{
    PDFCreator = new TCreatePDF(this);
    PreviewSnapshot.reset();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The stored placement has to be restored before FitIntoScreen, which corrects a size that
    // does not fit the present screen.
    core::RestoreFormPlacement(this, {}, GetSettingsKey(), core::smCentered, 0);
    FitIntoScreen();
    TCustomLongText2Editor::FormCreate();
    Saved = false;
    PrepareEditor();
    HTMLDrop = new THTMLOleDrop(this);
    HTMLDrop->Attach(*RV);
    // From now on every picture entering an editor of the process is shrunk to the limits.
    RegisterPictureResizer();
    ConfigurePictureResizer(LongTextKeyPrefix, 200, 200);
    SizeGrip = new widgets::TSizeGrip(Panel4);
    BuildMainMenu();
    if (TRVAEvents *events = RVA_Events()) {
        // The event object is shared, so the handler found here is kept for FormDestroy to put
        // back. Until then downloads call an empty handler.
        SavedOnDownload = events->OnDownload;
        events->OnDownload = [](QObject *, const std::string &) {};
    }
    BindActionsToMenus();
    // Must come before the font copy below, which takes the first text style; this call makes sure
    // that there is exactly one.
    ResetStyleToDefaultFont();
    // The toolbar starts with the editor's font; the copy goes with this scope.
    const platform::TextStyle fontCopy = RV->styles().TextStyles.front();
    RegisterRVEditor({RV},
                     {PT},
                     {LongTextToolbarFlags},
                     {[this](QObject *sender) {
                         if (auto *menu = dynamic_cast<IRVAPopupMenu *>(sender))
                             AddPopupMenuItems(*menu);
                     }},
                     RulerPair(RVRulerHorz, RVRulerVert),
                     PT,
                     this,
                     {},
                     &fontCopy);
    UpdateOwnItems();
    widgets::SetupForm(this);
    // Comes after SetupForm, so that the minimum is measured on the form as that call leaves it.
    FitMinimumSize();
}

// Takes the larger value in each direction: a layout that needs 700 x 280 gives a minimum of 700 x
// 300. Setting the same minimum again changes nothing, so the repeated calls from event settle.
void TDefaultLongTextEditor::FitMinimumSize()
{
    // An explicit minimum overrides the layout's, which would then squeeze its rows (the ruler
    // first) in a window made as small as allowed.
    if (layout())
        setMinimumSize(kDesignedMinimum.expandedTo(layout()->totalMinimumSize()));
}

bool TDefaultLongTextEditor::event(QEvent *event)
{
    // The base class handles the event first. A layout request means that a child's size needs may
    // have changed, so the minimum is worked out anew afterwards.
    const bool handled = TCustomLongText2Editor::event(event);
    if (event->type() == QEvent::LayoutRequest)
        FitMinimumSize();
    return handled;
}

void TDefaultLongTextEditor::FitIntoScreen()
{
    // A small (or highly scaled) screen must still show the bottom bar with its buttons.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize room = area.size() - QSize(kFrameAllowance.width(), kFrameAllowance.height());
    // The minimum size wins over the screen. With 1024 x 500 available the room is 1008 x 460, and
    // a form of 670 x 520 becomes 670 x 460.
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSize());
    if (fitted == size())
        return;
    // Only a form that had to be resized is moved; otherwise the restored position stays. The
    // frame's height is taken off before centring, so the title bar stays on the screen: with 500
    // available and 460 fitted, (500 - 460 - 40) / 2 = 0.
    resize(fitted);
    move(area.left() + (area.width() - fitted.width()) / 2,
         area.top() + (area.height() - fitted.height() - kFrameAllowance.height()) / 2);
}

void TDefaultLongTextEditor::PrepareEditor()
{
    RV->RTFOptions = platform::rvrtfSaveEMFAsWMF | platform::rvrtfSaveJpegAsJpeg;
    RV->RTFReadUnicode = platform::UnicodeReadMode::Mixed;
    RV->setOptions(platform::rvoAllowSelection | platform::rvoScrollToEnd
                   | platform::rvoClientTextWidth | platform::rvoShowCheckpoints
                   | platform::rvoShowPageBreaks | platform::rvoTagsArePChars
                   | platform::rvoAutoCopyText | platform::rvoAutoCopyRVF
                   | platform::rvoAutoCopyImage | platform::rvoAutoCopyRTF
                   | platform::rvoFormatInvalidate | platform::rvoDblClickSelectsWord
                   | platform::rvoRClickDeselects | platform::rvoShowItemHints);
    // SaveToStream, TakeSnapshot and the restore in FormCloseQuery pass these same options. A
    // change here therefore alters both what is stored with the text and what a snapshot can bring
    // back.
    RV->RVFOptions = platform::rvfoSavePicturesBody | platform::rvfoSaveBinary
                     | platform::rvfoSaveBack | platform::rvfoLoadBack
                     | platform::rvfoSaveTextStyles | platform::rvfoSaveParaStyles
                     | platform::rvfoSaveLayout | platform::rvfoLoadLayout
                     | platform::rvfoSaveDocProperties | platform::rvfoLoadDocProperties;
    RV->setAcceptDrops(true);
    for (platform::RichRuler *ruler : {RVRulerHorz, RVRulerVert})
        ruler->attach(RV);
}

void TDefaultLongTextEditor::ResetStyleToDefaultFont()
{
    const settings::TQZHelperSetup &setup = settings::QZHelperSetup();
    platform::StyleSheet sheet;
    platform::TextStyle text;
    text.FontName = setup.DefaultFontName;
    text.Size = setup.DefaultFontSize;
    text.Color = setup.DefaultFontColor;
    // Keeps the lowest three bits of the stored style and drops the others: a value of 9 becomes
    // 1.
    text.Style = static_cast<unsigned>(setup.DefaultFontStyle) & 0x7;
    // The sheet is replaced as a whole with one text style and one paragraph style, so index 0,
    // which is made current below, always exists.
    sheet.TextStyles.assign(1, text);
    sheet.ParaStyles.assign(1, platform::ParaStyle());
    sheet.ListStyles.clear();
    RV->richDocument().setStyles(std::move(sheet));
    RV->setCurrentTextStyle(0);
}

// Takes back what the form set outside itself. A step added to FormCreate that touches a shared
// object needs its counterpart here, or the next form would start with this one's settings.
void TDefaultLongTextEditor::FormDestroy()
{
    TCustomLongText2Editor::FormDestroy();
    // A form freed without closing leaves no registration behind.
    if (ExistingRVController())
        UnregisterRVEditor(RV);
    UnregisterPictureResizer();
    ConfigurePictureResizer({}, 0, 0);
    SetResizerSuspended(false);
    if (QObject *module = LongTextActionsModule())
        if (auto *table
            = module->findChild<TrvActionInsertTable *>(QStringLiteral("rvActionInsertTable1")))
            table->SettingsKeyPrefix.clear();
    if (TRVAEvents *events = RVA_Events()) {
        // Gives back the handler that FormCreate replaced, so downloads elsewhere are reported as
        // before.
        events->OnDownload = SavedOnDownload;
        if (PDFCreator)
            events->OnCustomFileOperation = nullptr;
    }
    PreviewSnapshot.reset();
}

void TDefaultLongTextEditor::FormShow()
{
    TCustomLongText2Editor::FormShow();
    // Loading and setting up the form do not count as the user's edits, so IsModified starts from
    // an unmodified text.
    RV->setModified(false);
    core::ForceForegroundWindow(this);
    RV->setFocus();
}

bool TDefaultLongTextEditor::IsEmpty()
{
    const std::vector<platform::RichItem> items = RV->richDocument().items();
    // One text item without characters still counts as empty. A single picture or table is
    // content, and so is a text item holding only a blank.
    return items.empty()
           || (items.size() == 1 && items.front().isText() && items.front().Text.isEmpty());
}

void TDefaultLongTextEditor::SaveToTemp()
{
    RV->setMargins({0, 0, 0, 0});
    RV->setModified(false);
    TCustomLongText2Editor::SaveToTemp();
    // Only a text that reached its copy counts as saved: closing must still ask otherwise.
    Saved = true;
}

void TDefaultLongTextEditor::StoreOptions()
{
    // The box says "print" while the stored value says "not printable", so the two are opposites:
    // a checked box stores "0". LoadOptions turns the value round again.
    InterfaceHelper->SetValue(L2ValueNotPrintable, SC_PRINT->Checked() ? "0" : "1");
    const char mode = CurrentColSpan();
    InterfaceHelper->SetValue(L2ValueColSpan, std::string(1, mode));
    // "Wie Langtext" is #0, which would cut the INI line: an empty value means the same.
    if (SC_SAVESPAN->Checked())
        core::UserModeWriteString(LongTextColSpanKey,
                                  mode == ColSpanAsLongText ? std::string() : std::string(1, mode));
}

bool TDefaultLongTextEditor::SaveToStream(platform::Stream &stream)
{
    platform::SaveNative(RV->richDocument(), stream, RV->RVFOptions);
    return true;
}

bool TDefaultLongTextEditor::LoadFromStream(platform::Stream &stream)
{
    TCustomLongText2Editor::LoadFromStream(stream);
    // Redrawing stays off beyond this method, until LoadOptions has restyled the text, so the
    // half-prepared document is not shown. The flag keeps a second load from suspending twice when
    // only one resume follows.
    if (!m_redrawSuspended) {
        RV->suspendRedraw();
        m_redrawSuspended = true;
    }
    std::string bytes;
    const std::int64_t rest = stream.size() - stream.position();
    if (rest > 0) {
        bytes.resize(static_cast<std::size_t>(rest));
        // The stream may deliver less than was asked for, so the buffer is cut to the number of
        // bytes actually read.
        bytes.resize(static_cast<std::size_t>(stream.read(bytes.data(), rest)));
    }
    std::string error;
    platform::LoadedFormat format = platform::LoadedFormat::Failed;
    {
        // The inner block ends the load before the undo and modified states are reset below, so
        // that giving back the page size also lies before that reset.
        const WholeDocumentLoad load(*RV);
        format = platform::LoadAnyFormat(RV->richDocument(), bytes, 0, 0, {}, &error);
    }
    RV->clearUndo();
    RV->setModified(false);
    if (format == platform::LoadedFormat::Failed)
        qCWarning(lcOffice) << "The long text could not be loaded:" << error.c_str();
    // On failure the error text goes to the log only; the caller learns of it from the false
    // returned here.
    return format != platform::LoadedFormat::Failed;
}

void TDefaultLongTextEditor::LoadOptions(bool restricted)
{
    SC_PRINT->setChecked(!core::TextIsOne(InterfaceHelper->Value(L2ValueNotPrintable)));
    std::string mode = InterfaceHelper->Value(L2ValueColSpan);
    // A value stored with the text wins. Without one the user's remembered mode is taken, and that
    // in turn is replaced by "B" when the calling object reports title mode 1.
    if (mode.empty()) {
        mode = core::UserModeReadString(LongTextColSpanKey, "");
        if (HasPublishedProperty(CallerObject, "CurrentDataGridTitleMode")
            && CallerObject->property("CurrentDataGridTitleMode").toInt() == 1)
            mode = "B";
    }
    ShowColSpan(mode.empty() ? ColSpanAsLongText : mode.front());
    m_restricted = restricted || core::TextIsOne(InterfaceHelper->Value(L2ValueRestricted));
    // Has to run before the snapshot below, whose condition asks whether the editor is read-only.
    SetRestrictedMode(m_restricted);

    {
        // The reformat of a document just loaded: the restyle, whose change of every
        // paragraph lays the document out again when the load gives the page size back.
        const WholeDocumentLoad load(*RV);
        RV->setMargins({5, 5, 5, 5});
        RV->richDocument().restyle();
    }
    // Redrawing resumes only after the load object has given back the page size, and only if
    // LoadFromStream had stopped it.
    if (m_redrawSuspended) {
        RV->resumeRedraw();
        m_redrawSuspended = false;
    }
    if (m_restricted)
        RV->liveSpellingMode = platform::LiveSpellingMode::rvlspManualStart;
    else if (RV->liveSpellingMode == platform::LiveSpellingMode::rvlspOnChange)
        RV->startLiveSpelling();
    // The snapshot is the state to return to if the user previews changes and then declines to
    // save them. A caller without a "Preview" property is never sent such a text, so it needs
    // none.
    if (HasPublishedProperty(CallerObject, "Preview") && !RV->isReadOnly())
        TakeSnapshot();
    // These are the values IsModified compares with. The mode is taken after the defaults were
    // applied, so a remembered or preset mode does not count as a change by the user.
    LoadedColSpan = mode.size() == 1 ? mode.front() : ColSpanAsLongText;
    LoadedNotPrintable = core::TextIsOne(InterfaceHelper->Value(L2ValueNotPrintable));
}

void TDefaultLongTextEditor::ShowColSpan(char mode)
{
    // Checked first as the fallback: a mode that is neither low nor full leaves this button on,
    // while a known one moves the check within the exclusive group.
    F_NoColSpan->setChecked(true);
    if (mode == ColSpanLow)
        F_LowColSpan->setChecked(true);
    else if (mode == ColSpanFull)
        F_FullColSpan->setChecked(true);
}

void TDefaultLongTextEditor::TakeSnapshot()
{
    PreviewSnapshot = std::make_unique<platform::MemoryStream>();
    platform::SaveNative(RV->richDocument(), *PreviewSnapshot, RV->RVFOptions);
}

void TDefaultLongTextEditor::SetRestrictedMode(bool restricted)
{
    RV->setReadOnly(restricted);
    // Preview and close are not in the list, so a restricted text can still be viewed and left.
    for (QWidget *control : std::initializer_list<QWidget *>{Panel2, SC_SAVESPAN, FOK, SC_PRINT})
        control->setEnabled(!restricted);
    // The module's commands are shared, so the flag is written in both directions: opening an
    // unrestricted text enables what a restricted one disabled. A command the module does not have
    // is passed over.
    if (QObject *module = LongTextActionsModule()) {
        for (const char *name : kRestrictedCommands)
            if (auto *command = module->findChild<TrvCustomAction *>(QString::fromLatin1(name)))
                command->Disabled = restricted;
    }
    UpdateOwnItems();
}

char TDefaultLongTextEditor::CurrentColSpan() const
{
    if (F_LowColSpan->isChecked())
        return ColSpanLow;
    if (F_FullColSpan->isChecked())
        return ColSpanFull;
    return ColSpanAsLongText;
}

std::string TDefaultLongTextEditor::GetSettingsKey() const
{
    return LongTextFormKey;
}

bool TDefaultLongTextEditor::IsModified() const
{
    // The box is the opposite of the loaded value, so equality means a change. Loaded as not
    // printable, the box starts unchecked: false == true gives no change; once it is checked, true
    // == true reports one.
    return RV->modified() || SC_PRINT->Checked() == LoadedNotPrintable
           || CurrentColSpan() != LoadedColSpan;
}

void TDefaultLongTextEditor::FormKeyDown(int &key, Qt::KeyboardModifiers)
{
    // Escape or Enter while a list is open only closes the list: the key is not the form's
    const bool closesList = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (closesList && widgets::AnyDropDownOpen(this)) {
        // A key of 0 tells keyPressEvent that the key is used up. Enter without an open list keeps
        // its value and goes on to the base class.
        key = 0;
        return;
    }
    if (key == Qt::Key_Escape) {
        key = 0;
        close();
    }
}

void TDefaultLongTextEditor::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    // The base class must not see a used key: QDialog answers Escape by rejecting, which would
    // start the closing a second time.
    if (key == 0)
        return;
    TCustomLongText2Editor::keyPressEvent(event);
}

int TDefaultLongTextEditor::CountTooHighPictures(platform::RichEditor &editor, int limitPixels)
{
    int count = 0;
    forEachPicture(editor.richDocument(), {}, [&](const platform::RichItem &item) {
        // Only a picture above the limit counts; one of exactly 756 pixels passes a limit of 756.
        // Returning true keeps the walk going to the next picture.
        if (pictureHeight(item) > limitPixels)
            ++count;
        return true;
    });
    return count;
}

std::string TDefaultLongTextEditor::PictureHeightQuestion(int count)
{
    std::string text
        = count == 1 ? std::string("Ein Bild ist ") : std::to_string(count) + " Bilder sind ";
    text += "<b>wahrscheinlich zu hoch</b> f\xFCr den Ausdruck.<br>";
    text += "<b>Trotzdem fortsetzen?</b><br>Evt. wird dadurch <b>keine Druckausgabe</b> "
            "erzeugt. In diesem Fall k\xF6nnen Sie den fehlerhaften Druckauftrag \xFC"
            "ber den Men\xFCpunkt \"Hilfe\" --> \"Druckauftr\xE4ge l\xF6schen\" im Hauptfenster "
            "entfernen.";
    return text;
}

bool TDefaultLongTextEditor::PictureHeightCheck()
{
    // The limit is in whole centimetres, 20 when the user has no entry, and is converted to pixels
    // because picture heights are pixels.
    const int limit = core::UserModeReadInteger(LongTextImageHeightKey, 20, {}, true);
    const int count = CountTooHighPictures(*RV, centimetresToPixels(limit));
    if (count == 0)
        return true;
    // The answer is the result: yes lets the caller go on despite the high pictures, no makes it
    // stop.
    return widgets::ShowQuestionBox(
        PictureHeightQuestion(count),
        "Sie k\xF6nnen alle Bilder automatisch \xFC"
        "ber den Men\xFCpunkt \"Bearbeiten\" --> \"Alle Bilder zuschneiden\" zuschneiden.<br>"
        "Diese Meldung \xE4ndern?<br>\xD6"
        "ffnen Sie die Datei Usermode.ini, und \xE4ndern den Eintrag "
        "\"TDefaultLongTextEditor.ImageHeigthCheck\" auf einen anderen Wert in vollen "
        "Zentimetern.");
}

void TDefaultLongTextEditor::FOKClick()
{
    // Comes before everything else, so a refusal leaves the text unsaved and the form open as it
    // was.
    if (!PictureHeightCheck())
        return;
    if (OnArticlePicture) {
        std::shared_ptr<const platform::Graphic> first;
        forEachPicture(RV->richDocument(), {}, [&](const platform::RichItem &item) {
            first = item.Picture.Graphic.graphic;
            return !first;
        });
        if (first)
            OnArticlePicture(*first,
                             "Soll das erste, im Text gefundene Bild, <b>als Artikelbild "
                             "hinterlegt</b> werden?");
    }
    // The save has to come before done: it sets Saved, and FormCloseQuery then closes without
    // asking again.
    SaveToTemp();
    done(widgets::mrOk);
}

void TDefaultLongTextEditor::FPREVIEWClick()
{
    // A caller with a "Preview" property makes the preview itself from the saved text. For other
    // callers the shared print preview command runs on the editor.
    if (HasPublishedProperty(CallerObject, "Preview")) {
        if (!PictureHeightCheck())
            return;
        PreviewUsed = true;
        SaveToTemp();
        // The save was only for the preview and is no decision to keep the text. Both states are
        // therefore set back to unsaved, so that closing still asks.
        Saved = false;
        RV->setModified(true);
        CallerObject->setProperty("Preview", 1);
        return;
    }
    if (!PictureHeightCheck())
        return;
    ExecuteSharedCommand("rvActionPrintPreview1");
}

bool TDefaultLongTextEditor::ExecuteSharedCommand(const char *name)
{
    QObject *module = LongTextActionsModule();
    auto *command
        = module ? module->findChild<platform::TBasicAction *>(QString::fromLatin1(name)) : nullptr;
    if (!command)
        return false;
    // The command belongs to a module shared by several editors, so it is told which one to work
    // on.
    command->ExecuteWith(RV);
    return true;
}

bool TDefaultLongTextEditor::FormCloseQuery(int modalResult)
{
    // The placement is stored at each attempt to close, even if the form then stays open.
    core::SaveFormPlacement(this, {}, GetSettingsKey(), core::smSaveNormal, 0);
    if (!Saved) {
        if (IsModified() && !RV->isReadOnly()) {
            if (widgets::ShowQuestionBox("Das Dokument wurde ge\xE4ndert.<br><b>Jetzt "
                                         "speichern</b>?")) {
                // Saving closes the form itself; a refused picture check keeps it open, so
                // the edits are not lost.
                FOKClick();
                return false;
            }
            // Reached when the user declined to save. The preview has already written the edited
            // text to the copy, so the snapshot and the loaded options are put back and saved over
            // it. Without a preview the copy was not touched here and nothing needs undoing.
            if (PreviewUsed && IsModified() && !RV->isReadOnly() && modalResult != widgets::mrOk
                && PreviewSnapshot) {
                SC_PRINT->setChecked(!LoadedNotPrintable);
                ShowColSpan(LoadedColSpan);
                PreviewSnapshot->seek(0, platform::SeekOrigin::Begin);
                platform::LoadNative(RV->richDocument(), *PreviewSnapshot, RV->RVFOptions);
                RV->reformat();
                // Released only after LoadNative has read it; with the pointer empty, the restore
                // cannot run a second time.
                PreviewSnapshot.reset();
                SaveToTemp();
            }
        }
    }
    // Only a form that is really going to close gets here, so one kept open stays registered and
    // its toolbar goes on working.
    UnregisterRVEditor(RV);
    return true;
}

void TDefaultLongTextEditor::done(int result)
{
    // Starts as false so that a query ended by an exception keeps the form open with its edits.
    // After a save from the closing question the inner call of done has already closed the form,
    // and this outer one gets false and does nothing more.
    bool mayClose = false;
    platform::RunGuarded([&] { mayClose = FormCloseQuery(result); });
    if (mayClose)
        TCustomLongText2Editor::done(result);
}

void RegisterDefaultLongTextEditor()
{
    // Makes the form available under its class name, so this has to run before anyone asks the
    // registry for it.
    platform::ClassRegistry::registerClass<TDefaultLongTextEditor>(DefaultLongTextEditorClass);
}

} // namespace office
