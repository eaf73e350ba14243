/*
 * Finds the styles a document still needs, gives them consecutive new numbers and has the document
 * renumber itself by them. Use is gathered from the items, cells included, then extended along the
 * links between text styles; only then are the numbers worked out, since a style marked later
 * would shift those after it.
 */
#include "platform/richtext/RichStyles.h"

#include "platform/richtext/RichLists.h"

#include <QTextTable>

namespace platform {

namespace {

// Numbers outside the sheet are ignored, so callers need not check them first.
void markUsed(std::vector<bool> &used, int number)
{
    if (number >= 0 && number < static_cast<int>(used.size()))
        used[static_cast<std::size_t>(number)] = true;
}

void markItems(const RichDocument &document,
               const DocumentPart &part,
               std::vector<bool> &text,
               std::vector<bool> &para)
{
    for (const RichItem &item : document.items(part)) {
        // Only a text item's StyleNo is an index into the text styles; ParaNo is counted for each
        // item, tables included.
        if (item.isText())
            markUsed(text, item.StyleNo);
        markUsed(para, item.ParaNo);
        if (item.StyleNo != rvsTable || !item.Table)
            continue;
        for (int r = 0; r < item.Table->rows(); ++r)
            for (int c = 0; c < item.Table->columns(); ++c)
                if (document.isMainCell(item.Table, r, c))
                    markItems(document, DocumentPart{item.Table, r, c}, text, para);
    }
}

// Used styles keep their order; the others get -1.
std::vector<int> numbersOf(const std::vector<bool> &used)
{
    // For example, used, unused, used gives 0, -1, 1.
    std::vector<int> numbers(used.size(), -1);
    int next = 0;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i])
            numbers[i] = next++;
    return numbers;
}

// The new number of a current style; a style that does not exist counts as style 0.
void renumberCurrent(int *number, const std::vector<int> &numbers)
{
    if (!number)
        return;
    const bool valid = *number >= 0 && *number < static_cast<int>(numbers.size());
    *number = valid ? numbers[static_cast<std::size_t>(*number)] : 0;
}

} // namespace

StyleRenumbering DeleteUnusedStyles(RichDocument &document, int *textStyle, int *paraStyle)
{
    const StyleSheet &sheet = document.styles();
    std::vector<bool> text(sheet.TextStyles.size(), false);
    std::vector<bool> para(sheet.ParaStyles.size(), false);
    // Style 0 must survive, because renumberCurrent falls back to it. Being first and used, it
    // also keeps the number 0.
    markUsed(text, 0);
    markUsed(para, 0);
    if (textStyle)
        markUsed(text, *textStyle);
    if (paraStyle)
        markUsed(para, *paraStyle);
    markItems(document, DocumentPart(), text, para);
    // A style a used one leads to is used too, and may lead further.
    std::vector<int> pending;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i])
            pending.push_back(static_cast<int>(i));
    // A style is queued only when it is first marked, so the loop ends even when styles lead back
    // to each other, as 2 to 5 and 5 to 2.
    while (!pending.empty()) {
        const int next = sheet.TextStyles[static_cast<std::size_t>(pending.back())].NextStyleNo;
        pending.pop_back();
        if (next >= 0 && next < static_cast<int>(text.size())
            && !text[static_cast<std::size_t>(next)]) {
            text[static_cast<std::size_t>(next)] = true;
            pending.push_back(next);
        }
    }

    StyleRenumbering numbers{
        numbersOf(text), numbersOf(para), numbersOf(RichLists::usedListStyles(document))};
    document.renumberStyles(numbers);
    // The current styles were marked as used above, so a valid number never turns into -1 here.
    renumberCurrent(textStyle, numbers.Text);
    renumberCurrent(paraStyle, numbers.Para);
    return numbers;
}

} // namespace platform
