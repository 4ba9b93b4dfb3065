// Moving areas between a disk image (or a device) and a file of their own with dd, a megabyte per
// transfer: tools such as mkfs, fsck and blkid work on whole files, the engine on the disk. Offsets
// and sizes are in bytes, so an area keeps its exact place whatever its alignment; the rest of the
// image stays as it was.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// Every sector of the image that holds only zeros (sectors sfdisk or mkfs wrote stay as they are)
// gets bytes of its own number's low byte, made odd, never zero: a sector a wipe wrote shows, and so
// does one it should not have touched but did.
inline bool mark_empty_sectors(const std::string& image) {
    return run_python("import os,sys\n"
                      "f=open(sys.argv[1],'r+b')\n"
                      "for s in range(os.path.getsize(sys.argv[1])//512):\n"
                      "  f.seek(s*512)\n"
                      "  if f.read(512).count(0)<512: continue\n"
                      "  f.seek(s*512); f.write(bytes([s&0xff|1])*512)\n",
                      shell_quote(image)) == 0;
}

// Writes the whole file at byte offset of image. `sparse` seeks over megabytes of zeros instead of
// writing them: only for an image whose area is still a hole.
inline bool put_area(const std::string& image, uint64_t offset, const std::string& file, bool sparse = false) {
    return run_command("dd if=" + shell_quote(file) + " of=" + shell_quote(image) +
                       " bs=1M oflag=seek_bytes seek=" + std::to_string(offset) +
                       (sparse ? " conv=notrunc,sparse" : " conv=notrunc") + " status=none") == 0;
}

// Writes size bytes of image from byte offset on into file, which dd truncates first.
inline bool take_area(const std::string& image, uint64_t offset, uint64_t size, const std::string& file,
                      bool sparse = false) {
    return run_command("dd if=" + shell_quote(image) + " of=" + shell_quote(file) +
                       " bs=1M iflag=skip_bytes,count_bytes skip=" + std::to_string(offset) + " count=" + std::to_string(size) + (sparse ? " conv=sparse" : "") + " status=none") == 0;
}

// The same in 512-byte sectors.
inline bool put_sectors(const std::string& image, uint64_t first, const std::string& file, bool sparse = false) {
    return put_area(image, first * 512, file, sparse);
}
inline bool take_sectors(const std::string& image, uint64_t first, uint64_t count, const std::string& file,
                         bool sparse = false) {
    return take_area(image, first * 512, count * 512, file, sparse);
}

// Overwrites count sectors of image from sector first on with bytes read from source (/dev/zero,
// /dev/urandom ...).
inline bool fill_sectors(const std::string& image, uint64_t first, uint64_t count, const std::string& source) {
    return run_command("dd if=" + shell_quote(source) + " of=" + shell_quote(image) +
                       " bs=1M iflag=fullblock,count_bytes oflag=seek_bytes seek=" + std::to_string(first * 512) +
                       " count=" + std::to_string(count * 512) + " conv=notrunc status=none") == 0;
}

// The first and the last sector of [first, end) whose bytes differ between two images (none, one or
// two), read a megabyte at a time.
inline std::vector<uint64_t> first_and_last_changed(const std::string& a, const std::string& b,
                                                    uint64_t first, uint64_t end) {
    std::vector<uint64_t> changed;
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    std::vector<char> x(2048 * 512), y(2048 * 512);
    for (uint64_t s = first; fa && fb && s < end;) {
        const uint64_t n = std::min<uint64_t>(end - s, 2048);
        if (fseeko(fa, off_t(s * 512), SEEK_SET) != 0 || fseeko(fb, off_t(s * 512), SEEK_SET) != 0 ||
            std::fread(x.data(), 512, n, fa) != n || std::fread(y.data(), 512, n, fb) != n)
            break;
        for (uint64_t k = 0; k < n; ++k)
            if (std::memcmp(x.data() + k * 512, y.data() + k * 512, 512) != 0) {
                if (changed.size() == 2) changed.pop_back();
                changed.push_back(s + k);
            }
        s += n;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return changed;
}
