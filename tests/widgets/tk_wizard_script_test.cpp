// A three-page wizard of the tests' own driven by `tk-driver run` scripts: Next, Back and Cancel by
// mouse and keys, a page that refuses Next until its check box is set, variables bound to every
// item kind keeping their values across Back and Next, outside texts shown as typed in mark-up,
// and pictures of a page in both looks.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"
#include "tests/widgets/tk_widget_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const DISPLAY = "memory:640x480x16";

// Page 0: a choice of three with its description, and two radio buttons; page 1 (refuses Next
// while "I agree" is clear): a check box, a slider and a spinner; page 2: a combo box, a text
// field and a mark-up view of the text field's variable.
const std::string wizard = "catalogue\n"
                           "wizard W \"Test wizard\" w=400 h=320\n"
                           "page W \"Choose a way\" choice method radio side\n"
                           "page W \"Agree first\" guard=1 check agree slider passes spinner count\n"
                           "page W \"Name it\" combo pattern text label markup label\n";

std::string click(const std::string& name) {
    return "press " + name + " 4 4\nrelease " + name + "\nprocess 10\nwizparts W\n";
}

std::string page(long id) {
    return tk_number_line("W", "page", id);
}

std::string variable(const std::string& name, long value) {
    return "{\"wizard\":\"W\",\"variable\":\"" + name + "\",\"value\":" + std::to_string(value) + "}\n";
}

std::string text_variable(const std::string& name, const std::string& value) {
    return "{\"wizard\":\"W\",\"variable\":\"" + name + "\",\"value\":\"" + value + "\"}\n";
}

ScriptRun run(const std::string& lines) {
    return run_tk_script(wizard + "execute W\nwizparts W\n" + lines, {}, DISPLAY);
}

TEST(WizardScript, TheMouseStepsThroughThePagesAndTheVariablesKeepTheirValues) {
    ScriptRun r =
        run(click("W.method.2") + click("W.side.1") + "query W back\n" + click("W.next") +
            "query W page\nquery W back\n" + click("W.agree") + "focus W.passes\nkey W Right\nkey W Right\n" +
            "focus W.count\nkey W Up\nkey W Up\nkey W Up\n" + click("W.next") + "query W page\n" +
            // The spinner starts at its minimum 1 (the variable's 0 is below it).
            "focus W.pattern\nkey W Down\n" + click("W.label") + "key W d\nkey W 1\n" +
            // Back twice, then check every widget shows its variable again.
            click("W.back") + "query W page\nquery W.agree check\nquery W.passes value\n" + click("W.back") +
            "query W page\nquery W.method.2 check\nquery W.method.0 check\n" +
            "query W.method.about getText\nquery W.side.1 check\nquery W back\n" + click("W.next") +
            click("W.next") + "query W page\nquery W.pattern getCurrentItem\nquery W.label.view getText\n" +
            "wizvar W method\nwizvar W side\nwizvar W agree\nwizvar W passes\nwizvar W count\n" +
            "wizvar W pattern\nwizvar W label\n" + click("W.cancel"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              tk_number_line("W", "back", 0) + page(1) + tk_number_line("W", "back", 1) + page(2) + page(1) +
                  tk_number_line("W.agree", "check", 1) + tk_number_line("W.passes", "value", 2) + page(0) +
                  tk_number_line("W.method.2", "check", 1) + tk_number_line("W.method.0", "check", 0) +
                  tk_text_line("W.method.about", "getText", "The third way.") +
                  tk_number_line("W.side.1", "check", 1) + tk_number_line("W", "back", 0) + page(2) +
                  tk_number_line("W.pattern", "getCurrentItem", 1) +
                  tk_text_line("W.label.view", "getText", "Label: d1") + variable("method", 2) +
                  variable("side", 1) + variable("agree", 1) + variable("passes", 2) + variable("count", 4) +
                  variable("pattern", 1) + text_variable("label", "d1") + tk_result_line("W", 0));
}

TEST(WizardScript, KeysStepThroughThePagesAndEndTheWizard) {
    struct Case {
        const char* what;
        std::string lines;
        std::string out;
    } cases[] = {
        {"Return is Next; Next on the last page finishes",
         "key W Return\nprocess 10\nwizvar W agree 1\nkey W Return\nprocess 10\nquery W next\nkey W Return\n"
         "query W finished\n",
         variable("agree", 1) + tk_text_line("W", "next", "Next >") + tk_result_line("W", 1) +
             tk_number_line("W", "finished", 1)},
        {"Space on the focused Back goes back",
         "key W Return\nprocess 10\nfocus W.back\nkey W Space\nprocess 10\nquery W page\nquery W history\n"
         "key W Escape\n",
         page(0) + tk_number_line("W", "history", 0) + tk_result_line("W", 0)},
        {"Escape cancels on any page", "key W Return\nprocess 10\nkey W Escape\nquery W finished\n",
         tk_result_line("W", 0) + tk_number_line("W", "finished", 0)},
        {"Alt+C is Cancel's hot key", "key W Alt+C\n", tk_result_line("W", 0)},
    };
    for (const Case& c : cases) {
        ScriptRun r = run(c.lines);
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

TEST(WizardScript, TheGuardedPageRefusesNextUntilItsCheckBoxIsSet) {
    ScriptRun r =
        run(click("W.next") + "query W page\n" +
            // Refused by mouse and by key while clear: no step, no history entry.
            click("W.next") + "key W Return\nprocess 10\nquery W page\nquery W history\n" + click("W.agree") +
            click("W.agree") + click("W.next") + "query W page\n" + click("W.agree") +
            "key W Return\nprocess 10\nquery W page\nquery W history\n" + click("W.cancel"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, page(1) + page(1) + tk_number_line("W", "history", 1) + page(1) + page(2) +
                         tk_number_line("W", "history", 2) + tk_result_line("W", 0));
}

TEST(WizardScript, ASizerAndAFollowBoxKeepTheirVariablesAcrossNextAndBack) {
    ScriptRun r = run_tk_script("catalogue\nwizard W \"Sizes\" w=400 h=320\n"
                                "page W \"Sizes\" sizer share followbox start\npage W check agree\n"
                                "wizvar W share 40\nwizvar W start 3000\nexecute W\nwizparts W\n"
                                "focus W.share\nkey W Right\nprocess 10\n" +
                                    click("W.next") + click("W.back") +
                                    "query W.share value\nquery W.start begin\n"
                                    "wizvar W share\nwizvar W start\n" +
                                    click("W.cancel"),
                                {}, DISPLAY);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, variable("share", 40) + variable("start", 3000) + tk_number_line("W.share", "value", 41) +
                         tk_number_line("W.start", "begin", 3000) + variable("share", 41) +
                         variable("start", 3000) + tk_result_line("W", 0));
}

TEST(WizardScript, AWidgetWhosePageGoesWhileItTellsOfAChangeIsSafe) {
    // The wizard moves on from inside the widget's own notice: the check box, the radio button
    // and the text field each lose their page (and are deleted) before their handlers return.
    ScriptRun r = run_tk_script("catalogue\nwizard W \"Quick\" w=400 h=320 advance=1\n"
                                "page W \"One\" check agree\npage W \"Two\" radio side\n"
                                "page W \"Three\" text label\nexecute W\nwizparts W\n" +
                                    click("W.agree") + "query W page\n" + click("W.side.2") +
                                    "query W page\n" + click("W.label") +
                                    "key W x\nquery W finished\n"
                                    "wizvar W agree\nwizvar W side\nwizvar W label\n",
                                {}, DISPLAY);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, page(1) + page(2) + tk_result_line("W", 1) + tk_number_line("W", "finished", 1) +
                         variable("agree", 1) + variable("side", 2) + text_variable("label", "x"));
}

TEST(WizardScript, OutsideTextsShowAsTypedInTheMarkup) {
    struct Case {
        const char* label;
        const char* shown;
    } cases[] = {
        {"<b>DATA</b>", "Label: <b>DATA</b>"},
        {"a<tab>b", "Label: a<tab>b"},
        {"<link url=x>boot", "Label: <link url=x>boot"},
        {"plain", "Label: plain"},
    };
    for (const Case& c : cases) {
        ScriptRun r = run_tk_script(wizard + "wizvar W agree 1\nwizvar W label \"" + c.label +
                                        "\"\nexecute W\nkey W Return\nprocess 10\nkey W Return\nprocess 10\n"
                                        "wizparts W\nquery W.label.view getText\nkey W Escape\n",
                                    {}, DISPLAY);
        ASSERT_EQ(r.status, 0) << c.label << "\n" << r.err;
        EXPECT_NE(r.out.find(tk_text_line("W.label.view", "getText", c.shown)), std::string::npos)
            << c.label << "\n"
            << r.out;
    }
}

TEST(WizardScript, APageInBothLooks) {
    for (const char* look : {"plain", "image"}) {
        const std::string script = std::string("catalogue\ntheme ") + look +
                                   "\nwizard W \"Wipe test\" w=400 h=320\n"
                                   "page W \"Choose a <b>way</b>\" choice method check agree\n"
                                   "page W \"Second\" text label\n"
                                   "wizvar W method 1\nopen W\nprocess 10\nscreenshot\n";
        expect_screenshot(script, "440x360x32", std::string("wizard_page_") + look);
    }
}

} // namespace
