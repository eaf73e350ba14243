#pragma once

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class DataSet;
}

namespace widgets {
class T_StringGrid;
class TLongTextObject2;
} // namespace widgets

namespace shipping {

// What turns a row's long-text object and its text into the printed long text, and what it
// tells about the object. No part of this program supplies one; another may install it.
struct TGridLongTextHandler
{
    std::function<void(
        widgets::TLongTextObject2 &object, const std::string &text, std::string &result)>
        Text;
    std::function<int(widgets::TLongTextObject2 &object)> Info;
};
void SetGridLongTextHandler(std::shared_ptr<const TGridLongTextHandler> handler);
std::shared_ptr<const TGridLongTextHandler> GridLongTextHandler();

// Hands the rows of a string grid to printing: keys, cell texts and long texts by row. Made
// by the class registry, then given its grid by one of the three creation steps.
class TGetDataGridData : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE TGetDataGridData();
    ~TGetDataGridData() override;

    virtual int GetCount();
    virtual int GetIndex();
    virtual void SetIndex(int value);
    virtual void GetRowKey(int row, std::string &text);
    virtual bool IsPartList();
    virtual void GetCellText(int col, int row, const std::string &fieldName, std::string &text);
    virtual void GetLongText(int row, std::string &text);
    virtual int GetLongTextInfo(int row);
    // The creation steps. Text and the extras of the first, and Row of the second, are for
    // descendants.
    virtual void Create(widgets::T_StringGrid *grid,
                        const std::string &text,
                        bool secondCurrency,
                        bool gross,
                        double taxRate,
                        const QVariant &extra1,
                        const QVariant &extra2);
    virtual void
    CreateForRow(widgets::T_StringGrid *grid, int row, bool secondCurrency, bool gross);
    virtual void CreateForGrid(widgets::T_StringGrid *grid);
    virtual void GetExtraText(const std::string &text, std::string &result);

    widgets::T_StringGrid *Grid() const { return m_grid; }
    bool SecondCurrency() const { return m_secondCurrency; }
    bool Gross() const { return m_gross; }
    double TaxRate() const { return m_taxRate; }

protected:
    widgets::T_StringGrid *m_grid = nullptr;
    int m_count = 0;
    int m_index = -1;
    bool m_secondCurrency = false;
    bool m_gross = false;
    double m_taxRate = 0;

private:
    widgets::TLongTextObject2 *longTextObject(int row) const;
};

// The process's variable table for long texts: each record of the data set names a variable
// (its name field) and gives its value (its value field). Installed by its owner; going away
// it takes itself out.
class TLongTextVarFunc final
{
public:
    TLongTextVarFunc(platform::DataSet *dataSet, std::string nameField, std::string valueField);
    ~TLongTextVarFunc();
    TLongTextVarFunc(const TLongTextVarFunc &) = delete;
    TLongTextVarFunc &operator=(const TLongTextVarFunc &) = delete;

    // Makes this the process's table.
    void Install();
    static TLongTextVarFunc *Installed();

    platform::DataSet *DataSet() const { return m_dataSet; }
    const std::string &NameField() const { return m_nameField; }
    const std::string &ValueField() const { return m_valueField; }
    // Something the table keeps alive as long as it lives (its owner decides what).
    std::unique_ptr<QObject> Owned;

private:
    platform::DataSet *m_dataSet;
    std::string m_nameField;
    std::string m_valueField;
};

// The text with every "{name}" of the installed variable table replaced by its value, names
// compared without regard to case; the text itself without a table.
void ReplaceLongTextVariables(const std::string &text, std::string &result);

// For field types 1 and 5 with a count above 0: the text loses that many leading characters
// and the result is true; otherwise nothing changes.
bool DropLeadingChars(std::string &text, int fieldType, const std::string &countText);

// Registers TGetDataGridData by name.
void RegisterGridDataSource();

} // namespace shipping
