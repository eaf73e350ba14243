/*
 * Describes the columns and indexes of the two spool tables, SPOOL with one record per job and DET
 * with the lines of the jobs. Two builders put the column lists together from fixed arrays and
 * numbered runs, and the public functions keep each finished list in a static and hand out a
 * reference to it. The tables are tied by value: "idmain" in DET holds the "ID" of a SPOOL record.
 * SpoolDatabase selects the indexes and filters by the names given here, so renaming a column or
 * an index means changing its strings as well.
 */
#include "shipping/SpoolSchema.h"

#include <iterator>
#include <string>

namespace shipping {

namespace {

using K = platform::FieldKind;
using platform::FieldDef;

// The document fields in the order of the output programs' field table; rows without a field
// type (layout elements) and second definitions of a name are not fields.
const FieldDef DocumentFields[] = {
    {"Adress", K::Memo, 0},
    {"AdressNotEmptyLines", K::Memo, 0},
    {"AdressSingleLine", K::Memo, 0},
    {"PrintName", K::String, 100},
    {"ID_ORDER", K::Integer, 0},
    {"Date", K::Date, 0},
    {"DateEx", K::String, 30},
    {"KNR", K::String, 40},
    {"FromText", K::String, 100},
    {"FromDate", K::Date, 0},
    {"FromDateEx", K::String, 30},
    {"HTEXT", K::Blob, 0},
    {"ABSCHLAG", K::String, 200},
    {"VERSAND", K::String, 100},
    {"VERSAND2", K::String, 100},
    {"SUMME00", K::String, 100},
    {"SUMME10", K::String, 100},
    {"SUMME20", K::String, 100},
    {"SUMME01", K::String, 100},
    {"TRUENETTOSUMMELABEL", K::String, 150},
    {"SUMME11", K::String, 100},
    {"SUMME21", K::String, 100},
    {"SUMME02", K::String, 100},
    {"TRUENETTOSUMME", K::String, 100},
    {"SUMME12", K::String, 100},
    {"SUMME22", K::String, 100},
    {"PARTWEIGHT_KG", K::String, 30},
    {"PARTWEIGHT_POUNDS", K::String, 30},
    {"FTEXT", K::Blob, 0},
    {"ZZL", K::String, 200},
    {"Sk", K::String, 200},
    {"LabelOrderKundennummer", K::String, 100},
    {"LabelOrderNumber", K::String, 100},
    {"LabelOrderDate", K::String, 100},
    {"LabelOrder_auftrag_", K::String, 100},
    {"LabelOrder_auftragvom_", K::String, 100},
    {"UmsatzID", K::String, 200},
    {"ETEXT", K::Blob, 0},
    {"ETEXT0", K::String, 100},
    {"ETEXT1", K::String, 100},
    {"ETEXT2", K::String, 100},
    {"ETEXT3", K::String, 100},
    {"ETEXT4", K::String, 100},
    {"ETEXT5", K::String, 100},
    {"ETEXT6", K::String, 100},
    {"ETEXT7", K::String, 100},
    {"ETEXT8", K::String, 100},
    {"ETEXT9", K::String, 100},
    {"VTNAME", K::String, 100},
    {"VTCOMPLETEINFO", K::Blob, 0},
    {"CAREOFADRESSNAME", K::String, 200},
    {"CAREOFADRESSCOMPLETEINFO", K::Blob, 0},
    {"Adressname", K::String, 200},
    {"Adress2", K::Memo, 0},
    {"LieferNotEmptyLines", K::Memo, 0},
    {"LieferSingleLine", K::Memo, 0},
    {"EX_STEUERLOWVALUE", K::String, 20},
    {"EX_STEUERHIGHVALUE", K::String, 20},
    {"EX_STEUERSUMMEVALUE", K::String, 20},
    {"EX_STEUERLOWSET", K::String, 20},
    {"EX_STEUERHIGHSET", K::String, 20},
    {"EX_WW0", K::String, 20},
    {"EX_WWL", K::String, 20},
    {"EX_WWH", K::String, 20},
    {"EX_BRUTTO_NOAK", K::String, 20},
    {"Auftragstyp_Nummer", K::String, 100},
    {"Info1", K::String, 100},
    {"Info2", K::String, 100},
    {"Info3", K::String, 100},
    {"Info4", K::String, 100},
    {"Info5", K::String, 100},
    {"Info6", K::String, 100},
    {"Info7", K::String, 100},
    {"Info8", K::String, 100},
    {"Info9", K::String, 100},
    {"Info10", K::String, 100},
    {"Anrede", K::String, 100},
    {"Anrede2", K::String, 100},
    {"Vname", K::String, 100},
    {"Nname", K::String, 100},
    {"Abtl", K::String, 100},
    {"Strasse", K::String, 100},
    {"PLZ", K::String, 50},
    {"Ort", K::String, 100},
    {"Region", K::String, 100},
    {"L1", K::String, 300},
    {"L2", K::String, 300},
    {"L3", K::String, 300},
    {"L4", K::String, 300},
    {"L5", K::String, 300},
    {"L6", K::String, 300},
    {"L7", K::String, 300},
    {"L8", K::String, 300},
    {"L9", K::String, 300},
    {"L10", K::String, 300},
    {"R1", K::String, 300},
    {"R2", K::String, 300},
    {"R3", K::String, 300},
    {"R4", K::String, 300},
    {"R5", K::String, 300},
    {"R6", K::String, 300},
    {"R7", K::String, 300},
    {"R8", K::String, 300},
    {"R9", K::String, 300},
    {"R10", K::String, 300},
    {"memo", K::Memo, 0},
    {"region2", K::String, 100},
    {"NName2", K::String, 100},
    {"Anrede1_2", K::String, 100},
    {"Anrede2_2", K::String, 100},
    {"VName2", K::String, 100},
    {"Abtl2", K::String, 100},
    {"Strasse2", K::String, 100},
    {"Plz2", K::String, 50},
    {"Ort2", K::String, 100},
    {"VERSANDBRUTTOTEXT", K::String, 100},
    {"VERSANDBRUTTOVALUE", K::String, 100},
    {"VERSANDNETTOTEXT", K::String, 100},
    {"VERSANDNETTOVALUE", K::String, 100},
    {"Faxnumber", K::String, 100},
    {"FIdentity", K::String, 30},
    {"LIdentity", K::String, 30},
    {"AdrMatch", K::String, 100},
};

// One numbered field per column, from `first` to `last`.
void addNumbered(
    std::vector<FieldDef> &defs, const char *prefix, int first, int last, K kind, int size)
{
    // Both ends count: prefix "h" from 0 to 15 appends the sixteen fields h0 to h15, all of one
    // kind and size. When `first` is above `last`, nothing is appended.
    for (int i = first; i <= last; ++i)
        defs.push_back(FieldDef{prefix + std::to_string(i), kind, size});
}

// Appends the SPOOL columns strictly from front to back: the two control fields, the document
// fields, the job head, the numbered runs and the job tail. The order of the statements is
// therefore the order of the fields in the list, and moving one of them shifts the position of
// those behind it.
std::vector<FieldDef> buildSpoolFields()
{
    // ID is numbered by the table itself, and the claims and the DET lines refer to a job by it.
    // PRIO decides who may touch the job: the output programs take only values above 0, and the
    // clean-up deletes the records at 0. The two hold positions 0 and 1, so the first document
    // field, "Adress", lands at 2.
    std::vector<FieldDef> defs = {{"ID", K::AutoInc, 0}, {"PRIO", K::Integer, 0}};
    defs.insert(defs.end(), std::begin(DocumentFields), std::end(DocumentFields));
    // The rest of the job's fields comes in two arrays, this one and `jobTail`, because the
    // numbered runs made by loops lie between them.
    const FieldDef jobHead[] = {
        {"RPT", K::Blob, 0},
        {"DATAGRIDDATA", K::Blob, 0},
        {"DATAGRIDCOLUMNSCAPTION", K::Blob, 0},
        {"DATAGRIDCOLUMNSWIDHTS", K::String, 250},
        {"DEST", K::String, 100},
        {"DESTINFO", K::String, 100},
        {"FAXSCRIPT", K::String, 100},
        {"PRINTERNAME", K::String, 200},
        {"SECONDPAGEHEADINFO", K::Blob, 0},
        {"SUMMARYDATA", K::Blob, 0},
        {"SUMMARYLIST", K::Memo, 0},
        {"DESTADRESS", K::Memo, 0},
        {"MAILADDINFOS", K::Memo, 0},
        {"ADDTEXTS", K::Memo, 0},
        {"RTPID", K::String, 100},
        {"UseLochmark", K::Boolean, 0},
        {"UseFalzmark", K::Boolean, 0},
        {"DataGridSecondLowWidth", K::Boolean, 0},
        {"Caption", K::String, 200},
        {"DataGrid", K::Boolean, 0},
        {"dataingrid", K::Boolean, 0},
        {"data_netto", K::Boolean, 0},
        {"Summe", K::Boolean, 0},
        {"InfoSumme", K::Boolean, 0},
        {"Header", K::Boolean, 0},
        {"Endt", K::Boolean, 0},
        {"Footer", K::Boolean, 0},
        {"ZZ", K::Boolean, 0},
        {"USESK", K::Boolean, 0},
        {"ZZD", K::Date, 0},
        {"Title", K::Boolean, 0},
        {"DocHeader", K::Boolean, 0},
        {"X3", K::String, 100},
        {"X4", K::String, 200},
        {"X5", K::String, 50},
        {"SubPath", K::String, 255},
        {"X6", K::String, 50},
    };
    defs.insert(defs.end(), std::begin(jobHead), std::end(jobHead));
    // "h" and "hw" cover the same numbers, so each text field h0 to h15 has an integer field hw0
    // to hw15 beside it. Extending one run without the other leaves numbers with only half of the
    // pair.
    addNumbered(defs, "h", 0, 15, K::String, 50);
    addNumbered(defs, "hw", 0, 15, K::Integer, 0);
    defs.push_back({"RightEndSecond", K::Integer, 0});
    defs.push_back({"LeftStartSecond", K::Integer, 0});
    // These two runs begin at 1, unlike "h" and "hw": there is an aligh1 and an aligd1 but no
    // aligh0 or aligd0. A loop over the columns that starts at 0 must skip the first number here.
    // With the two runs above, 16 + 16 + 15 + 15 makes 62 numbered fields.
    addNumbered(defs, "aligh", 1, 15, K::Integer, 0);
    addNumbered(defs, "aligd", 1, 15, K::Integer, 0);
    // ISMAIL and COMPUTER are also named in SpoolIndexDefs, and ISMAIL appears in the filters of
    // SpoolDatabase as well. Though it is a Boolean, those filters compare it with numbers, as in
    // "ISMAIL=1 OR PRIO>0".
    const FieldDef jobTail[] = {
        {"ISMAIL", K::Boolean, 0},
        {"MAILTYPE", K::String, 20},
        {"ATTACH", K::Memo, 0},
        {"PRINTERBIN1", K::String, 100},
        {"PRINTERBIN2", K::String, 255},
        {"BinFirstPrinterPage2_Name", K::String, 50},
        {"BinSecondPrinterPage2_Name", K::String, 50},
        {"SECONDPAGE", K::Integer, 0},
        {"COPIES", K::Integer, 0},
        {"LANDSCAPE", K::Boolean, 0},
        {"AFTERMSG", K::Boolean, 0},
        {"HTML_OtherPart", K::Memo, 0},
        {"HTML_TextPart", K::Memo, 0},
        {"LK", K::String, 100},
        {"MathBrutto", K::String, 100},
        {"MathBruttoLeft", K::String, 100},
        {"MathBruttoRigth", K::String, 100},
        {"LK2", K::String, 100},
        {"FOREDOC", K::Blob, 0},
        {"ENDDOC", K::Blob, 0},
        {"FirstDoc_Layout", K::Blob, 0},
        {"EndDoc_Layout", K::Blob, 0},
        {"TlbBoundsA", K::Memo, 0},
        {"SMTP_S_INI", K::String, 255},
        {"COMPUTER", K::String, 50},
        {"Sign", K::Blob, 0},
        {"ReadReceiptTo", K::Boolean, 0},
        {"MessagePriority", K::Integer, 0},
        {"UseLONGTEXT2", K::Boolean, 0},
        {"MACROPDFFILENAME", K::String, 255},
        {"EXP_EAN", K::String, 50},
        {"EXP_WORKER1", K::String, 50},
        {"EXP_WORKER2", K::String, 50},
        {"EXP_WORKER3", K::String, 50},
        {"EXP_WORKER4", K::String, 50},
        {"EXP_WORKER5", K::String, 50},
        {"EXP_PARTWEIGHT_KG", K::String, 50},
        {"EXP_PARTWEIGHT_POUNDS", K::String, 50},
        {"EXP_MINSTOCK", K::String, 50},
        {"EXP_PACKUNIT", K::String, 50},
    };
    defs.insert(defs.end(), std::begin(jobTail), std::end(jobTail));
    return defs;
}

// Builds the DET columns in the same front-to-back way. The result has 22 fields: one flag, the
// sixteen texts d0 to d15 and five more behind them.
std::vector<FieldDef> buildDetailFields()
{
    std::vector<FieldDef> defs = {{"dsecondfont", K::Boolean, 0}};
    // The numbers match the "h" and "hw" runs of SPOOL, 0 to 15, but a text here may have 400
    // characters where an "h" field has 50. Changing the number of columns concerns both builders.
    addNumbered(defs, "d", 0, 15, K::String, 400);
    defs.push_back({"ds", K::Blob, 0});
    defs.push_back({"id", K::AutoInc, 0});
    // Not numbered by the table, unlike "id": whoever writes a line has to set it to the ID of its
    // job. DeleteFinishedJobs finds the lines by this value, so a line with a wrong one stays
    // behind when its job is deleted.
    defs.push_back({"idmain", K::Integer, 0});
    defs.push_back({"BreakName", K::String, 20});
    defs.push_back({"ADDITIVESUMME", K::String, 50});
    return defs;
}

} // namespace

const std::vector<FieldDef> &SpoolFieldDefs()
{
    // Built at the first call and kept until the program ends, so the reference stays valid and
    // later calls cost nothing. The language lets only one thread run the initialization while
    // others wait for it.
    static const std::vector<FieldDef> defs = buildSpoolFields();
    return defs;
}

const std::vector<FieldDef> &DetailFieldDefs()
{
    static const std::vector<FieldDef> defs = buildDetailFields();
    return defs;
}

const std::vector<platform::IndexDef> &SpoolIndexDefs()
{
    // The first text is the index name and the second the field it covers, which has to exist in
    // buildSpoolFields. SpoolDatabase::connectTo selects "ID" by name. PRIO and ISMAIL are the
    // fields its job filters test.
    static const std::vector<platform::IndexDef> defs = {
        {"ID", "ID", true},
        {"PRIO", "PRIO", false},
        {"ISMAIL", "ISMAIL", false},
        {"COMPUTER", "COMPUTER", false},
    };
    return defs;
}

const std::vector<platform::IndexDef> &DetailIndexDefs()
{
    // The names are in capitals while the fields are written "id" and "idmain".
    // SpoolDatabase::connectTo makes IDMAIN the current index of DET, so that a seek for a job's
    // ID, say 12, finds a line with idmain 12 and not the line whose own id is 12. Several lines
    // can share one idmain, which is why the clean-up repeats the seek until it finds none.
    static const std::vector<platform::IndexDef> defs = {
        {"ID", "id", true},
        {"IDMAIN", "idmain", false},
    };
    return defs;
}

} // namespace shipping
