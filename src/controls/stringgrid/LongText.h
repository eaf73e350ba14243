#pragma once

#include "platform/paint/Canvas.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace widgets {

// The root of the objects a string grid keeps beside a cell's text.
class TObject
{
public:
    virtual ~TObject() = default;
};

// An object read as a class it is not ("Ungültige Typumwandlung").
class EInvalidCast final : public std::runtime_error
{
public:
    EInvalidCast();
};

// The data behind a row's long text: it may stand for a larger document kept in a file. The
// base holds nothing; the order long texts derive from it.
class TCustomL2Data
{
public:
    TCustomL2Data() = default;
    virtual ~TCustomL2Data() = default;
    TCustomL2Data(const TCustomL2Data &) = delete;
    TCustomL2Data &operator=(const TCustomL2Data &) = delete;

    virtual void Clear() {}
    virtual bool HasData() { return false; }
    virtual void LoadFromFile(const std::string &) {}
    virtual void CopyToNewTemp(std::string &fileName) { fileName.clear(); }
    virtual void CopyToTemp(const std::string &, std::string &fileName) { fileName.clear(); }
    virtual void CurrentFileName(std::string &fileName) { fileName.clear(); }
    virtual void Assign(const TCustomL2Data &) {}
    virtual void DeleteTemp() {}
};

// Makes a row's data object (the grid's L2DataClass); empty makes a plain TCustomL2Data.
using TL2DataClass = std::function<std::unique_ptr<TCustomL2Data>()>;

class T_StringGrid;

// The long text of one row: its lines and its data object, both owned.
class TLongTextObject2 final : public TObject
{
public:
    TLongTextObject2(T_StringGrid *grid, const TL2DataClass &dataClass);
    ~TLongTextObject2() override;

    T_StringGrid *Grid() const { return m_grid; }
    TCustomL2Data &Data() { return *m_data; }
    std::vector<std::string> &Lines() { return m_lines; }
    const std::vector<std::string> &Lines() const { return m_lines; }

    // The lines as one text, each line ended by CR LF.
    std::string Text() const;
    // Splits a text into lines at CR LF, LF or CR.
    void setText(const std::string &text);

    void Assign(const TLongTextObject2 &source);
    void Clear();

private:
    T_StringGrid *m_grid;
    std::unique_ptr<TCustomL2Data> m_data;
    std::vector<std::string> m_lines;
};

// Draws a mark at the left of a second line whose data holds a document.
class TLongTextMarker
{
public:
    virtual ~TLongTextMarker() = default;
    virtual int Width() const = 0;
    // A square mark unless the marker says otherwise.
    virtual int Height() const { return Width(); }
    // Paints into the rectangle on the canvas of the grid or of the memo.
    virtual void Paint(platform::Canvas &canvas, int left, int top, int right, int bottom) = 0;
};

} // namespace widgets
