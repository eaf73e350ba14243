#pragma once

#include "controls/edits/ChoiceEdit.h"
#include "platform/tables/MemTable.h"
#include "platform/text/Cp1252.h"
#include "shipping/MainForm.h"
#include "support/WidgetEvents.h"
#include "ui/FlatButton.h"

#include <QObject>

#include <string>
#include <vector>

namespace shippingtest {

// Shows the module's form and waits until its start was handled; false when it never was.
inline bool showAndAwaitStart(shipping::TFMain001 &form, int ms = 60000)
{
    bool handled = false;
    const auto c = QObject::connect(
        &form, &shipping::TFMain001::startHandled, &form, [&handled] { handled = true; });
    form.show();
    const bool started = testsupport::waitFor([&handled] { return handled; }, ms);
    QObject::disconnect(c);
    return started;
}

// Clicks "Finden" with the bounds and waits for the search's end; false when it did not end.
inline bool clickFinden(shipping::TFMain001 &form,
                        const std::string &first,
                        const std::string &last,
                        int ms = 120000)
{
    form.dcfirstnum->setText(platform::Cp1252::toQString(first));
    form.dclastnum->setText(platform::Cp1252::toQString(last));
    int done = 0;
    const auto c
        = QObject::connect(&form, &shipping::TFMain001::searchDone, &form, [&done] { ++done; });
    form.fgo->Click();
    const bool ended = testsupport::waitFor([&done] { return done > 0; }, ms);
    QObject::disconnect(c);
    return ended;
}

// The grid's rows, each with every field as "name=value|".
inline std::vector<std::string> gridRows(shipping::TFMain001 &form)
{
    std::vector<std::string> rows;
    platform::MemTable &km = form.KM();
    for (km.first(); !km.eof(); km.next()) {
        std::string row;
        for (int i = 0; i < km.fieldCount(); ++i)
            row += km.field(i).fieldName() + "=" + km.field(i).asString() + "|";
        rows.push_back(row);
    }
    return rows;
}

} // namespace shippingtest
