// The printer used when none is named: from the installed printers and the default.
#include "view/PrinterChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterChoice, FromTheInstalledPrintersAndTheDefault)
{
    struct Case {
        const char* name;
        QStringList installed;
        QString defaultName;
        QString printer;
        QString error;
    };
    const Case cases[] = {
        {"default set", {"Office", "Lab"}, "Lab", "Lab", {}},
        {"none installed", {}, {}, {}, "No printer is installed."},
        {"only one, no default", {"Office"}, {}, "Office", {}},
        {"several, no default",
         {"Office", "Lab Colour"},
         {},
         {},
         "No default printer is set. The installed printers are \"Office\", \"Lab Colour\"; name one with "
         "--print-to."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrinterChoice choice = ChooseDefaultPrinter(c.installed, c.defaultName);
        EXPECT_EQ(choice.printer, c.printer);
        EXPECT_EQ(choice.error, c.error);
    }
}

} // namespace
