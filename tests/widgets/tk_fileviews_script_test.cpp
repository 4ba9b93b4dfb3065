// The file-selection views through `tk-driver run` scripts: the tree, the file list and the name
// field following one browser, each change made as the user would make it and read back.
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const std::string& name, const std::string& field, const std::string& value) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":\"" + value + "\"}\n";
}
std::string number(const std::string& name, const std::string& field, long value) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(value) +
           "}\n";
}

class FileViewsScript : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run_command("mkdir -p " + shell_quote(tmp / "algs/sub") + " " + shell_quote(tmp / "empty")),
                  0);
        write_file(tmp / "algs/one.alg", "x");
    }
    std::string views() {
        return "theme plain\ncatalogue\nfilebrowser B " + tmp.path() +
               "\nnew FXShell s - w=400 h=300\n"
               "new FXQDirTreeList T s browser=B opts=TREELIST_SELECT_BROWSE|TREELIST_SHOWS_BOXES\n"
               "new FXQFileList L s browser=B\nnew FXQFileNameField F s browser=B\nshow s\nprocess\n";
    }
    temp_dir tmp;
};

TEST_F(FileViewsScript, TheViewsFollowOneBrowser) {
    const std::string script =
        views() + "query T children \"\"\n"
                  "call T expand \"algs\"\nquery T children \"algs\"\nquery T expanded \"algs\"\n"
                  "call T choose \"algs\"\nprocess\nquery L rows\nquery F text\n"
                  "call L choose \"one.alg\"\nprocess\nquery T current\nquery F text\n"
                  "call F type \"fresh\"\ncall F enter\nprocess\nquery F text\nbrowse B current\n"
                  "call T choose \"empty\"\nprocess\nbrowse B current\nquery L rows\n";
    ScriptRun run = run_tk_script(script);
    ASSERT_EQ(run.status, 0) << run.err;
    // The lines' answers, each looked for in the output (some name the temporary directory).
    EXPECT_NE(run.out.find(text("T", "children", "algs,empty")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(text("T", "children", "sub")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(number("T", "expanded", 1)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(text("L", "rows", "sub,one.alg")), std::string::npos) << run.out;
    // Choosing a file in the list leaves the tree on its directory and puts the path in the field.
    EXPECT_NE(run.out.find(text("T", "current", "algs")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(text("F", "text", tmp / "algs/one.alg")), std::string::npos) << run.out;
    // A typed name, confirmed, is the browser's current item: a new file in the browser's
    // directory (the one chosen in the tree); the field keeps the text as typed.
    EXPECT_NE(run.out.find(text("F", "text", "fresh")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"path\":\"" + tmp.path() + "/algs/fresh\""), std::string::npos) << run.out;
    // Another directory chosen in the tree takes the typed name along; its list is empty.
    EXPECT_NE(run.out.find("\"path\":\"" + tmp.path() + "/empty/fresh\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(text("L", "rows", "")), std::string::npos) << run.out;
}

TEST_F(FileViewsScript, ANodeOrRowThatIsNotThereFailsTheLine) {
    for (const char* line : {"call T expand \"nowhere\"", "call L choose \"nothing.alg\"", "call T choose"}) {
        ScriptRun run = run_tk_script(views() + line + "\n");
        EXPECT_NE(run.status, 0) << line;
    }
}

} // namespace
