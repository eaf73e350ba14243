/*
 * Copies what drawing parts needs from the settings into the shared set-up of the records library;
 * call it again after the colours or captions change.
 */
#include "settings/PartsDrawingSetup.h"

#include "settings/Settings.h"

#include "records/Macros.h"

namespace settings {

void UpdatePartsDrawingSetup(const TSettings &settings)
{
    records::TPartsDataDrawingSetup &setup = records::PartsDataDrawingSetup();
    // Only the address is kept, so the settings object must outlive its use in drawing.
    setup.PartsGroup = &settings.PartsGroup;
    if (settings.UserPrinterDef.DefaultArtikelFontcolor != 0)
        setup.ArticleFontColor = settings.UserPrinterDef.DefaultArtikelFontcolor;
    if (settings.UserPrinterDef.DefaultArtikelLagercolor != 0)
        setup.ArticleStockColor = settings.UserPrinterDef.DefaultArtikelLagercolor;
    setup.CurrencyInfo.Caption2 = settings.AlterCurrencyInfo.GetCaption();
    setup.CurrencyInfo.Caption1 = settings.AlterCurrencyInfo.Caption;
}

} // namespace settings
