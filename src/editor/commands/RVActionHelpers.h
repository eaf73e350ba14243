#pragma once

#include "platform/paint/Canvas.h"
#include "platform/richtext/RichEditor.h"
#include "platform/richtext/StyleSheet.h"

#include <QTextTable>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace office {

// The small routines several command families share.

// Sets the editor's style (paragraph style) conversion handler, and that of every in-place
// cell editor down to the one holding the caret.
void SetStyleConversionChain(platform::RichEditor &editor,
                             const platform::RichEditorLink::StyleConversionHandler &handler);
void SetParaStyleConversionChain(platform::RichEditor &editor,
                                 const platform::RichEditorLink::ParaConversionHandler &handler);

// Runs the editor's text (paragraph) style conversion with `handler` set along that chain; the
// handlers there before come back afterwards, also when the conversion throws.
void RunStyleConversion(platform::RichEditor &editor,
                        int userData,
                        const platform::RichEditorLink::StyleConversionHandler &handler);
void RunParaStyleConversion(platform::RichEditor &editor,
                            int userData,
                            const platform::RichEditorLink::ParaConversionHandler &handler);

// The number a converted copy of style `oldNo` gets: the style the panel's style-needed event
// names, else an equal style of the sheet (the old one tried first), else the copy appended as
// a non-standard style (the panel's add-style event is told).
int MatchOrAddStyle(platform::StyleSheet &sheet,
                    QObject *sender,
                    platform::TextStyle copy,
                    int oldNo);
int MatchOrAddStyle(platform::StyleSheet &sheet,
                    QObject *sender,
                    platform::ParaStyle copy,
                    int oldNo);

// The pack's integer dialog; on OK Value becomes the entered number and the result is true.
bool InputInteger(const std::string &caption, const std::string &labelText, int &value);

// False without a selected block (the cell being edited counts); else whether a cell of the
// block spans more than one column (row).
bool SelectionHasColSpan(platform::RichEditor &editor, QTextTable *table);
bool SelectionHasRowSpan(platform::RichEditor &editor, QTextTable *table);

int CountChar(char ch, std::string_view text);

// The first and last item of the selection in the caret editor's part; unless nothing is
// selected, an item the selection only touches at its end (start) is left out.
void NormalizeSelectionItems(platform::RichEditor &editor, int &first, int &last);
// The items of the normalised selection in the part where it starts; `first` gets the number of
// the first of them.
std::vector<platform::RichItem> SelectedItems(platform::RichEditor &editor, int *first = nullptr);
// The one item the normalised selection holds, else nothing.
std::optional<platform::RichItem> GetSingleSelectedItem(platform::RichEditor &editor);

// The colour of the selected cells when they all have one; false when one differs or no cell
// is selected.
bool GetSelectedCellsColor(platform::RichEditor &editor,
                           QTextTable *table,
                           platform::TColor &color);
// Gives every selected cell, and the cell being edited, the colour, as one undo step.
void SetSelectedCellsColor(platform::RichEditor &editor, QTextTable *table, platform::TColor color);

// Repaints every rich-text editor of every window.
void RefreshAllRichViews();

// Owner-draw samples of the width lists of the item-properties and table-border dialogs.
void DrawLineSample(platform::Canvas &canvas,
                    const platform::Rect &rect,
                    int width,
                    bool selected,
                    platform::TColor color);
void DrawBorderSample(platform::Canvas &canvas,
                      const platform::Rect &rect,
                      int count,
                      bool selected,
                      platform::TColor color1,
                      platform::TColor color2);

} // namespace office
