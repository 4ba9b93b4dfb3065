// The PNG decoder and encoder against pictures written chunk by chunk with python's zlib (every
// colour type and bit depth, palettes with tRNS, 16-bit grey, Adam7), damaged and truncated data
// refused without a crash, and save/load round trips whose output python decodes on its own.
#include "toolkit/FXStream.h"
#include "toolkit/fxpng.h"
#include "toolkit/fxutils.h"

#include "files/process.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/png_bytes.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Picture {
    FXint width = 0, height = 0;
    std::string rgba;
};

// The expected pixels the generator wrote beside each good picture.
Picture read_rgba(const std::string& path) {
    const std::string data = read_file(path);
    Picture p;
    if (data.size() < 8) return p;
    auto le32 = [&](size_t at) {
        return FXint(FXuchar(data[at]) | FXuchar(data[at + 1]) << 8 | FXuchar(data[at + 2]) << 16 |
                     FXuint(FXuchar(data[at + 3])) << 24);
    };
    p.width = le32(0);
    p.height = le32(4);
    p.rgba = data.substr(8);
    return p;
}

// Decodes bytes; on success the pixels as a string.
bool decode(const std::string& png, Picture& out) {
    FXuchar* pixels = nullptr;
    FXColor transparent = 0x12345678;
    FXint w = -1, h = -1;
    if (!fxdecodePNG(png.data(), png.size(), pixels, transparent, w, h)) {
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(w, -1); // nothing is written on failure
        return false;
    }
    EXPECT_EQ(transparent, 0x12345678u); // the decoder leaves the transparent colour alone
    out.width = w;
    out.height = h;
    out.rgba.assign(reinterpret_cast<char*>(pixels), size_t(w) * size_t(h) * 4);
    fxfree(&pixels);
    return true;
}

class PngFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new temp_dir;
        ASSERT_EQ(run_command(python_command() + " " + shell_quote(TK_PNG_SCRIPT) + " " + shell_quote(dir_->path())), 0);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Names of the pictures, without ".png": the good ones or the damaged ones ("bad_").
    static std::vector<std::string> names(bool bad) {
        std::vector<std::string> out;
        DIR* d = opendir(dir_->path().c_str());
        while (dirent* e = d ? readdir(d) : nullptr) {
            std::string n = e->d_name;
            if (n.size() < 5 || n.substr(n.size() - 4) != ".png") continue;
            n.resize(n.size() - 4);
            if ((n.rfind("bad_", 0) == 0) == bad) out.push_back(n);
        }
        if (d) closedir(d);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string path(const std::string& name) { return (*dir_) / name; }

    static temp_dir* dir_;
};
temp_dir* PngFiles::dir_ = nullptr;

void expect_same_pixels(const Picture& got, const Picture& want, const std::string& name) {
    ASSERT_EQ(got.width, want.width) << name;
    ASSERT_EQ(got.height, want.height) << name;
    ASSERT_EQ(got.rgba.size(), want.rgba.size()) << name;
    for (size_t i = 0; i < want.rgba.size(); ++i) {
        if (got.rgba[i] != want.rgba[i]) {
            const size_t pixel = i / 4;
            ADD_FAILURE() << name << ": pixel (" << pixel % size_t(want.width) << ", " << pixel / size_t(want.width)
                          << ") channel " << i % 4 << " is " << int(FXuchar(got.rgba[i])) << ", expected "
                          << int(FXuchar(want.rgba[i]));
            return;
        }
    }
}

TEST_F(PngFiles, EveryColourTypeAndDepthDecodesToRgba) {
    const auto good = names(false);
    ASSERT_GE(good.size(), 20u);
    for (const std::string& name : good) {
        Picture got;
        ASSERT_TRUE(decode(read_file(path(name + ".png")), got)) << name;
        expect_same_pixels(got, read_rgba(path(name + ".rgba")), name);
    }
}

// The cases the issue names, looked at directly.
TEST_F(PngFiles, PaletteTransparencyAndSixteenBitGrey) {
    Picture got;
    ASSERT_TRUE(decode(read_file(path("palette8_trns.png")), got));
    bool transparent = false, opaque = false;
    for (size_t i = 3; i < got.rgba.size(); i += 4) {
        transparent |= got.rgba[i] == 0;
        opaque |= FXuchar(got.rgba[i]) == 255;
    }
    EXPECT_TRUE(transparent && opaque);
    ASSERT_TRUE(decode(read_file(path("grey16.png")), got));
    for (size_t i = 0; i < got.rgba.size(); i += 4) {
        EXPECT_EQ(got.rgba[i], got.rgba[i + 1]);
        EXPECT_EQ(got.rgba[i], got.rgba[i + 2]);
        EXPECT_EQ(FXuchar(got.rgba[i + 3]), 255);
    }
}

TEST_F(PngFiles, DamagedPicturesAreRefused) {
    const auto bad = names(true);
    ASSERT_GE(bad.size(), 15u);
    for (const std::string& name : bad) {
        Picture got;
        EXPECT_FALSE(decode(read_file(path(name + ".png")), got)) << name;
    }
}

// Every good picture cut short anywhere, and with bytes changed anywhere: a refusal or a picture of
// the size the header gave, never a read outside the data (the sanitizer build watches).
TEST_F(PngFiles, TruncatedAndFlippedBytesNeverCrash) {
    std::mt19937 random(7);
    for (const std::string& name : names(false)) {
        const std::string png = read_file(path(name + ".png"));
        const Picture want = read_rgba(path(name + ".rgba"));
        for (size_t cut = 0; cut < png.size(); cut += 1 + cut / 16) {
            Picture got;
            // Only the 12 bytes of IEND may go missing after the image data has been read in full.
            if (decode(png.substr(0, cut), got)) {
                EXPECT_GE(cut, png.size() - 12) << name;
            }
        }
        for (int round = 0; round < 40; ++round) {
            std::string damaged = png;
            damaged[random() % damaged.size()] ^= char(1 << (random() % 8));
            Picture got;
            if (decode(damaged, got)) {
                EXPECT_GE(got.width, 1);
                EXPECT_LE(size_t(got.width) * size_t(got.height) * 4, fxpngmaxbytes);
            }
        }
    }
}

int tk_driver(const std::string& arguments) {
    const std::string self = executable_path();
    const std::string driver = self.substr(0, self.rfind('/')) + "/tk-driver";
    return run_command(shell_quote(driver) + " " + arguments + " 2>/dev/null");
}

int python_decode(const std::string& png, const std::string& rgba) {
    return run_command(python_command() + " " + shell_quote(TK_PNG_SCRIPT) + " --decode " + shell_quote(png) + " " +
                       shell_quote(rgba));
}

// png-copy decodes pictures of each kind and writes plain RGBA that python reads back pixel for pixel
// (every picture goes through the decoder in process above).
TEST_F(PngFiles, DriverCopiesPicturesAsRgba) {
    temp_dir out;
    for (const std::string name : {"palette4_trns", "grey16_trns", "adam7_rgb16", "grey_alpha8"}) {
        ASSERT_EQ(tk_driver("png-copy " + shell_quote(path(name + ".png")) + " " + shell_quote(out / "copy.png")), 0)
            << name;
        ASSERT_EQ(python_decode(out / "copy.png", out / "copy.rgba"), 0) << name;
        expect_same_pixels(read_rgba(out / "copy.rgba"), read_rgba(path(name + ".rgba")), name);
    }
}

TEST_F(PngFiles, DriverRefusesDamagedPicturesAndBadUsage) {
    temp_dir out;
    for (const std::string name : {"bad_huge_both", "bad_truncated_in_idat", "bad_idat_crc"})
        EXPECT_EQ(tk_driver("png-copy " + shell_quote(path(name + ".png")) + " " + shell_quote(out / "copy.png")), 1)
            << name;
    EXPECT_EQ(tk_driver("png-copy " + shell_quote(out / "missing.png") + " " + shell_quote(out / "copy.png")), 1);
    EXPECT_EQ(tk_driver("png-copy " + shell_quote(path("rgb8.png")) + " " + shell_quote(out / "no/dir/copy.png")), 1);
    EXPECT_EQ(tk_driver("png-copy " + shell_quote(path("rgb8.png"))), 2);
}

std::string random_rgba(FXint w, FXint h, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size_t(w) * size_t(h) * 4, '\0');
    for (char& c : s)
        c = char(random());
    return s;
}

TEST(fxpng, SaveAndLoadRoundTrip) {
    const FXint sizes[][2] = {{1, 1}, {3, 7}, {64, 2}, {17, 33}};
    for (auto [w, h] : sizes) {
        const std::string rgba = random_rgba(w, h, unsigned(w * 100 + h));
        Picture got;
        ASSERT_TRUE(decode(png_bytes(rgba, w, h), got)) << w << "x" << h;
        EXPECT_EQ(got.width, w);
        EXPECT_EQ(got.height, h);
        EXPECT_TRUE(got.rgba == rgba) << w << "x" << h;
    }
}

TEST(fxpng, SavedPicturesDecodeInPython) {
    temp_dir dir;
    const std::string rgba = random_rgba(13, 6, 99);
    write_file(dir / "out.png", png_bytes(rgba, 13, 6));
    ASSERT_EQ(python_decode(dir / "out.png", dir / "out.rgba"), 0);
    const Picture p = read_rgba(dir / "out.rgba");
    EXPECT_EQ(p.width, 13);
    EXPECT_EQ(p.height, 6);
    EXPECT_TRUE(p.rgba == rgba);
}

TEST(fxpng, SaveRefusesNoPixelsAndBadSizes) {
    FXMemoryStream out;
    out.open(FXStreamSave);
    const FXuchar pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(fxsavePNG(out, nullptr, 0, 1, 1));
    EXPECT_FALSE(fxsavePNG(out, pixel, 0, 0, 1));
    EXPECT_FALSE(fxsavePNG(out, pixel, 0, 1, -1));
    out.close();
}

TEST(fxpng, SaveStopsWhenTheStreamIsFull) {
    FXuchar small[20];
    FXMemoryStream out;
    out.open(FXStreamSave, small, sizeof small);
    const std::string rgba = random_rgba(8, 8, 3);
    EXPECT_FALSE(fxsavePNG(out, reinterpret_cast<const FXuchar*>(rgba.data()), 0, 8, 8));
    out.close();
}

// ------------------------------------------------------------------- chunks that claim too much

std::string png_chunk(const std::string& type, const std::string& data, uint32_t claimed) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const std::string body = type + data;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return be32(claimed) + body + be32(crc);
}

// A 1 x 1 picture's signature and header, then a chunk that says it holds `claimed` bytes and
// holds a few: 79 bytes with its text.
std::string png_claiming(const std::string& type, uint32_t claimed) {
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::string header("\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 13);
    return signature + png_chunk("IHDR", header, 13) + png_chunk(type, std::string(34, 'a'), claimed);
}

// The largest resident size the process reached, in KiB.
long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(fxpng, AChunkClaimingMoreThanThePictureNeedsCostsNoMemory) {
    // Ancillary chunks the decoder never uses, and one nobody knows (all of which a decoder may
    // skip), each claiming 1 GiB and 16 MiB: refused as data that ends early, without the memory
    // they claim. Measured in a child of its own, whose peak resident size starts with the test's.
    const char* const types[] = {"sPLT", "zTXt", "iTXt", "tEXt", "iCCP", "eXIf", "pCAL", "sCAL", "hIST", "abCd"};
    const uint32_t claims[] = {1u << 30, 16u << 20};
    ASSERT_EQ(png_claiming("sPLT", 1u << 30).size(), 79u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const long before = peak_resident_kib();
        int refused = 0, cases = 0;
        for (const char* type : types)
            for (uint32_t claimed : claims) {
                FXuchar* pixels = nullptr;
                FXColor transparent = 0;
                FXint w = 0, h = 0;
                ++cases;
                const std::string png = png_claiming(type, claimed);
                if (!fxdecodePNG(png.data(), png.size(), pixels, transparent, w, h)) ++refused;
                fxfree(&pixels);
            }
        const long grown = peak_resident_kib() - before;
        std::fprintf(stderr, "refused %d of %d, the peak grew by %ld KiB\n", refused, cases, grown);
        std::_Exit(refused == cases && grown < 32 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(fxpng, LargeTextChunksThatAreThereAreSkippedNotRefused) {
    // A real 2 MiB text chunk (twice libpng's chunk limit here) between the header and the data:
    // the picture still decodes.
    const std::string rgba = random_rgba(5, 3, 11);
    const std::string plain = png_bytes(rgba, 5, 3);
    const std::string text = std::string("Comment") + '\0' + std::string(2u << 20, 'x');
    for (const char* type : {"tEXt", "abCd"}) {
        const std::string png = plain.substr(0, 33) + png_chunk(type, text, uint32_t(text.size())) + plain.substr(33);
        Picture got;
        ASSERT_TRUE(decode(png, got)) << type;
        EXPECT_TRUE(got.rgba == rgba) << type;
    }
}

} // namespace

// The build compiles the pictures of resources/pictures into the program.
#include "toolkit_pictures.h"

namespace {

TEST(fxpng, EmbeddedPictureDecodes) {
    Picture got;
    ASSERT_TRUE(decode(std::string(reinterpret_cast<const char*>(drive16_png), drive16_png_size), got));
    EXPECT_EQ(got.width, 16);
    EXPECT_EQ(got.height, 16);
    auto at = [&](int x, int y) { return got.rgba.substr(size_t(y * 16 + x) * 4, 4); };
    EXPECT_EQ(at(0, 0), std::string(4, '\0'));                  // transparent corner
    EXPECT_EQ(at(11, 10), std::string("\x28\xc8\x3c\xff", 4));  // the green light
}

} // namespace
