// The send dialog's "PDF Schutz ändern" through the question the shipping layer registers.
#include "shipping/PdfProtection.h"

#include "core/UiServices.h"
#include "platform/ClassRegistry.h"
#include "sending/PdfProtectionQuestion.h"
#include "sending/SendDlg.h"
#include "ui/ToolkitUiServices.h"
#include "ui/menus/MenuItems.h"
#include "ui/menus/OxMenus.h"

#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Stands in for the optional protection form: answers OK with a text.
class SendProtectionForm final : public shipping::TPDFProtectionSetupForm
{
    Q_OBJECT

public:
    using TPDFProtectionSetupForm::TPDFProtectionSetupForm;
    // A list rather than one string, so that the final comparison also proves the question was
    // asked exactly once.
    static inline std::vector<std::string> captions;
    void SetCaptionText(const std::string &text) override { captions.push_back(text); }
    std::string ProtectionText() const override { return "Kennwort"; }
    // Answers without running an event loop, so the menu click returns with the question already
    // settled.
    int exec() override { return 1; }
};

// The click travels from the dialog's menu entry to the registered question, from there to the
// form made by the class registry, and the form's text is kept until it is taken for a job.
TEST(PdfProtectionQuestion, TheSendDialogAsksTheShippingQuestionForcedWithItsSubject)
{
    testsupport::TempDir dir;
    testsupport::ProgramDirScope program{dir.path()};
    widgets::ToolkitUiServices services;
    core::registerUiServices(&services);
    platform::ClassRegistry::registerClass<SendProtectionForm>(
        shipping::PDFProtectionSetupClassName);
    shipping::ShippingPdfProtection question;
    office::registerPdfProtectionQuestion(&question);
    SendProtectionForm::captions.clear();
    {
        office::TSendDlg dlg;
        // The PDF choice and the subject are in place before the menu is built; the protection
        // entry is then expected as its last item.
        dlg.sctxtClick(dlg.scpdf);
        dlg.SetSubject("Rechnung 4711");
        dlg.BuildTextMenu();
        widgets::TMenuItem *items = dlg.PopupMenu_sendbodyHis->Items();
        widgets::TMenuItem *last = items->Items(items->Count() - 1);
        ASSERT_EQ(last->Caption(), "PDF Schutz \xE4ndern");
        last->Click();
    }
    // The question and the services are locals of this test, so their registrations are withdrawn
    // before they go out of scope.
    office::registerPdfProtectionQuestion(nullptr);
    platform::ClassRegistry::unregisterClass(shipping::PDFProtectionSetupClassName);
    core::registerUiServices(nullptr);

    // Asked without the Ctrl key: the dialog forces the question.
    EXPECT_EQ(SendProtectionForm::captions,
              std::vector<std::string>{"<b>Schutz \xE4ndern f\xFCr PDF-eMail:</b> Rechnung 4711"});
    EXPECT_EQ(shipping::TakePDFProtection(), "Kennwort");
}

} // namespace

#include "PdfProtectionQuestionTest.moc"
