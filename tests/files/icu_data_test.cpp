// ICU's data through the resource opener, run as a separate program: each run may hand ICU its
// data only once, before ICU has loaded anything.
#include "files/icu_data.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/files/resource_probe_tree.h"
#include "tests/support/test_support.h"

namespace {

// Takes the last four characters off unchecked, which relies on the name ending in ".dat" as the
// first test below confirms.
std::string package_name() {
    std::string name = icu_data_resource_name();
    return name.substr(0, name.size() - 4); // without ".dat"
}

// A package holding the one item probe.wpt with the given text.
void make_package(const std::string& path, const std::string& text) {
    // The path and text are quoted because they may contain spaces, as "from the package" does.
    int rc = run_command("python3 " + shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/files/icu_package.py") +
                         " " + shell_quote(path) + " " + package_name() + " probe.wpt " + shell_quote(text));
    // Records the failure without leaving the calling test, since this helper returns nothing.
    if (rc != 0) ADD_FAILURE() << "icu_package.py failed";
}

} // namespace

TEST(IcuData, TheResourceNameIsIcusOwnPackageName) {
    std::string name = icu_data_resource_name();
    EXPECT_EQ(name.rfind("icudt", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".dat") << name;
}

// Checks the script's output with ICU's own tool, so that the tests below can build on packages
// made the same way.
TEST(IcuData, TheWrittenPackageIsWhatIcusOwnToolsRead) {
    SKIP_UNLESS_TOOL("icupkg");
    temp_dir d;
    make_package(d / icu_data_resource_name(), "text");
    EXPECT_EQ(command_output("icupkg -l " + shell_quote(d / icu_data_resource_name())), "probe.wpt\n");
}

TEST(IcuData, APackageFromTheResourceOpenerIsSearchedBeforeTheBuiltInData) {
    // The converter line matters as well: the package holds nothing but probe.wpt, so a converter
    // that still opens must come from the built-in data.
    const std::string found = "source: resource\nitem: from the package\nconverter: U_ZERO_ERROR\n";
    {
        probe_tree t;
        make_package(t / ("work/" + std::string(icu_data_resource_name())), "from the package");
        EXPECT_EQ(t.run("icu wpt probe"), found);
    }
    {
        // Here the package is not in the work directory but inside a zip archive named after the
        // probe with ".dat" added, stored under the resource name.
        probe_tree t;
        make_package(t / icu_data_resource_name(), "from the package");
        run_python("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').write(sys.argv[2], sys.argv[3])\n",
                   shell_quote(t.probe() + ".dat") + " " + shell_quote(t / icu_data_resource_name()) + " " +
                       icu_data_resource_name());
        EXPECT_EQ(t.run("icu wpt probe"), found);
    }
}

TEST(IcuData, WithoutAPackageOrWithABadOneTheBuiltInDataServes) {
    {
        probe_tree t;
        // The built-in data has no probe.wpt, hence the access error for the item, while
        // converters open as usual.
        EXPECT_EQ(t.run("icu wpt probe"),
                  "source: built-in\nitem: U_FILE_ACCESS_ERROR\nconverter: U_ZERO_ERROR\n");
    }
    {
        probe_tree t;
        // Plain x bytes have no valid ICU header, so the package must be reported and rejected,
        // with the same results afterwards as without one.
        write_file(t / ("work/" + std::string(icu_data_resource_name())), std::string(4096, 'x'));
        std::string said = t.run("icu wpt probe");
        EXPECT_NE(said.find("cannot be used"), std::string::npos) << said;
        EXPECT_NE(said.find("source: rejected\nitem: U_FILE_ACCESS_ERROR\nconverter: U_ZERO_ERROR\n"),
                  std::string::npos)
            << said;
    }
}
