#include "shipping/MainForm.h"

#include "controls/dbgrid/TI_DBGrid.h"
#include "controls/edits/ChoiceEdit.h"
#include "core/FormPlacement.h"
#include "core/UiServices.h"
#include "core/UserMode.h"
#include "platform/paint/Canvas.h"
#include "platform/paint/PaintPump.h"
#include "platform/text/Clock.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FormatSettings.h"
#include "settings/Settings.h"
#include "shipping/ExtSpooler.h"
#include "shipping/GridPrinter.h"
#include "shipping/GridTextLayout.h"
#include "shipping/Logging.h"
#include "ui/CheckBox.h"
#include "ui/FlatButton.h"
#include "ui/FormSetup.h"
#include "ui/Panels.h"
#include "ui/SizeGrip.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <memory>
#include <optional>

namespace shipping {

namespace {

using platform::Cp1252;

constexpr const char *PlacementKey = "TFMain001";
constexpr const char *GridLayoutName = "68E35C65-0D6D-4F37-981B-B4A929A04532";
// The extra values 0..20 of an address; a key outside them is corrected at start.
constexpr int LastExtraValue = 20;
constexpr int TelFallback = 10;
constexpr int MailFallback = 11;

QFont formFont(int pixelHeight)
{
    QFont font(QString::fromLatin1(platform::DefaultFontName));
    font.setPixelSize(pixelHeight);
    return font;
}

// Keeps the user's input away from the module's widgets while a search runs, except what ends
// the search: Esc, and a click on the search button (which reads "Abbrechen" meanwhile). Events
// for the windows themselves pass, so that they reach the widgets and are sorted there.
class SearchInputGuard final : public QObject
{
public:
    SearchInputGuard(widgets::TFlatButton *button, bool &cancel)
        : m_button(button)
        , m_cancel(cancel)
    {
        m_button->setCaption("Abbrechen");
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SearchInputGuard() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        m_button->setCaption("Finden");
    }
    SearchInputGuard(const SearchInputGuard &) = delete;
    SearchInputGuard &operator=(const SearchInputGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                m_cancel = true;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return watched != m_button;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    widgets::TFlatButton *m_button;
    bool &m_cancel;
};

// An index read from the keys: outside the extra values it becomes the fallback.
int sourceIndex(std::int32_t value, int fallback)
{
    return value < 0 || value > LastExtraValue ? fallback : value;
}

} // namespace

std::vector<std::string> SourceFieldChoices(const std::vector<std::string> &captions)
{
    auto line = [&captions](std::size_t index) {
        return index < captions.size() ? captions[index] : std::string();
    };
    std::vector<std::string> choices;
    for (int n = 0; n < 10; ++n) {
        std::string caption = line(20 + static_cast<std::size_t>(n));
        choices.push_back(caption.empty() ? "Linkes Feld " + platform::IntToStr(n) : caption);
    }
    for (int n = 10; n < 20; ++n) {
        std::string caption = line(static_cast<std::size_t>(n));
        choices.push_back(caption.empty() ? "Rechtes Feld " + platform::IntToStr(n) : caption);
    }
    return choices;
}

TFMain001::TFMain001(QWidget *parent)
    : TZModuleBaseFrm(parent)
    , m_dataSourceKM(&m_km)
{
    setObjectName(QStringLiteral("FMain001"));
    setWindowTitle(QStringLiteral("Paketlisten"));
    resize(921, 492);
    setMinimumSize(596, 385);
    setFont(formFont(11));

    m_km.setFieldDefinitions(ShippingRowFields());
    m_km.open();

    AdsTableSettings.setConnection(&AdsConnection());
    AdsTableSettings.setTableName("setup.ADT");
    Table_ORDERS.setConnection(&AdsConnection());
    Table_ORDERS.setTableName("Auftraege");
    Table_ORDERSLINK.setConnection(&AdsConnection());
    Table_ORDERSLINK.setTableName("Auftraege");
    Table_ADR.setConnection(&AdsConnection());
    Table_ADR.setTableName("Adressen");

    CreateComponents();
    Messages().on(WM_FINDORDERS, [this](platform::Message &message) { WMFindOrders(message); });
}

TFMain001::~TFMain001()
{
    // The process's spooler outlives the form: it must not keep reading through our connection.
    if (m_spoolerAttached)
        ExtSpooler().AttachDatabase(nullptr);
    // The grid lets go of the result table before it goes.
    if (UPSGRID)
        UPSGRID->setDataSource(nullptr);
}

void TFMain001::CreateComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreatePages();
    CreateBottomPanel();
    layout->addWidget(PageControl1, 1);
    layout->addWidget(FPbottom);
}

void TFMain001::CreateBottomPanel()
{
    FPbottom = new widgets::TPanel(this);
    FPbottom->setObjectName(QStringLiteral("FPbottom"));
    FPbottom->setBevelOuter(widgets::TPanel::bvNone);
    FPbottom->setFixedHeight(74);
    auto *bottom = new QHBoxLayout(FPbottom);
    bottom->setContentsMargins(4, 2, 0, 2);

    FlatGroupBox1 = new widgets::TFlatGroupBox(FPbottom);
    FlatGroupBox1->setObjectName(QStringLiteral("FlatGroupBox1"));
    FlatGroupBox1->setTitle(Cp1252::toQString(
        "Ab Nummer oder Datum:  Bis Nummer oder Datum:                            "));
    // the blanks only move the frame's line on screen; a screen reader would read them out
    FlatGroupBox1->setAccessibleName(FlatGroupBox1->title().trimmed());
    auto *group = new QVBoxLayout(FlatGroupBox1);
    group->setContentsMargins(6, 4, 6, 4);
    auto *row = new QHBoxLayout;
    for (widgets::TI_ChoiceEdit **edit : {&dcfirstnum, &dclastnum}) {
        *edit = new widgets::TI_ChoiceEdit(FlatGroupBox1);
        (*edit)->SetButtonExist(false);
        (*edit)->setFont(formFont(13));
        (*edit)->setPlaceholderText(QStringLiteral("Kann frei bleiben"));
        (*edit)->setFixedWidth(140);
        row->addWidget(*edit);
    }
    dcfirstnum->setObjectName(QStringLiteral("dcfirstnum"));
    dclastnum->setObjectName(QStringLiteral("dclastnum"));
    // The group box's title names both edits at once: each gets its own half.
    dcfirstnum->setAccessibleName(QStringLiteral("Ab Nummer oder Datum"));
    dclastnum->setAccessibleName(QStringLiteral("Bis Nummer oder Datum"));
    fgo = new widgets::TFlatButton(FlatGroupBox1);
    fgo->setObjectName(QStringLiteral("fgo"));
    fgo->setCaption("Finden");
    fgo->setFixedSize(90, 24);
    fgo->OnClick = [this](widgets::TFlatButton *) { fgoClick(); };
    row->addWidget(fgo);
    row->addStretch(1);
    group->addLayout(row);
    PG = new QProgressBar(FlatGroupBox1);
    PG->setObjectName(QStringLiteral("PG"));
    PG->setAccessibleName(QStringLiteral("Fortschritt"));
    PG->setRange(0, 100);
    PG->setTextVisible(false);
    PG->setFixedHeight(8);
    // The bar's room is kept while it is hidden, so the edits and "Finden" stay where they are
    // when a search shows it.
    QSizePolicy keepRoom = PG->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    PG->setSizePolicy(keepRoom);
    PG->hide();
    group->addWidget(PG);
    bottom->addWidget(FlatGroupBox1, 1);

    Panel1 = new widgets::TPanel(FPbottom);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(204);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(4, 2, 14, 2);
    panel->setSpacing(2);
    HTMLabel1 = new QLabel(Panel1);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setText(Cp1252::toQString(
        "*Passen Sie im <B>Augabe-Dialog</B><br>die Spalten Ihren W\xFCnschen an."));
    panel->addWidget(HTMLabel1);
    auto *buttons = new QHBoxLayout;
    fprint = new widgets::TFlatButton(Panel1);
    fprint->setObjectName(QStringLiteral("fprint"));
    fprint->setCaption("*&Ausgeben");
    fprint->OnClick = [this](widgets::TFlatButton *) { fprintClick(); };
    fcancel = new widgets::TFlatButton(Panel1);
    fcancel->setObjectName(QStringLiteral("fcancel"));
    fcancel->setCaption("Schlie\xDF"
                        "en");
    fcancel->setToolTip(Cp1252::toQString("schlie\xDF"
                                          "en"));
    fcancel->OnClick = [this](widgets::TFlatButton *) { fcancelClick(); };
    for (widgets::TFlatButton *button : {fprint, fcancel}) {
        button->setFixedSize(88, 24);
        buttons->addWidget(button);
    }
    panel->addLayout(buttons);
    bottom->addWidget(Panel1);
}

void TFMain001::CreatePages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Daten"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Einstellen"));

    auto *data = new QVBoxLayout(TabSheet1);
    data->setContentsMargins(0, 0, 0, 0);
    UPSGRID = new widgets::TI_DBGrid(TabSheet1);
    UPSGRID->setObjectName(QStringLiteral("UPSGRID"));
    UPSGRID->setAccessibleName(QStringLiteral("Ergebnis"));
    // Built like a form resource: one layout once every column is there.
    UPSGRID->BeginLoading();
    UPSGRID->setOptions(widgets::dgTitles | widgets::dgColumnResize | widgets::dgColLines
                        | widgets::dgRowLines | widgets::dgRowSelect
                        | widgets::dgAlwaysShowSelection | widgets::dgFlatButtons
                        | widgets::dgCompleteLines | widgets::dgAutoSize);
    UPSGRID->setReadOnly(true);
    // The number column is scaled with the others, so numbers and its title stay whole.
    UPSGRID->setFitFirstColumn(true);
    UPSGRID->UseCustomizeDialog = true;
    UPSGRID->AutoSearch = true;
    UPSGRID->setDefaultRowHeight(17);
    UPSGRID->setDataSource(&m_dataSourceKM);
    UPSGRID->OnDrawColumn
        = [this](platform::DataSet &dataSet, platform::Canvas &canvas, widgets::TColumn &column) {
              UPSGRIDDrawColumn(dataSet, canvas, column);
          };
    CreateGridColumns();
    UPSGRID->Loaded();
    data->addWidget(UPSGRID);

    auto *settings = new QVBoxLayout(TabSheet2);
    settings->setContentsMargins(12, 12, 12, 12);
    Label1 = new QLabel(QStringLiteral("Adress-Feld Telefon"), TabSheet2);
    Label1->setObjectName(QStringLiteral("Label1"));
    dTel = new QComboBox(TabSheet2);
    dTel->setObjectName(QStringLiteral("dTel"));
    Label8 = new QLabel(QStringLiteral("Adress-Feld eMail"), TabSheet2);
    Label8->setObjectName(QStringLiteral("Label8"));
    dMail = new QComboBox(TabSheet2);
    dMail->setObjectName(QStringLiteral("dMail"));
    for (QComboBox *combo : {dTel, dMail}) {
        combo->setFixedWidth(220);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int) {
            dTelIndexChange(combo);
        });
    }
    sCheckSmartCountrys = new widgets::TsCheckBox(TabSheet2);
    sCheckSmartCountrys->setObjectName(QStringLiteral("sCheckSmartCountrys"));
    sCheckSmartCountrys->setCaption("Kurze L\xE4ndernamen");
    sCheckSmartCountrys->setFixedSize(220, 20);
    sCheckSmartCountrys->OnClick = [this](widgets::TsBWCCControl *) { sCheckSmartCountrysClick(); };
    settings->addWidget(Label1);
    settings->addWidget(dTel);
    settings->addSpacing(8);
    settings->addWidget(Label8);
    settings->addWidget(dMail);
    settings->addSpacing(8);
    settings->addWidget(sCheckSmartCountrys);
    settings->addStretch(1);
}

void TFMain001::CreateGridColumns()
{
    struct ColumnDef
    {
        const char *field;
        const char *title; // nullptr: the field's own
        int width;
        bool visible;
    };
    static const ColumnDef defs[] = {
        {"ID_ORDER", "Nummer", 64, true},
        {"DATE", "Datum", 42, true},
        {"ADRESSFIRMA", "Firma", 38, true},
        {"ADRESSSTRASSE", "Strasse", 40, true},
        {"ADRESSVNAME", "Vorname", 38, true},
        {"ADRESSNNAME", "Nachname", 40, true},
        {"ADRESSSPLZ", "PLZ", 38, true},
        {"ADRESSORT", "Ort", 41, true},
        {"ADRESSLAND", "Land", 42, true},
        {"BETRAG", "Betrag", 41, true},
        {"OUTLAND_KONTAKTNAME", "Kontakt", 41, true},
        {"ADRESSEMAIL", "Email", 41, true},
        {"OUTLAND_TELEFON", "Telefon", 38, true},
        {"OUTLAND_BESCHREIBUNG", "Inhalt", 15, false},
        {"ADRESSKNR", "KNR", 15, true},
        {"UPSANZAHL", "Anzahl", 15, false},
        {"UPSGEWICHT", "Gewicht", 15, false},
        {"INFO1", nullptr, 21, true},
        {"INFO2", nullptr, 20, true},
        {"INFO3", nullptr, 21, true},
        {"INFO4", nullptr, 20, true},
        {"INFO5", nullptr, 22, true},
        {"INFO6", nullptr, 24, true},
        {"INFO7", nullptr, 30, true},
        {"INFO8", nullptr, 23, true},
        {"INFO9", nullptr, 34, true},
        {"INFO10", nullptr, 34, true},
    };
    widgets::TDBGridColumns &columns = UPSGRID->Columns();
    columns.BeginUpdate();
    for (const ColumnDef &d : defs) {
        widgets::TColumn *column = columns.Add();
        column->setFieldName(d.field);
        if (d.title)
            column->Title().setCaption(d.title);
        column->Title().setColor(widgets::kTitleBlue);
        platform::Font font = column->Title().Font();
        font.setName(platform::DefaultFontName);
        font.setColor(platform::clWhite);
        column->Title().setFont(font);
        column->SetWidth(d.width);
        column->setVisible(d.visible);
    }
    columns.EndUpdate();
}

void TFMain001::FormCreate()
{
    if (UPSGRID->Columns().Count() > 0)
        UPSGRID->Columns()[0]->SetWidth(40);
    new widgets::TSizeGripXP(Panel1);
    widgets::ApplyLookAndFeel(this, true);
    // The design's width leaves the result list's columns too little room for their titles
    // and numbers in this desktop's fonts: the form starts as wide as they need where the
    // screen has the room. A size the user left stored still wins.
    const int room = core::GetWorkArea().width();
    if (room > width())
        resize(std::min(FirstWidthForColumns, room), height());
    core::RestoreFormPlacement(this, std::string(), PlacementKey, 1, -1);
}

void TFMain001::FormShow()
{
    TZModuleBaseFrm::FormShow();
    // The user's saved columns replace the ones above.
    UPSGRID->LayoutName = GridLayoutName;
    UPSGRID->Columns().LoadUserLayout(true);
}

void TFMain001::GetApplicationName(std::string &name)
{
    name = "Paketlisten Ausgabe";
}

void TFMain001::InitModule()
{
    AdsTableSettings.setIndexName("IDENT");
    AdsTableSettings.open();
    settings::TSettings &settings = settings::Settings();
    settings.LoadFromTable(AdsTableSettings);
    if (AdsTableSettings.seek("1"))
        settings.SetFirstRecordText(AdsTableSettings.fieldByName("stringItem").asString());
    raise();
    activateWindow();
    setWindowTitle(Cp1252::toQString(ConnectPath()));
    settings.SetDatabasePath(ConnectPath());

    // The output dialog's jobs go through the spooler; it reports its own failures and a
    // closed spool database does not end the start.
    ExtSpooler().AttachDatabase(&AdsConnection());
    m_spoolerAttached = true;
    ExtSpooler().OpenSpoolDatabase(false);

    Table_ORDERS.open();
    Table_ORDERSLINK.open();
    Table_ORDERSLINK.setIndexName("ID");
    Table_ADR.open();

    QStringList choices;
    for (const std::string &choice : SourceFieldChoices(settings.AdressFieldCaptions))
        choices << Cp1252::toQString(choice);
    for (QComboBox *combo : {dTel, dMail}) {
        combo->clear();
        combo->addItems(choices);
    }
    ReadModuleKeys();
}

void TFMain001::ReadModuleKeys()
{
    const std::string folder = KeyFolder();
    // Each key is written back as read, so the file names every key the module keeps.
    const int tel = sourceIndex(
        core::UserModeReadInteger("LPK.AdressExObjectIDs_tel", 0, folder, true), TelFallback);
    const int mail = sourceIndex(
        core::UserModeReadInteger("LPK.AdressExObjectIDs_mail", 0, folder, true), MailFallback);
    m_telIndex = tel;
    m_mailIndex = mail;
    // Extra value 20 has no entry: the combo then shows none and the index stays.
    dTel->setCurrentIndex(tel < dTel->count() ? tel : -1);
    dMail->setCurrentIndex(mail < dMail->count() ? mail : -1);
    dcfirstnum->setText(
        Cp1252::toQString(core::UserModeReadString("LPK.FirstOrderID", "", folder, true)));
    dclastnum->setText(
        Cp1252::toQString(core::UserModeReadString("LPK.LastOrderID", "", folder, true)));
    m_parcelCount = core::UserModeReadString("LPK.AANZAHL", "1", folder, true);
    m_weightDefault = core::UserModeReadString("LPK.AGEWICHT", "", folder, true);
    m_description = core::UserModeReadString("LPK.ABESCHREIBUNG", "Warensendung", folder, true);
    m_smartCountrys = core::UserModeReadBool("LPK.SmartCountrys", true, folder, true);
    sCheckSmartCountrys->setChecked(m_smartCountrys);
}

void TFMain001::WriteModuleKeys()
{
    const std::string folder = KeyFolder();
    core::UserModeWriteString("LPK.FirstOrderID", Cp1252::fromQString(dcfirstnum->text()), folder);
    core::UserModeWriteString("LPK.LastOrderID", Cp1252::fromQString(dclastnum->text()), folder);
    core::UserModeWriteInteger("LPK.AdressExObjectIDs_tel", m_telIndex, folder);
    core::UserModeWriteInteger("LPK.AdressExObjectIDs_mail", m_mailIndex, folder);
    core::UserModeWriteString("LPK.AANZAHL", m_parcelCount, folder);
    core::UserModeWriteString("LPK.AGEWICHT", m_weightDefault, folder);
    core::UserModeWriteString("LPK.ABESCHREIBUNG", m_description, folder);
    core::UserModeWriteBool("LPK.SmartCountrys", m_smartCountrys, folder);
}

std::string TFMain001::KeyFolder()
{
    return AdsConnection().connectPath();
}

ShippingRowOptions TFMain001::RowOptions() const
{
    ShippingRowOptions options;
    options.telIndex = m_telIndex;
    options.mailIndex = m_mailIndex;
    options.shortCountryNames = m_smartCountrys;
    options.parcelCount = m_parcelCount;
    options.description = m_description;
    return options;
}

void TFMain001::fgoClick()
{
    // While a search runs the button reads "Abbrechen".
    if (m_search.running()) {
        m_cancelSearch = true;
        return;
    }
    PageControl1->setCurrentWidget(TabSheet1);
    platform::postMessage(this, WM_FINDORDERS);
}

void TFMain001::WMFindOrders(platform::Message &)
{
    FindOrders();
}

void TFMain001::FindOrders()
{
    if (m_search.running() || !IsConnected())
        return;
    SearchHooks hooks;
    std::optional<SearchInputGuard> guard;
    hooks.processMessages = [this, &guard] {
        // Every pending message, posted ones included, as the suite's message pass does.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // From here on only what ends the search gets through.
        m_cancelSearch = false;
        guard.emplace(fgo, m_cancelSearch);
    };
    hooks.showBounds = [this](const BoundTexts &texts) {
        dcfirstnum->setText(Cp1252::toQString(texts.first));
        dclastnum->setText(Cp1252::toQString(texts.last));
    };
    hooks.progressStart = [this](int maximum) {
        PG->setRange(0, maximum);
        PG->setValue(1);
        PG->show();
    };
    // The bar follows every record but is drawn between chunks and while the server answers.
    auto position = std::make_shared<int>(1);
    hooks.progressStep = [position](int value) { *position = value; };
    hooks.pump = [this, position] { SearchPump(*position); };
    hooks.waiting = hooks.pump;
    hooks.cancelled = [this] { return m_cancelSearch; };
    hooks.progressEnd = [this] { PG->hide(); };
    std::optional<std::string> failure;
    try {
        m_search.Run(Cp1252::fromQString(dcfirstnum->text()),
                     Cp1252::fromQString(dclastnum->text()),
                     {Table_ORDERS, Table_ORDERSLINK, Table_ADR, m_km},
                     RowOptions(),
                     hooks);
    } catch (const std::exception &error) {
        qCWarning(lcShipping) << "The invoice search from" << dcfirstnum->text() << "to"
                              << dclastnum->text() << "failed:" << platform::exceptionText(error);
        failure = error.what();
    }
    // The message takes input again.
    guard.reset();
    if (failure)
        core::ShowInfoBox(*failure);
    emit searchDone();
    if (m_closeAfterSearch) {
        m_closeAfterSearch = false;
        platform::postMessage(this, platform::WM_CLOSE);
    }
}

void TFMain001::SearchPump(int position)
{
    // A search that waits for the server before it could size the bar shows it busy.
    if (!PG->isVisible()) {
        PG->setRange(0, 0);
        PG->show();
    }
    PG->setValue(position);
    platform::processPaintEvents();
    // The window's own events too (it is uncovered, a key comes): the guard keeps the input
    // away but Esc and "Abbrechen". Timers and sockets wait for the search's end; posted
    // messages are handled as in the search's first message pass (a second "Finden" is
    // dropped, a close waits for the search's end).
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
}

std::string TFMain001::OutputHeaderText() const
{
    const double now = platform::Clock::now();
    return "Paketlisten, erstellt " + platform::DateToStr(now) + " " + platform::TimeToStr(now)
           + "\r\nVon:" + Cp1252::fromQString(dcfirstnum->text())
           + " Bis:" + Cp1252::fromQString(dclastnum->text());
}

std::string TFMain001::OutputPrintName() const
{
    const double now = platform::Clock::now();
    return "Paketlisten-" + platform::DateToStr(now) + " " + platform::TimeToStr(now) + "-";
}

void TFMain001::fprintClick()
{
    std::string header;
    TextToRTF(OutputHeaderText(), nullptr, header);
    TSimpleGridTextLayoutMethode layout(&m_km, GridKindOrders);
    // With no rows the dialog does not open: nothing to tell the user either.
    TGridPrinterRequest request;
    request.caption = "Paketlisten";
    request.headerText = header;
    request.printName = OutputPrintName();
    request.dataSet = &m_km;
    request.grid = UPSGRID;
    request.textLayout = &layout;
    request.flags = gpShowDialog;
    request.csvFileName = "LPK001.INI";
    TReportGridResult result;
    ShowGridPrinter(request, result);
}

void TFMain001::fcancelClick()
{
    close();
}

void TFMain001::dTelIndexChange(QComboBox *sender)
{
    const int index = sender->currentIndex();
    // A combo without a selection leaves the source as it was.
    if (index < 0 || index > LastExtraValue)
        return;
    if (sender == dTel)
        m_telIndex = index;
    else if (sender == dMail)
        m_mailIndex = index;
}

void TFMain001::sCheckSmartCountrysClick()
{
    m_smartCountrys = sCheckSmartCountrys->Checked();
}

void TFMain001::UPSGRIDDrawColumn(platform::DataSet &dataSet,
                                  platform::Canvas &canvas,
                                  widgets::TColumn &)
{
    const ShippingRowLook look = ShippingRowLookOf(dataSet);
    if (look.bold)
        canvas.font().setStyle(canvas.font().Style() | platform::fsBold);
    if (look.red)
        canvas.font().setColor(platform::clRed);
}

void TFMain001::FormCloseQuery(bool &canClose)
{
    if (m_search.running()) {
        // Closed from the message pass inside the search: it closes once the search is over.
        m_closeAfterSearch = true;
        canClose = false;
        return;
    }
    core::SaveFormPlacement(this, std::string(), PlacementKey, 0, -1);
    // A module that did not start holds none of the user's values: the keys stay as they are.
    if (StartWorkDone())
        WriteModuleKeys();
}

} // namespace shipping
