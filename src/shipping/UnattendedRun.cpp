/*
 * Runs the main form from environment variables instead of a user. ArmUnattendedRun hooks into the
 * form's start signal, so it must be called before the start is handled; from there the run either
 * closes the form or fills in the bounds, clicks the search button, writes the rows and then
 * closes.
 */
#include "shipping/UnattendedRun.h"

#include "controls/edits/ChoiceEdit.h"
#include "platform/desktop/PostedMessage.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "shipping/MainForm.h"
#include "ui/FlatButton.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shipping {

namespace {

// One "[row]" line per record of the result table.
void writeRows(platform::MemTable &km)
{
    // Walks the table's own cursor, which stands at the end afterwards.
    for (km.first(); !km.eof(); km.next()) {
        std::string line = "[row] ";
        for (int i = 0; i < km.fieldCount(); ++i) {
            if (i > 0)
                line += '|';
            line += km.field(i).fieldName() + "=" + km.field(i).asString();
        }
        std::fprintf(stderr, "%s\n", platform::Cp1252::toUtf8(line).c_str());
    }
    std::fflush(stderr);
}

} // namespace

void ArmUnattendedRun(TFMain001 &form)
{
    const char *closeAfterStart = std::getenv("TARVO_CLOSE_AFTER_START");
    const char *searchAfterStart = std::getenv("TARVO_SEARCH_AFTER_START");
    // A variable set to an empty text counts as not set.
    const bool search = searchAfterStart && *searchAfterStart;
    if (!(closeAfterStart && *closeAfterStart) && !search)
        return;
    const std::string bounds = search ? searchAfterStart : "";
    // Nobody would answer a message box: a failed start says why in the log only.
    form.SetUnattended(true);
    TFMain001 *f = &form;
    // The bounds are captured by value, as this function has returned by the time the signal
    // comes.
    QObject::connect(f, &TZModuleCustomFrm::startHandled, f, [f, search, bounds] {
        std::fprintf(stderr,
                     "[start] connected=%d started=%d path=%s\n",
                     f->IsConnected() ? 1 : 0,
                     f->StartWorkDone() ? 1 : 0,
                     platform::Cp1252::toUtf8(f->ConnectPath()).c_str());
        std::fflush(stderr);
        if (!search || !f->StartWorkDone()) {
            // Posted rather than called, so the form does not close inside its own signal handler.
            platform::postMessage(f, platform::WM_CLOSE);
            return;
        }
        // "100;200" gives 100 and 200. Without a ";" the whole text is the first bound and the
        // second edit is emptied.
        const std::size_t split = bounds.find(';');
        f->dcfirstnum->setText(platform::Cp1252::toQString(bounds.substr(0, split)));
        f->dclastnum->setText(platform::Cp1252::toQString(
            split == std::string::npos ? std::string() : bounds.substr(split + 1)));
        // Connected before the click, so a search that ends within Click() is noticed too.
        QObject::connect(f, &TFMain001::searchDone, f, [f] {
            writeRows(f->KM());
            platform::postMessage(f, platform::WM_CLOSE);
        });
        f->fgo->Click();
    });
}

} // namespace shipping
